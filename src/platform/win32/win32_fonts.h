#pragma once
// The fonts of the rendered windows: the face a layout names where the system has it,
// otherwise a Japanese face the system has, metric-compatible ones first.

#include <windows.h>

#include "platform/win32/win32_handle.h"
#include "platform/window_layout.h"

namespace orvane::win32 {

struct FontPair {
    UniqueFont plain;
    UniqueFont underlined;
};

// The font for a layout's FontSpec at the screen's dpi, plain and underlined; nullptr
// asks for the Japanese user-interface font.
FontPair makeFonts(const FontSpec* wanted, int dpi);

}  // namespace orvane::win32
