#pragma once
// Real Win32 windows rendered from a WindowLayout, and the message loop that drives them.

#include <memory>

#include "platform/platform.h"

namespace orvane::win32 {

// Each control's id is this plus its row in the layout table, so that a driver program
// finds a control with GetDlgItem. Clear of IDOK and IDCANCEL, which the dialog keys send.
inline constexpr int kFirstControlId = 100;

// Creates the window and its controls hidden; show() makes it visible.
Outcome<std::unique_ptr<NativeWindow>> createWin32Window(const WindowLayout& layout, WindowEventSink& events);

// Delivers messages, with dialog keyboard handling, until none of the windows is open.
int runWin32EventLoop();

}  // namespace orvane::win32
