#pragma once
// The fonts of the rendered windows: the face a layout names where the system has it,
// otherwise a Japanese face the system has, metric-compatible ones first.

#include <windows.h>

#include "platform/window_layout.h"

namespace orvane::win32 {

struct FontPair {
    HFONT plain = nullptr;
    HFONT underlined = nullptr;
};

// The font for a layout's FontSpec at the screen's dpi, plain and underlined; nullptr
// asks for the Japanese user-interface font. The caller deletes both.
FontPair makeFonts(const FontSpec* wanted, int dpi);

}  // namespace orvane::win32
