#pragma once
// Rendering a layout row as a native control: its window class and styles.

#include <windows.h>

#include "platform/window_layout.h"

namespace orvane::win32 {

// The control of the row, in the parent at the given place in pixels, with its font and
// its initial state; nullptr when it cannot be made (GetLastError says why).
HWND createNativeControl(const ControlLayout& control, const RECT& place, HWND parent, int id, bool isDefaultButton,
                         HFONT font);
// A label sized to its text on one line, anchored in the place the table gives it as
// anchoredLeft (platform/control_state.h) says: by its left edge or its centre.
// A drop-down list's items, the first chosen, and a window tall enough for its open list.
void fillList(HWND list, const ControlLayout& control, const RECT& place);
void fitLabelToText(HWND label, TextAlign align, const RECT& table);

}  // namespace orvane::win32
