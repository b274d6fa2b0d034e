#include "windows/frmAbout_layout.h"

#include <iterator>

#include "windows/window_fonts.h"

namespace orvane {

namespace {

using enum ControlKind;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kLinkBlue{0, 0, 255};

// The caption and lblVersion's text are placeholders; loading replaces both with
// the build's title and version. The title labels end where their values begin.
constexpr ControlLayout kControls[] = {
    {.name = "lblVersion", .kind = Label, .container = "", .caption = "ﾊﾞｰｼﾞｮﾝ", .rect = {1508, 60, 765, 195},
     .font = &kBoldPGothic, .align = TextAlign::Centre, .autoSize = true},
    {.name = "lblProgrammer", .kind = Label, .container = "", .caption = "作者   ： Orvane 開発チーム",
     .rect = {90, 330, 1245, 180}, .textColour = kBlack, .autoSize = true},
    {.name = "lblEmailTitle", .kind = Label, .container = "", .caption = "E_Mail ： ", .rect = {90, 570, 690, 180},
     .textColour = kBlack, .autoSize = true},
    {.name = "lblEmailAddress", .kind = Label, .container = "", .caption = "orvane@example.org",
     .rect = {780, 570, 1500, 180}, .textColour = kLinkBlue, .autoSize = true},
    {.name = "lblWebTitle", .kind = Label, .container = "", .caption = "Web　  ： ", .rect = {90, 810, 705, 180},
     .textColour = kBlack, .autoSize = true},
    {.name = "lblWebAddress", .kind = Label, .container = "", .caption = "https://example.org/orvane/",
     .rect = {810, 810, 2895, 180}, .textColour = kLinkBlue, .autoSize = true},
    {.name = "cmdClose", .kind = PushButton, .container = "", .caption = "閉じる", .rect = {1410, 1020, 960, 345},
     .tabIndex = 0},
};
static_assert(std::size(kControls) == kAboutControlCount, "one row per AboutControl, in its order");

}  // namespace

// cmdClose is both default and cancel button, so Enter and Esc close the window
// wherever the focus is.
const WindowLayout kfrmAboutLayout{
    .name = "frmAbout",
    .caption = "ﾊﾞｰｼﾞｮﾝ情報",
    .clientWidth = 3795,
    .clientHeight = 1425,
    .border = Border::FixedDialog,
    .showInTaskbar = false,
    .fixedPosition = TwipRect{2340, 1935, 3795, 1425},
    .defaultButton = "cmdClose",
    .cancelButton = "cmdClose",
    .initialFocus = "cmdClose",
    .controls = kControls,
};

}  // namespace orvane
