#pragma once
// The box frmWaiting as data: what the run waits for, and "キャンセル" to give the
// wait up. Every toolkit renders this same table.

#include <cstddef>

#include "platform/window_layout.h"

namespace orvane {

enum class WaitingControl : std::size_t {
    lblMessage, lblPdf, cmdCancel,
};
inline constexpr std::size_t kWaitingControlCount = static_cast<std::size_t>(WaitingControl::cmdCancel) + 1;

extern const WindowLayout kfrmWaitingLayout;

}  // namespace orvane
