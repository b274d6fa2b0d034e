#include "windows/frmProgress_layout.h"

#include <iterator>

#include "windows/window_fonts.h"

namespace orvane {

namespace {

using enum ControlKind;

// The texts of the labels are placeholders; the window fills them while it is shown.
// lblOutput sits in its frame (coordinates from the frame's corner) and holds a few
// lines of Ghostscript's output, the newest at the bottom. lblFile has a line for each
// running file the window names, and one for how many more.
constexpr ControlLayout kControls[] = {
    {.name = "lblFile", .kind = Label, .container = "", .caption = "変換中: ", .rect = {180, 150, 6240, 1320},
     .font = &kBoldPGothic},
    {.name = "lblCount", .kind = Label, .container = "", .caption = "", .rect = {180, 1560, 3000, 240}},
    {.name = "lblElapsed", .kind = Label, .container = "", .caption = "経過時間 0:00", .rect = {3420, 1560, 3000, 240}},
    {.name = "fraOutput", .kind = Frame, .container = "", .caption = "Ghostscript の出力",
     .rect = {180, 1920, 6240, 1800}},
    {.name = "lblOutput", .kind = Label, .container = "fraOutput", .caption = "", .rect = {150, 270, 5940, 1440}},
    {.name = "cmdCancel", .kind = PushButton, .container = "", .caption = "中止", .rect = {5220, 3900, 1200, 390},
     .tabIndex = 0},
};
static_assert(std::size(kControls) == kProgressControlCount, "one row per ProgressControl, in its order");

}  // namespace

// The system places the window. Esc presses "中止", which has the focus; Enter on
// it presses it too, as on any focused button.
const WindowLayout kfrmProgressLayout{
    .name = "frmProgress",
    .caption = "PDF作成Orvane",
    .clientWidth = 6600,
    .clientHeight = 4470,
    .border = Border::FixedDialog,
    .showInTaskbar = true,
    .defaultButton = "",
    .cancelButton = "cmdCancel",
    .initialFocus = "cmdCancel",
    .controls = kControls,
};

}  // namespace orvane
