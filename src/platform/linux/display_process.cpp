// The parent's side of the display process: starting it, the pipes both ways, the
// windows it renders for the core, and its end.

#include "platform/linux/display_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/linux/display_records.h"
#include "platform/linux/posix_io.h"
#include "platform/linux/posix_process.h"

namespace orvane {

namespace {

// Records the display process has not read yet, at most: beyond, it no longer keeps
// up (its display hangs) and further changes are dropped rather than held.
constexpr std::size_t kUnsentLimit = 1 << 20;
// How long it has to end once its input closed before it is killed.
constexpr std::chrono::seconds kEndPatience{2};

using display::Record;

}  // namespace

struct DisplayProcess::Channel {
    State state = State::Starting;
    pid_t pid = -1;
    int toChild = -1;    // its standard input, ours to write, never blocking
    int fromChild = -1;  // its standard output, ours to read, never blocking
    std::string unsent;
    display::RecordReader reader;
    // The one window it renders at a time, while open.
    const WindowLayout* layout = nullptr;
    WindowEventSink* events = nullptr;

    bool usable() const { return state == State::Starting || state == State::Ready; }

    void broke() {
        state = state == State::Ready ? State::Lost : State::Gone;
        unsent.clear();
    }

    void send(const Record& record) {
        if (!usable() || unsent.size() > kUnsentLimit) return;
        unsent += display::encode(record);
        flush();
    }

    void flush() {
        while (usable() && !unsent.empty()) {
            const ssize_t written = ::write(toChild, unsent.data(), unsent.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno == EAGAIN) return;  // the rest at the next look
            if (written <= 0) return broke();            // EPIPE: it ended
            unsent.erase(0, static_cast<std::size_t>(written));
        }
    }

    void read() {
        char buffer[4096];
        while (usable()) {
            const ssize_t got = ::read(fromChild, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return;
            if (got <= 0) return broke();
            reader.feed({buffer, static_cast<std::size_t>(got)});
            while (std::optional<Record> record = reader.next()) take(*record);
            if (reader.broken()) return broke();
        }
    }

    void take(const Record& record) {
        if (record.verb == display::kReady) {
            if (state == State::Starting) state = State::Ready;
            return;
        }
        std::optional<WindowEventKind> kind;
        if (record.verb == display::kClick) kind = WindowEventKind::Click;
        if (record.verb == display::kMouseDown) kind = WindowEventKind::MouseDown;
        if (record.verb == display::kCloseRequested) kind = WindowEventKind::CloseRequested;
        if (!kind || !layout || !events) return;
        // The event names its control by the layout's own name, which outlives it.
        std::string_view control;
        if (const std::optional<std::size_t> row = rowNamed(*layout, record.control))
            control = layout->controls[*row].name;
        else if (!record.control.empty())
            return;
        events->onWindowEvent(WindowEvent{*kind, control});
    }

    void end() {
        if (toChild >= 0) ::close(toChild);
        if (fromChild >= 0) ::close(fromChild);
        toChild = fromChild = -1;
        if (pid > 0 && !posix::waitForExit(pid, kEndPatience)) posix::killAndCollect(pid);
        pid = -1;
        if (usable()) state = State::Gone;
        layout = nullptr;
        events = nullptr;
    }
};

namespace {

// A window of the display process as the core sees it: what it sets goes there, and
// is kept here too, so that what the core reads back needs no answer from there.
class RemoteWindow final : public NativeWindow {
public:
    RemoteWindow(std::shared_ptr<DisplayProcess::Channel> channel, const WindowLayout& layout)
        : channel_(std::move(channel)), layout_(layout) {
        texts_[""] = std::string(layout.caption);
        for (const ControlLayout& control : layout.controls) {
            const std::string name(control.name);
            texts_[name] = std::string(control.caption);
            enabled_[name] = control.enabled;
            checked_[name] = control.checked;
            underlined_[name] = control.font && control.font->underline;
            if (!control.items.empty()) chosen_[name] = 0;
        }
    }
    ~RemoteWindow() override { (void)close(); }

    WindowHandle handle() const override { return 0; }  // nothing of ours: it lives in another process
    Status show() override {
        if (open_) send(display::kShow, "", "");
        return succeeded();
    }
    Status close() override {
        if (!open_) return succeeded();
        open_ = false;
        send(display::kClose, "", "");
        if (channel_->layout == &layout_) {
            channel_->layout = nullptr;
            channel_->events = nullptr;
        }
        return succeeded();
    }
    bool isOpen() const override { return open_; }

    std::string text(std::string_view control) const override { return valueOf(texts_, control); }
    void setText(std::string_view control, std::string_view text) override {
        texts_[std::string(control)] = std::string(text);
        send(display::kText, control, text);
    }
    bool isEnabled(std::string_view control) const override { return valueOf(enabled_, control); }
    void setEnabled(std::string_view control, bool enabled) override {
        enabled_[std::string(control)] = enabled;
        send(display::kEnabled, control, enabled ? "1" : "0");
    }
    bool isChecked(std::string_view control) const override { return valueOf(checked_, control); }
    void setChecked(std::string_view control, bool checked) override {
        checked_[std::string(control)] = checked;
        send(display::kChecked, control, checked ? "1" : "0");
    }
    bool isUnderlined(std::string_view control) const override { return valueOf(underlined_, control); }
    void setUnderlined(std::string_view control, bool underlined) override {
        underlined_[std::string(control)] = underlined;
        send(display::kUnderlined, control, underlined ? "1" : "0");
    }
    std::vector<std::string> items(std::string_view control) const override {
        const std::span<const std::string_view> items = itemsOf(control);
        return {items.begin(), items.end()};
    }
    int chosenIndex(std::string_view control) const override {
        const auto found = chosen_.find(control);
        return found == chosen_.end() ? -1 : found->second;
    }
    void choose(std::string_view control, int index) override {
        const bool inRange = index >= 0 && static_cast<std::size_t>(index) < itemsOf(control).size();
        chosen_[std::string(control)] = inRange ? index : -1;
        send(display::kChoose, control, std::to_string(inRange ? index : -1));
    }

private:
    std::span<const std::string_view> itemsOf(std::string_view control) const {
        const std::optional<std::size_t> row = rowNamed(layout_, control);
        return row ? layout_.controls[*row].items : std::span<const std::string_view>{};
    }
    template <typename Value>
    static Value valueOf(const std::map<std::string, Value, std::less<>>& values, std::string_view control) {
        const auto found = values.find(control);
        return found == values.end() ? Value{} : found->second;
    }
    void send(std::string_view verb, std::string_view control, std::string_view text) {
        if (open_ || verb == display::kClose)
            channel_->send(Record{std::string(verb), std::string(control), std::string(text)});
    }

    std::shared_ptr<DisplayProcess::Channel> channel_;
    const WindowLayout& layout_;
    bool open_ = true;
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, bool, std::less<>> enabled_, checked_, underlined_;
    std::map<std::string, int, std::less<>> chosen_;
};

// A pipe whose both ends close on exec: the display process gets its end as
// descriptor 0 or 1 only.
std::optional<std::pair<posix::Descriptor, posix::Descriptor>> makePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    return std::pair{posix::Descriptor(ends[0]), posix::Descriptor(ends[1])};
}

void neverBlock(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

DisplayProcess::DisplayProcess(const std::string& program) : channel_(std::make_shared<Channel>()) {
    auto input = makePipe();
    auto output = makePipe();
    if (!input || !output) {
        channel_->state = State::Gone;
        return;
    }
    // A group of its own: a Ctrl+C in the terminal is for this program, which decides;
    // had it ended the window too, the run would take it for the display gone. It ends
    // with us, however we end.
    const Outcome<pid_t> started =
        posix::startProgram({program, std::string(kDisplayProcessArgument)},
                            {.input = input->first.get(),
                             .output = output->second.get(),
                             .ownProcessGroup = true,
                             .endsWithStartingThread = true});
    if (!started) {
        channel_->state = State::Gone;
        return;
    }
    channel_->pid = *started;
    // Ours are the other ends; theirs close here, so that its end reads as the pipe's.
    channel_->toChild = ::fcntl(input->second.get(), F_DUPFD_CLOEXEC, 0);
    channel_->fromChild = ::fcntl(output->first.get(), F_DUPFD_CLOEXEC, 0);
    for (const int fd : {channel_->toChild, channel_->fromChild}) neverBlock(fd);
}

DisplayProcess::~DisplayProcess() { channel_->end(); }

DisplayProcess::State DisplayProcess::look() {
    channel_->read();
    channel_->flush();
    return channel_->state;
}

std::unique_ptr<NativeWindow> DisplayProcess::createWindow(const WindowLayout& layout, WindowEventSink& events) {
    channel_->layout = &layout;
    channel_->events = &events;
    channel_->send(Record{std::string(display::kCreate), std::string(layout.name), {}});
    return std::make_unique<RemoteWindow>(channel_, layout);
}

}  // namespace orvane
