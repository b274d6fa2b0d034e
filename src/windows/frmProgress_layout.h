#pragma once
// The progress window frmProgress as data: the window's own properties and one row
// per control, in twips. Every toolkit renders this same table.

#include "platform/window_layout.h"

namespace orvane {

extern const WindowLayout kfrmProgressLayout;

}  // namespace orvane
