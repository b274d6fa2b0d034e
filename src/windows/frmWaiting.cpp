/*
 * Shows, updates and closes the waiting box. An empty text closes it; any other text creates the
 * window if needed and fills its two labels from that text, split at the first line break.
 * Pressing cmdCancel or asking to close the window sets givenUp_ and closes it.
 */
#include "windows/frmWaiting.h"

#include "build_settings.h"

namespace orvane {

using enum WaitingControl;

frmWaiting::frmWaiting(Platform& platform) : platform_(platform), window_(platform, kfrmWaitingLayout) {}

void frmWaiting::ShowWaiting(const std::string& what) {
    if (what.empty()) {
        (void)window_.close();
        return;
    }
    const Outcome<bool> created = window_.create(*this);
    if (!created) {
        // Without the box the wait goes on; only the way to give it up is missing.
        platform_.reportFailure(created.failure().reason);
        return;
    }
    const std::size_t lineBreak = what.find('\n');
    window_.setText(lblMessage, what.substr(0, lineBreak));
    // Text with no line break leaves lblPdf blank. For example, "wait\n/a.pdf" puts "wait" in
    // lblMessage and "/a.pdf" in lblPdf.
    window_.setText(lblPdf, lineBreak == std::string::npos ? std::string() : what.substr(lineBreak + 1));
    if (*created) {
        window_.setCaption(build::kApplicationTitle);
        (void)window_.show();
    }
}

void frmWaiting::onWindowEvent(const WindowEvent& event) {
    if ((event.kind == WindowEventKind::Click && window_.controlOf(event) == cmdCancel) ||
        event.kind == WindowEventKind::CloseRequested) {
        // Nothing in this class clears the flag again, so GivenUp() stays true for the rest of the
        // object's life.
        givenUp_ = true;
        (void)window_.close();
    }
}

}  // namespace orvane
