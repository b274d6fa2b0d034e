#pragma once
// The version window frmAbout as data: the window's own properties and one row per
// control, in twips. Every toolkit renders this same table.

#include <cstddef>

#include "platform/window_layout.h"

namespace orvane {

// The window's controls, one per row of the table and in the table's order: the
// reactions name a control only through this.
enum class AboutControl : std::size_t {
    lblVersion, lblProgrammer, lblEmailTitle, lblEmailAddress, lblWebTitle, lblWebAddress,
    cmdClose,
};
inline constexpr std::size_t kAboutControlCount = static_cast<std::size_t>(AboutControl::cmdClose) + 1;

extern const WindowLayout kfrmAboutLayout;

}  // namespace orvane
