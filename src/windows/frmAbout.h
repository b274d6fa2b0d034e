#pragma once
// The version window frmAbout: shows the build's title and version and opens the
// author's mail and web links through the shell. Modeless, without an owner, and at
// most one at a time.

#include <string>

#include "platform/platform.h"
#include "windows/form_window.h"
#include "windows/frmAbout_layout.h"

namespace orvane {

// "ﾊﾞｰｼﾞｮﾝ " and the three numbers as plain decimals joined by dots ("ﾊﾞｰｼﾞｮﾝ 1.5.6").
std::string VersionText(int major, int minor, int revision);

class frmAbout : public WindowEventSink {
public:
    explicit frmAbout(Platform& platform);
    frmAbout(const frmAbout&) = delete;
    frmAbout& operator=(const frmAbout&) = delete;

    // Creates and loads the window when it is not open, then shows it; an open window
    // only comes to the front.
    Status Show();
    // Destroys the window; closing a window that is not open does nothing.
    Status Unload();
    bool IsOpen() const { return window_.isOpen(); }

    void onWindowEvent(const WindowEvent& event) override;

private:
    void Form_Load();
    void SetUnderlines(bool email, bool web);
    void OpenLink(AboutControl link);

    Platform& platform_;
    FormWindow<AboutControl> window_;
};

}  // namespace orvane
