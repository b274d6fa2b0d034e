#pragma once
// The settings window frmOrvane as data: the window's own properties and one row per
// control, in twips. Every toolkit renders this same table.

#include <cstddef>

#include "platform/window_layout.h"

namespace orvane {

// The window's controls, one per row of the table and in the table's order: the
// reactions name a control only through this.
enum class OrvaneControl : std::size_t {
    lblTitle, fraOutPath, optOutPathDefault, optOutPath, txtOutPath, cmdOutPath,
    optOutPathSelect, Frame1, chkClipBoard, chkOpen, chkPDFOpen, chkPSKill,
    fraKind, cboKind, lblKind, Command3, Label1, Command1, Command2,
};
inline constexpr std::size_t kOrvaneControlCount = static_cast<std::size_t>(OrvaneControl::Command2) + 1;

extern const WindowLayout kfrmOrvaneLayout;

}  // namespace orvane
