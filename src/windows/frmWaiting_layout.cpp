#include "windows/frmWaiting_layout.h"

#include <iterator>

namespace orvane {

namespace {

using enum ControlKind;

// The labels' texts are placeholders: the box fills them when it shows.
constexpr ControlLayout kControls[] = {
    {.name = "lblMessage", .kind = Label, .container = "", .caption = "", .rect = {180, 180, 6240, 240}},
    {.name = "lblPdf", .kind = Label, .container = "", .caption = "", .rect = {180, 540, 6240, 480}},
    {.name = "cmdCancel", .kind = PushButton, .container = "", .caption = "キャンセル", .rect = {5220, 1200, 1200, 390},
     .tabIndex = 0},
};
static_assert(std::size(kControls) == kWaitingControlCount, "one row per WaitingControl, in its order");

}  // namespace

// Esc and Enter press "キャンセル", the only button, which has the focus.
const WindowLayout kfrmWaitingLayout{
    .name = "frmWaiting",
    .caption = "PDF作成Orvane",
    .clientWidth = 6600,
    .clientHeight = 1770,
    .border = Border::FixedDialog,
    .showInTaskbar = true,
    .defaultButton = "cmdCancel",
    .cancelButton = "cmdCancel",
    .initialFocus = "cmdCancel",
    .controls = kControls,
};

}  // namespace orvane
