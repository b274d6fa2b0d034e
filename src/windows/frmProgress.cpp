#include "windows/frmProgress.h"

#include <algorithm>

#include "build_settings.h"

namespace orvane {

namespace {

// At most `bytes` bytes of the UTF-8 text, never half a character.
std::string cutAtCharacter(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

using enum ProgressControl;

frmProgress::frmProgress(Platform& platform) : platform_(platform), window_(platform, kfrmProgressLayout) {}

Status frmProgress::Show(const std::string& fileName, int index, int total) {
    auto created = window_.create(*this);
    if (!created) return created.failure();
    window_.setCaption(build::kApplicationTitle);
    window_.setText(lblFile, "変換中: " + fileName);
    window_.setText(lblCount,
                     total > 1 ? "ファイル " + std::to_string(index) + " / " + std::to_string(total) : std::string());
    ShowElapsed(0);
    ShowOutput({});
    return window_.show();
}

void frmProgress::ShowElapsed(long seconds) {
    if (!IsOpen()) return;
    const long rest = seconds % 60;
    window_.setText(lblElapsed,
                     "経過時間 " + std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest));
}

void frmProgress::ShowOutput(const std::vector<std::string>& lines) {
    if (!IsOpen()) return;
    // Always as many lines as there is room for: the text then starts at the top.
    const std::size_t first = lines.size() > kOutputLines ? lines.size() - kOutputLines : 0;
    std::string text;
    for (int shown = 0; shown < kOutputLines; ++shown) {
        if (shown > 0) text += '\n';
        const std::size_t line = first + static_cast<std::size_t>(shown);
        if (line < lines.size()) text += cutAtCharacter(lines[line], kLineBytes);
    }
    window_.setText(lblOutput, text);
}

bool frmProgress::showNow(const ProgramCall& call) {
    const std::string& subject = call.subject;
    return Show(subject.substr(subject.rfind(separatorOf(platform_.pathStyle())) + 1), call.index, call.total).ok();
}

void frmProgress::progressed(std::chrono::milliseconds elapsed, const std::vector<std::string>& latestLines) {
    const long seconds = static_cast<long>(elapsed.count() / 1000);
    if (seconds != shownSeconds_) ShowElapsed(shownSeconds_ = seconds);
    if (latestLines != shownLines_) ShowOutput(shownLines_ = latestLines);
}

Status frmProgress::Unload() { return window_.close(); }

void frmProgress::RequestCancel() {
    cancelRequested_ = true;
    window_.setEnabled(cmdCancel, false);
}

void frmProgress::onWindowEvent(const WindowEvent& event) {
    if (!IsOpen()) return;
    // The close box stops the conversion as "中止" does; the window goes when
    // Ghostscript has ended.
    if ((event.kind == WindowEventKind::Click && window_.controlOf(event) == cmdCancel) ||
        event.kind == WindowEventKind::CloseRequested)
        RequestCancel();
}

}  // namespace orvane
