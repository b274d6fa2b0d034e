#pragma once
// The progress window frmProgress as data: the window's own properties and one row
// per control, in twips. Every toolkit renders this same table.

#include <cstddef>

#include "platform/window_layout.h"

namespace orvane {

// The window's controls, one per row of the table and in the table's order: the
// reactions name a control only through this.
enum class ProgressControl : std::size_t {
    lblFile, lblCount, lblElapsed, fraOutput, lblOutput, cmdCancel,
};
inline constexpr std::size_t kProgressControlCount = static_cast<std::size_t>(ProgressControl::cmdCancel) + 1;

extern const WindowLayout kfrmProgressLayout;

}  // namespace orvane
