#pragma once
// Finding and loading the GUI toolkit's module (see gui_toolkit.h), and loading its
// libraries ahead of time beside the main thread.

#include <atomic>
#include <memory>
#include <string>

namespace orvane {

class GuiToolkit;

// The toolkit from the module found from the program's folder; nullptr, said once on
// standard error with the reason, when there is none that loads.
std::unique_ptr<GuiToolkit> loadToolkit(const std::string& programFolder);

// Starts mapping the module and the platform plugin of the display named in the
// environment beside the main thread; the flag turns true when that is over (whether
// or not they loaded). Nothing of the toolkit runs there.
std::shared_ptr<const std::atomic<bool>> preloadToolkitLibraries(const std::string& programFolder);

// Whether the environment names a display: DISPLAY (X11) or WAYLAND_DISPLAY.
bool displayNamed();

// Whether the environment leaves the toolkit any Qt platform to start: false when
// every platform it would try needs a display that no variable names. Read from the
// variables alone; the module's own check (usablePlatform in qt/qt_toolkit.cpp) goes
// on to ask the display server.
bool toolkitPlatformPossible();

// Whether a module file is in one of the places found from the program's folder.
bool toolkitModuleBeside(const std::string& programFolder);

}  // namespace orvane
