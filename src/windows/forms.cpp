/*
 * Keeps both windows in an Impl behind a unique_ptr, so code that includes forms.h needs no window
 * headers; each public method forwards to exactly one window.
 */
#include "windows/forms.h"

#include "windows/frmAbout.h"
#include "windows/frmOrvane.h"

namespace orvane {

// frmAbout is declared first so that it outlives frmOrvane, which refers to it.
struct Forms::Impl {
    Impl(Platform& platform, const RunSettings& settings, clsNewFileManage& iniFile, modFolder& folder)
        : about(platform), settingsWindow(platform, settings, iniFile, folder, about) {}

    frmAbout about;
    frmOrvane settingsWindow;
};

Forms::Forms(Platform& platform, const RunSettings& settings, clsNewFileManage& iniFile, modFolder& folder)
    : impl_(std::make_unique<Impl>(platform, settings, iniFile, folder)) {}

// Defined here, where Impl is complete, because destroying the unique_ptr needs Impl's full type.
Forms::~Forms() = default;

Status Forms::showSettings() { return impl_->settingsWindow.Show(); }

Outcome<WindowHandle> Forms::settingsHandle() { return impl_->settingsWindow.hWnd(); }

Status Forms::closeSettings() { return impl_->settingsWindow.Unload(); }

Status Forms::closeAbout() { return impl_->about.Unload(); }

}  // namespace orvane
