#pragma once
// The program's two windows as the rest of the program sees them: the settings
// window frmOrvane and the version window frmAbout.

#include <memory>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/platform.h"
#include "settings/run_settings.h"

namespace orvane {

class Forms {
public:
    // The window reads settings once while it loads and stores through iniFile.
    Forms(Platform& platform, const RunSettings& settings, clsNewFileManage& iniFile, modFolder& folder);
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    // Shows the settings window, creating and loading it first when it does not exist.
    Status showSettings();
    // The settings window's native handle, for use as owner window: creates the
    // window hidden, and loads it, when it does not exist yet.
    Outcome<WindowHandle> settingsHandle();
    // Closing a window that is not open does nothing.
    Status closeSettings();
    Status closeAbout();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvane
