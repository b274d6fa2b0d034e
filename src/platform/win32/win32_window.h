#pragma once
// Real Win32 windows rendered from a WindowLayout, and the message loop that drives them.

#include <memory>

#include "platform/platform.h"

namespace orvane::win32 {

// Creates the window and its controls hidden; show() makes it visible.
Outcome<std::unique_ptr<NativeWindow>> createWin32Window(const WindowLayout& layout, WindowEventSink& events);

// Delivers messages, with dialog keyboard handling, until none of the windows is open.
int runWin32EventLoop();

}  // namespace orvane::win32
