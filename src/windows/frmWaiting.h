#pragma once
// The box frmWaiting: while the run waits for another conversion that makes the same
// PDF, where the platform shows no progress window (Windows, whose Ghostscript has a
// console window of its own). It closes by itself when the wait ends; "キャンセル" (or
// its close box) gives the wait up.

#include <string>

#include "platform/platform.h"
#include "windows/form_window.h"
#include "windows/frmWaiting_layout.h"

namespace orvane {

class frmWaiting : public WindowEventSink {
public:
    explicit frmWaiting(Platform& platform);
    frmWaiting(const frmWaiting&) = delete;
    frmWaiting& operator=(const frmWaiting&) = delete;

    // Shows the box with what the run waits for (a line, then the PDF's path), or
    // changes what an open box says; "" closes it.
    void ShowWaiting(const std::string& what);
    bool GivenUp() const { return givenUp_; }

    void onWindowEvent(const WindowEvent& event) override;

private:
    Platform& platform_;
    FormWindow<WaitingControl> window_;
    bool givenUp_ = false;
};

}  // namespace orvane
