#pragma once
// The progress window frmProgress: while long conversions run, which files are being
// converted, how many of the drop's files are finished, the time taken so far,
// Ghostscript's latest output lines, and "中止" to stop them all. It is the run's progress sink: the
// platform says when a display can show it (on the Linux desktop, where Ghostscript
// has no console window of its own, once a run lasts), feeds it, and asks whether the
// person wants to stop.

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "windows/form_window.h"
#include "windows/frmProgress_layout.h"
#include "windows/frmWaiting.h"

namespace orvane {

class frmProgress : public WindowEventSink, public ProgressSink {
public:
    // Lines of output the window shows; longer lines are cut.
    static constexpr int kOutputLines = 6;
    static constexpr std::size_t kLineBytes = 160;
    // Running files named, one a line; beyond them a line says how many more.
    static constexpr std::size_t kRunningShown = 4;
    // Columns (a wide character counting two) a file's name takes at most: in the list
    // of running files, and before each of its output lines.
    static constexpr std::size_t kNameColumns = 56;
    static constexpr std::size_t kOutputNameColumns = 24;

    explicit frmProgress(Platform& platform);
    frmProgress(const frmProgress&) = delete;
    frmProgress& operator=(const frmProgress&) = delete;

    // Creates the window and shows it; what runs comes with the progress.
    Status Show();
    // "変換中: " and the names of the files being converted, one a line, the first
    // kRunningShown of them, then "ほか n 件"; for a merge "結合中（n ファイル）: " and
    // the PDF it makes.
    void ShowRunning(const std::vector<std::string>& fileNames);
    // "完了 n / m" for a drop of several files; nothing for one. Kept until the window
    // shows, when it is not open yet.
    void ShowFinished(int finished, int total);
    // "経過時間 m:ss".
    void ShowElapsed(long seconds);
    // The latest lines, oldest first; only the last kOutputLines are shown.
    void ShowOutput(const std::vector<std::string>& lines);
    // "中止" was pressed (or the window's close box): the platform stops Ghostscript.
    bool CancelRequested() const { return cancelRequested_; }
    // Destroys the window; closing a window that is not open does nothing.
    Status Unload();

    void onWindowEvent(const WindowEvent& event) override;

    // --- ProgressSink: the platform's side of the same window
    bool showNow() override { return Show().ok(); }
    void progressed(std::chrono::milliseconds elapsed, const std::vector<RunningProgram>& running) override;
    bool stopRequested() const override { return CancelRequested(); }
    void ended() override { (void)Unload(); }
    // Shown above the running files while it lasts.
    void waiting(const std::string& what) override;
    // In frmWaiting, whose "キャンセル" gives the wait up.
    void waitingInABox(const std::string& what) override { waitBox_.ShowWaiting(what); }
    bool waitGivenUp() const override { return waitBox_.GivenUp(); }

private:
    bool IsOpen() const { return window_.isOpen(); }
    void RequestCancel();
    std::string fileNameOf(const ProgramCall& call) const;
    // The lines of every running file, the latest of each, as many as fit.
    std::vector<std::string> outputOf(const std::vector<RunningProgram>& running) const;

    Platform& platform_;
    FormWindow<ProgressControl> window_;
    frmWaiting waitBox_;
    bool cancelRequested_ = false;
    // What the window shows already: the platform reports many times a second.
    long shownSeconds_ = 0;
    std::vector<std::string> shownNames_;
    int merging_ = 0;  // how many files the merge that runs joins; 0 when none runs
    std::string waitingFor_;  // what the run waits for, a line and the PDF's path; "" when it does not
    std::vector<std::string> shownLines_;
    int finished_ = 0;
    int total_ = 1;
};

}  // namespace orvane
