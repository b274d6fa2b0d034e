#include "windows/frmAbout.h"

#include "build_settings.h"

namespace orvane {

std::string VersionText(int major, int minor, int revision) {
    return "ﾊﾞｰｼﾞｮﾝ " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

using enum AboutControl;

frmAbout::frmAbout(Platform& platform) : platform_(platform), window_(platform, kfrmAboutLayout) {}

Status frmAbout::Show() {
    // A closed window is never reused: a fresh one loads afresh.
    auto created = window_.create(*this);
    if (!created) return created.failure();
    if (*created) Form_Load();
    return window_.show();
}

Status frmAbout::Unload() { return window_.close(); }

void frmAbout::Form_Load() {
    window_.setCaption(std::string(build::kApplicationTitle) + "のﾊﾞｰｼﾞｮﾝ情報");
    window_.setText(lblVersion, VersionText(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision));
}

void frmAbout::SetUnderlines(bool email, bool web) {
    window_.setUnderlined(lblEmailAddress, email);
    window_.setUnderlined(lblWebAddress, web);
}

// The shell's answer is not looked at.
void frmAbout::OpenLink(AboutControl link) {
    const std::string text = window_.text(link);
    (void)platform_.shellOpen(window_.handle(), link == lblEmailAddress ? "mailto:" + text : text);
}

void frmAbout::onWindowEvent(const WindowEvent& event) {
    if (!IsOpen()) return;
    const std::optional<AboutControl> control = window_.controlOf(event);
    switch (event.kind) {
    case WindowEventKind::MouseMove:
        // Only the links and the bare background react; crossing anything else keeps
        // whichever underline is on.
        if (control == lblEmailAddress) SetUnderlines(true, false);
        else if (control == lblWebAddress) SetUnderlines(false, true);
        else if (!control) SetUnderlines(false, false);
        break;
    case WindowEventKind::MouseDown:
        // Any button opens the link, on the press.
        if (control == lblEmailAddress || control == lblWebAddress) OpenLink(*control);
        break;
    case WindowEventKind::Click:
        // Enter and Esc arrive here too: cmdClose is the default and the cancel button.
        if (control == cmdClose) (void)Unload();
        break;
    case WindowEventKind::CloseRequested:
        (void)Unload();
        break;
    case WindowEventKind::ChoiceChanged:  // the window has no list
        break;
    }
}

}  // namespace orvane
