// The display process itself (display_process.h): this program started again to show
// the windows the parent asks for, until the parent closes its input. Its display
// going away ends it, through the toolkit; the parent reads that as the display gone.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/linux/display_process.h"
#include "platform/linux/display_records.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/posix_io.h"

namespace orvane {

namespace {

// How long it waits for the parent's next word before the window's events get their turn.
constexpr int kLookMilliseconds = 20;

using display::Record;

// The window's events, as records to the parent.
class EventsToParent final : public WindowEventSink {
public:
    explicit EventsToParent(int fd) : fd_(fd) {}
    void onWindowEvent(const WindowEvent& event) override {
        std::string_view verb;
        switch (event.kind) {
            case WindowEventKind::Click: verb = display::kClick; break;
            case WindowEventKind::MouseDown: verb = display::kMouseDown; break;
            case WindowEventKind::CloseRequested: verb = display::kCloseRequested; break;
            case WindowEventKind::MouseMove: return;  // many a second, and nothing of ours reacts to it
            // The windows shown from here (the progress window) have no list.
            case WindowEventKind::ChoiceChanged: return;
        }
        tell(Record{std::string(verb), std::string(event.control)});
    }
    void tell(const Record& record) const { (void)posix::writeAll(fd_, display::encode(record)); }

private:
    int fd_;
};

class WindowHost {
public:
    WindowHost(LinuxPlatform& platform, const LayoutNamed& layoutNamed, EventsToParent& events)
        : platform_(platform), layoutNamed_(layoutNamed), events_(events) {}

    void apply(const Record& record) {
        if (record.verb == display::kCreate) return create(record.control);
        if (!window_) return;
        const bool on = record.text == "1";
        if (record.verb == display::kShow) (void)window_->show();
        if (record.verb == display::kClose) (void)window_->close();
        if (record.verb == display::kText) window_->setText(record.control, record.text);
        if (record.verb == display::kEnabled) window_->setEnabled(record.control, on);
        if (record.verb == display::kChecked) window_->setChecked(record.control, on);
        if (record.verb == display::kUnderlined) window_->setUnderlined(record.control, on);
        if (record.verb == display::kChoose) window_->choose(record.control, std::atoi(record.text.c_str()));
    }

private:
    void create(const std::string& layoutName) {
        window_.reset();
        const WindowLayout* layout = layoutNamed_(layoutName);
        if (!layout) return;
        auto created = platform_.createWindow(*layout, events_);
        if (created) window_ = std::move(created).value();
    }

    LinuxPlatform& platform_;
    const LayoutNamed& layoutNamed_;
    EventsToParent& events_;
    std::unique_ptr<NativeWindow> window_;
};

// Waits a little for the parent's next words; false once its input has ended (or is
// no longer ours to read).
bool readParent(display::RecordReader& reader) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, kLookMilliseconds);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) return false;
    reader.feed({buffer, static_cast<std::size_t>(got)});
    return !reader.broken();
}

}  // namespace

int serveAsDisplayProcess(LinuxPlatform& platform, const LayoutNamed& layoutNamed) {
    // The records go out on a descriptor of their own; anything the toolkit prints on
    // standard output goes where its messages go, never between two records.
    const posix::Descriptor toParent(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    if (toParent.get() < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    if (!platform.startGui()) return 1;  // the parent sees it end unready: nothing is shown
    EventsToParent events(toParent.get());
    events.tell(Record{std::string(display::kReady)});
    WindowHost host(platform, layoutNamed, events);
    display::RecordReader reader;
    while (readParent(reader)) {
        while (std::optional<Record> record = reader.next()) host.apply(*record);
        platform.processWindowEvents();
    }
    return 0;
}

}  // namespace orvane
