#pragma once
// The settings window frmOrvane: loads the run settings into its controls, lets the
// user choose the output folder mode, the completion actions and the kind of PDF, and stores them in
// Setting.ini. During a conversion it exists only hidden, as the owner window.

#include <string>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/platform.h"
#include "settings/run_settings.h"
#include "windows/form_window.h"
#include "windows/frmAbout.h"
#include "windows/frmOrvane_layout.h"

namespace orvane {

class frmOrvane : public WindowEventSink {
public:
    // settings are read once, while the window loads, and never written.
    frmOrvane(Platform& platform, const RunSettings& settings, clsNewFileManage& IniFile, modFolder& folder,
              frmAbout& about);
    frmOrvane(const frmOrvane&) = delete;
    frmOrvane& operator=(const frmOrvane&) = delete;

    // Shows the window, modeless; creates and loads it first when it is not open.
    Status Show();
    // The native handle; creates and loads the window hidden when it is not open.
    Outcome<WindowHandle> hWnd();
    // Destroys the window; closing a window that is not open does nothing.
    Status Unload();
    bool IsOpen() const { return window_.isOpen(); }

    void onWindowEvent(const WindowEvent& event) override;

private:
    Status Load();
    void Form_Load();
    void SelectOption(OrvaneControl option);
    void OptionClicked(OrvaneControl option);
    void ChooseKind(PdfKind kind);
    void cboKind_Change();
    PdfKind ChosenKind() const;
    void Clicked(OrvaneControl control);
    void cmdOutPath_Click();
    void Command1_Click();
    void tell(const std::string& text);

    Platform& platform_;
    const RunSettings& settings_;
    clsNewFileManage& IniFile_;
    modFolder& folder_;
    frmAbout& about_;
    FormWindow<OrvaneControl> window_;
    std::string unreadableToTell_;  // Setting.ini could not be read: told once the window shows
};

}  // namespace orvane
