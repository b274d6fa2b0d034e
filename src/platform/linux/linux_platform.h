#pragma once
// The Linux desktop platform: POSIX for processes and files; everything a person sees
// (message boxes, the folder chooser, windows), the clipboard, the trash and the
// desktop's "open" go through the GUI toolkit (Qt 6 Widgets).
//
// The toolkit is a module beside the program (see gui_toolkit.h), loaded and started
// only when an operation needs it: a conversion without a completion action neither
// loads Qt nor touches a display, and the recycle step loads Qt for the trash but
// needs no display. Without a usable display
// the operations fall back as follows: a message box goes to stderr, the clipboard
// and the folder chooser fail, and a window exists as data only, with handle 0.
// Without the module, a message box goes to stderr and every other operation that
// needs it fails.
//
// The files by job: this class's operations (linux_platform.cpp, linux_files.cpp,
// linux_run_program.cpp), the toolkit's module (toolkit_module.*), the user's folders
// (user_folders.*), a supervised program run (supervised_programs.*, stop_signals.*,
// posix_process.*), Setting.ini (profile_*), the clipboard's keepers.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

class DisplayProcess;
class GuiToolkit;
namespace posix {
class StopSignals;
}

class LinuxPlatform : public Platform {
public:
    LinuxPlatform(int argc, char** argv);
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // Loads and starts the GUI toolkit when it is not running yet and a display can
    // be reached. True when it runs afterwards.
    bool startGui();
    // Lets the toolkit's windows react to the person (while Ghostscript runs).
    void processWindowEvents();
    // Starts loading the toolkit's libraries beside the main thread; the flag turns
    // true when that is over (whether or not they loaded).
    std::shared_ptr<const std::atomic<bool>> preloadToolkit() const;
    // While set (not nullptr), the windows made are made in that display process
    // instead of this one (the progress window, while Ghostscript runs).
    void makeWindowsIn(DisplayProcess* display) { windowsElsewhere_ = display; }
    // The program can be started again as its own display process (display_process.h,
    // kDisplayProcessArgument): the progress window is then shown there while
    // Ghostscript runs, so that a display that goes away is a hang-up for the run
    // instead of the end of this process. Off where a process embeds the platform
    // without that entry point (the platform's own tests): the window is made here.
    void showProgressApart() { progressApart_ = true; }

    PathStyle pathStyle() const override { return PathStyle::Posix; }

    std::string executablePath() const override;
    std::string argumentText() const override;
    std::vector<std::string> argumentList() const override;
    std::string settingsFilePath() const override;
    std::string defaultFixedFolder() const override;
    std::string absolutePath(const std::string& path) const override;

    ProfileFile readProfileFile(const std::string& file) override;
    std::string readProfileString(const std::string& file, const std::string& section,
                                  const std::string& key) override;
    Status writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& value) override;
    bool profileCanHold(const std::string&, const std::string&) override { return true; }  // UTF-8 files
    void pauseBeforeRereading(std::chrono::milliseconds pause) override;

    PathKind pathKind(const std::string& path) override;
    bool canWriteFile(const std::string& path) override;
    bool canMoveFile(const std::string& path) override;
    Status moveFile(const std::string& from, const std::string& to) override;
    Status deleteFile(const std::string& path) override;
    Status copyFile(const std::string& from, const std::string& to) override;
    Status writeNewFile(const std::string& path, const std::string& bytes) override;
    Status setPermissions(const std::string& path, unsigned permissions) override;
    // A name that begins with a dot is hidden by it; no attributes beyond the bits.
    Status setHidden(const std::string&, bool) override { return succeeded(); }
    Status setAttributes(const std::string&, unsigned) override { return succeeded(); }
    std::optional<std::string> finalPath(const std::string& path) override;
    Outcome<std::string> temporaryFolder() override;
    std::optional<std::string> existingTemporaryFolder() override;
    std::optional<FileFacts> fileFacts(const std::string& path) override;
    std::string pathKey(const std::string& path) const override { return path; }
    Outcome<FileEnds> readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) override;
    Outcome<std::string> readFilePart(const std::string& path, std::uint64_t offset, std::size_t bytes) override;
    Outcome<std::unique_ptr<PdfLock>> lockPdf(const std::string& pdf) override;

    // gs, which the process start looks up on the search path itself.
    Outcome<GhostscriptProgram> findGhostscript() override { return GhostscriptProgram{"", "gs"}; }
    std::vector<std::string> programFileFolders() const override;
    std::string srgbProfilePath() const override { return "/usr/share/color/icc/ghostscript/srgb.icc"; }

    // The processors of this process's CPU affinity.
    unsigned processorCount() const override;
    // With a display, the progress sink's window may show half a second after the
    // first start (its toolkit loaded meanwhile beside the watch); "中止" stops every
    // program's whole process group (SIGTERM, SIGKILL two seconds later). Without
    // one, never.
    void runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) override;

    Status shellOpen(WindowHandle owner, const std::string& target) override;
    Outcome<int> moveToRecycleBin(WindowHandle owner, const std::string& path) override;

    Status clearClipboard() override;
    Status setClipboardText(const std::string& text) override;

    Status messageBox(const std::string& caption, const std::string& text, WindowHandle owner = 0) override;
    void reportFailure(const std::string& reason) override;

    // Qt's folder dialog; without a display the failure is also told on standard error.
    Outcome<std::optional<std::string>> chooseFolder(WindowHandle owner, const std::string& title,
                                                     const std::string& startFolder) override;

    Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                        WindowEventSink& events) override;
    int runEventLoop() override;

    [[noreturn]] void endProcess(int status) override;
    // SIGTERM, SIGINT, SIGQUIT and SIGHUP, each unless the program was started to
    // ignore it (stop_signals.h).
    void catchStopSignals(bool catching) override;
    int stopSignal() const override;

private:
    // The toolkit module, loaded on the first call; nullptr when it cannot be loaded.
    GuiToolkit* toolkit();
    // The toolkit when it could be loaded and started, else nullptr.
    GuiToolkit* runningToolkit();
    // The running program's path as /proc/self/exe gives it; empty when it cannot.
    static std::string linkedExecutablePath();
    // Hands the text to the keeper of the session Qt runs in.
    Status putOnClipboard(const std::string& text);

    std::vector<std::string> arguments_;  // argv[1..]
    bool toolkitTried_ = false;
    mutable std::string executablePath_;  // read once, on the first call
    std::string lastReportedFailure_;  // a cause told twice in a row is told once
    std::unique_ptr<GuiToolkit> toolkit_;
    std::unique_ptr<posix::StopSignals> stopSignals_;  // while caught
    int stopSignalAfterCatch_ = 0;  // what the last catch caught
    DisplayProcess* windowsElsewhere_ = nullptr;
    bool progressApart_ = false;
};

}  // namespace orvane
