#include "windows/frmAbout.h"

#include "build_settings.h"
#include "windows/frmAbout_layout.h"

namespace orvane {

std::string VersionText(int major, int minor, int revision) {
    return "ﾊﾞｰｼﾞｮﾝ " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

frmAbout::frmAbout(Platform& platform) : platform_(platform) {}

Status frmAbout::Show() {
    if (!IsOpen()) {
        // A closed window is never reused: a fresh one loads afresh. The old object is
        // released here, never from inside its own event (it may be on the call stack then).
        window_.reset();
        auto created = platform_.createWindow(kfrmAboutLayout, *this);
        if (!created) return created.failure();
        window_ = std::move(created).value();
        Form_Load();
    }
    return window_->show();
}

Status frmAbout::Unload() {
    if (!IsOpen()) return succeeded();
    return window_->close();
}

void frmAbout::Form_Load() {
    window_->setText("", std::string(build::kApplicationTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
    window_->setText("lblVersion", VersionText(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision));
}

void frmAbout::SetUnderlines(bool email, bool web) {
    window_->setUnderlined("lblEmailAddress", email);
    window_->setUnderlined("lblWebAddress", web);
}

void frmAbout::onWindowEvent(const WindowEvent& event) {
    if (!IsOpen()) return;
    switch (event.kind) {
    case WindowEventKind::MouseMove:
        // Only the links and the bare background react; crossing anything else keeps
        // whichever underline is on.
        if (event.control == "lblEmailAddress") SetUnderlines(true, false);
        else if (event.control == "lblWebAddress") SetUnderlines(false, true);
        else if (event.control.empty()) SetUnderlines(false, false);
        break;
    case WindowEventKind::MouseDown:
        // Any button opens the link, on the press; the shell's answer is not looked at.
        if (event.control == "lblEmailAddress") {
            (void)platform_.shellOpen(window_->handle(), "mailto:" + window_->text("lblEmailAddress"));
        } else if (event.control == "lblWebAddress") {
            (void)platform_.shellOpen(window_->handle(), window_->text("lblWebAddress"));
        }
        break;
    case WindowEventKind::Click:
        // Enter and Esc arrive here too: cmdClose is the default and the cancel button.
        if (event.control == "cmdClose") (void)Unload();
        break;
    case WindowEventKind::CloseRequested:
        (void)Unload();
        break;
    }
}

}  // namespace orvane
