#include "windows/frmProgress.h"

#include <algorithm>

#include "build_settings.h"
#include "platform/text_fit.h"

namespace orvane {

namespace {

// At most `bytes` bytes of the UTF-8 text, never half a character.
std::string cutAtCharacter(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The lines one after another; always `count` of them, the rest blank, so that the
// text starts at the top of its label.
std::string asLabelText(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t line = 0; line < count; ++line) {
        if (line > 0) text += '\n';
        if (line < lines.size()) text += lines[line];
    }
    return text;
}

}  // namespace

using enum ProgressControl;

frmProgress::frmProgress(Platform& platform)
    : platform_(platform), window_(platform, kfrmProgressLayout), waitBox_(platform) {}

Status frmProgress::Show() {
    auto created = window_.create(*this);
    if (!created) return created.failure();
    window_.setCaption(build::kApplicationTitle);
    ShowRunning(shownNames_);
    ShowFinished(finished_, total_);
    ShowElapsed(0);
    ShowOutput({});
    return window_.show();
}

void frmProgress::ShowRunning(const std::vector<std::string>& fileNames) {
    shownNames_ = fileNames;
    if (!IsOpen()) return;
    // A path's start and end tell files apart best; its middle goes first.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::min(fileNames.size(), kRunningShown); ++i)
        lines.push_back(text_fit::elideMiddle(fileNames[i], kNameColumns));
    if (lines.empty()) lines.emplace_back();
    // A merge names the PDF it makes and how many files go into it.
    lines.front().insert(0, merging_ > 1 ? "結合中（" + std::to_string(merging_) + " ファイル）: " : "変換中: ");
    if (fileNames.size() > kRunningShown) lines.push_back("ほか " + std::to_string(fileNames.size() - kRunningShown) + " 件");
    if (!waitingFor_.empty()) {
        // The wait first: while it lasts, that is what the person needs to know.
        const std::size_t lineBreak = waitingFor_.find('\n');
        std::vector<std::string> waitLines{waitingFor_.substr(0, lineBreak)};
        if (lineBreak != std::string::npos)
            waitLines.push_back(text_fit::elideMiddle(waitingFor_.substr(lineBreak + 1), kNameColumns));
        if (fileNames.empty()) lines.clear();
        lines.insert(lines.begin(), waitLines.begin(), waitLines.end());
        lines.resize(std::min(lines.size(), kRunningShown + 1));
    }
    window_.setText(lblFile, asLabelText(lines, kRunningShown + 1));
}

void frmProgress::ShowFinished(int finished, int total) {
    finished_ = finished;
    total_ = total;
    if (!IsOpen()) return;
    window_.setText(lblCount, total > 1 ? "完了 " + std::to_string(finished) + " / " + std::to_string(total)
                                        : std::string());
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
    std::vector<std::string> shown;
    for (std::size_t line = first; line < lines.size(); ++line) shown.push_back(cutAtCharacter(lines[line], kLineBytes));
    window_.setText(lblOutput, asLabelText(shown, static_cast<std::size_t>(kOutputLines)));
}

void frmProgress::progressed(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) {
    const long seconds = static_cast<long>(elapsed.count() / 1000);
    if (seconds != shownSeconds_) ShowElapsed(shownSeconds_ = seconds);
    std::vector<std::string> names;
    for (const RunningProgram& program : running) names.push_back(fileNameOf(*program.call));
    const int merging = running.size() == 1 ? running.front().call->files : 0;
    if (names != shownNames_ || merging != merging_) {
        merging_ = merging;
        ShowRunning(names);
    }
    if (std::vector<std::string> lines = outputOf(running); lines != shownLines_) ShowOutput(shownLines_ = lines);
}

void frmProgress::waiting(const std::string& what) {
    waitingFor_ = what;
    ShowRunning(shownNames_);
}

std::string frmProgress::fileNameOf(const ProgramCall& call) const {
    const std::string& subject = call.subject;
    return subject.substr(subject.rfind(separatorOf(platform_.pathStyle())) + 1);
}

std::vector<std::string> frmProgress::outputOf(const std::vector<RunningProgram>& running) const {
    if (running.size() == 1) return running.front().latestLines;
    // Each file gets its share of the lines, its name before each, in the order the
    // files were started; with more files than lines, the first ones a line each.
    constexpr std::size_t room = kOutputLines;
    const std::size_t share = std::max<std::size_t>(1, room / std::max<std::size_t>(1, running.size()));
    std::vector<std::string> lines;
    for (const RunningProgram& program : running) {
        const std::vector<std::string>& latest = program.latestLines;
        const std::size_t from = latest.size() > share ? latest.size() - share : 0;
        for (std::size_t line = from; line < latest.size() && lines.size() < room; ++line)
            lines.push_back(text_fit::elideMiddle(fileNameOf(*program.call), kOutputNameColumns) + ": " + latest[line]);
    }
    return lines;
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
