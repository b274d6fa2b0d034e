#pragma once
// A platform without an operating system, for the core's tests. It keeps real state
// (profile files in memory, a clipboard, windows with their controls), records every
// call in order, and can be told to fail any operation.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_window.h"
#include "platform/platform.h"

namespace orvane {

struct FakeCall {
    std::string operation;
    std::vector<std::string> arguments;
    friend bool operator==(const FakeCall&, const FakeCall&) = default;
};

// endProcess() throws this, so that a test sees where the program ended.
struct FakeProcessEnded {
    int status;
};

class FakePlatform : public Platform {
public:
    explicit FakePlatform(PathStyle style = PathStyle::Windows);
    ~FakePlatform() override;

    // --- script
    std::string executable;       // executablePath()
    std::string arguments;        // argumentText()
    // argumentList(); when empty, taken from `arguments`: split by the command-line
    // rules in the Windows style, one word in the POSIX style.
    std::vector<std::string> argumentWords;
    std::string settingsFile;     // settingsFilePath(); empty: Setting.ini beside the executable
    std::string currentFolder;    // what relative paths are taken from
    std::string fixedFolder;      // defaultFixedFolder(); empty: the platform's default, the drive root
    // Programs: a batch runs through the one scheduler (program_scheduler.h) over
    // FakeProcesses (fake_processes.h), each program scripted from the knobs below; the
    // clock is virtual. Each start of a program of a batch is recorded as a
    // "runProgram" call.
    ProgramExit programExit;      // how a started program ends
    std::vector<ProgramExit> programExits;  // when given: how the n-th program started ends, one each
    GhostscriptProgram ghostscript;  // what findGhostscript finds: by default the bare name on the search path
    // programFileFolders() and srgbProfilePath(). By default, Windows: the executable's
    // folder, and sRGB.icc in it; POSIX: the executable's folder and /usr/share/orvane,
    // and Debian's Ghostscript profile.
    std::vector<std::string> programFolders;
    std::string srgbProfile;
    std::vector<std::string> programsStarted;  // call.program of every program started
    std::vector<ProgramCall> programCalls;  // every call started, whole
    unsigned processors = 1;      // processorCount()
    // The order in which running programs end, by their call's index: the first one
    // named that runs ends next; when none named runs, the one started first. They
    // end one at a time, taking no time, unless they last (programLasts).
    std::vector<int> programEndOrder;
    std::vector<int> programsEnded;  // the index of each program that ended, in that order
    unsigned mostAtOnce = 0;         // the most programs that ran at one time
    // Programs that last: once shownAfterEnds programs have ended, the programs
    // running stay until the person has had their moment. Each writes programOutput
    // to its standard output, a line a second from its start, which the scheduler
    // reports to the sink (the progress display shows half a second after the start
    // of the batch, once shownAfterEnds programs have ended). Once every line is
    // written, the person acts (personWhileShown, once a batch: for example presses
    // "中止" in the window) before the sink is asked whether to stop. A stop ends
    // every running program Cancelled and starts no further one; otherwise the
    // programs end as programExit(s) say. A program scripted to end Cancelled plays a
    // stop signal (its stopSignal; 0 as the person's stop) at its end, which stops
    // the others as the real one does.
    bool programLasts = false;
    std::size_t shownAfterEnds = 0;
    // What the batch waited for, as the display was told (see PdfLock); told in a box
    // of its own, as Windows does, rather than in the progress window; and what the
    // person does once while it waits.
    std::vector<std::string> waitsTold;
    bool waitsInABox = false;
    std::function<void()> personWhileWaiting;
    std::vector<std::string> programOutput;
    std::function<void()> personWhileShown;
    int recycleResult = 0;        // moveToRecycleBin's value
    bool recycleDeclined = false;  // the person answers the recycle bin's question "いいえ"

    // A stop signal arrives during the n-th call (counted from 1) of the operation
    // that names `argument` among its arguments (empty: any call) made while a run
    // catches the signals (a real one would end the program otherwise), after it was
    // recorded and before it returns: a message box or the folder chooser open then
    // closes (the chooser as if cancelled). stopSignal() tells it from then on.
    void stopSignalDuring(std::string operation, int n, int signal, std::string argument = {}) {
        signalMoments_.push_back({std::move(operation), std::move(argument), n, signal});
    }
    // A stop signal arrives now (the first one stays).
    void signalArrives(int signal) {
        if (stopSignal_ == 0) stopSignal_ = signal;
    }
    // Whether the stop signals are caught now (catchStopSignals), and how often a run
    // began catching them.
    bool catchingStopSignals = false;
    int stopSignalCatches = 0;

    // NoFileSystemPath: the person chose an item such as "This PC", which the seam
    // answers as it answers a cancel.
    enum class FolderAnswer { Choose, Cancel, NoFileSystemPath };
    FolderAnswer folderAnswer = FolderAnswer::Cancel;
    std::string chosenFolder;     // the path the dialog answers with FolderAnswer::Choose
    // Profile files cannot hold a value that contains any of these (as a code page
    // lacks a character): profileCanHold() says no, writeProfileString() fails.
    std::vector<std::string> unstorableTexts;
    // Profile files kept in UTF-8: they hold any value, unstorableTexts or not.
    std::set<std::string> utf8ProfileFiles;
    // Profile files that are there but cannot be read (another program holds them, or
    // they lack read permission), with the system's reason: readProfileFile says so,
    // readProfileString reads "" and writeProfileString fails. `readableFrom`: the
    // moment of the profile clock (time since its start) from which they read again.
    struct UnreadableProfile {
        std::string reason = "fake: the file is in use";
        std::optional<std::chrono::milliseconds> readableFrom{};
    };
    std::map<std::string, UnreadableProfile> unreadableProfiles;
    // The profile clock: virtual, moved on by each pauseBeforeRereading.
    std::chrono::steady_clock::time_point profileNow{};

    // Every call of the operation fails from now on.
    void fail(const std::string& operation) { failing_.insert(operation); }
    // Only the n-th call (counted from 1) of the operation fails.
    void failCall(const std::string& operation, int n) { failingCalls_.insert({operation, n}); }
    // Every call of the operation fails from now on, for the reason a real platform
    // gives that kind of failure (the clipboard's keeper `subject` missing, say).
    void failAs(const std::string& operation, FailureKind kind, std::string subject = {}) {
        fail(operation);
        failureKinds_[operation] = {kind, std::move(subject)};
    }

    // --- state
    // Profile files by path: their keys in the order first written. Section and key
    // names match without regard to ASCII case, as with real profile files.
    struct ProfileKey {
        std::string section;
        std::string key;
        std::string value;
        friend bool operator==(const ProfileKey&, const ProfileKey&) = default;
    };
    std::map<std::string, std::vector<ProfileKey>> files;
    // The file as an INI text would show it ("[Section]\nkey=value\n"...), "" when absent;
    // a value that reading would not give back whole as it is goes in quotes.
    std::string profileText(const std::string& file) const;
    std::optional<std::string> clipboard;      // nullopt: empty

    // A disk: files with their bytes, and folders, by path as the style writes it (a
    // folder without its closing separator). Only what the run's file operations and
    // runProgram touch lives here.
    std::map<std::string, std::string> diskFiles;
    std::set<std::string> diskFolders;
    std::set<std::string> lockedFiles;      // held open by another program without sharing
    std::set<std::string> readOnlyFolders;  // no name can be made, moved or deleted in them
    // Shared folders where anyone makes files (mode 1777, like /tmp): a file there that
    // another user owns (othersFiles) is written as any other, but only its owner may
    // rename or delete it.
    std::set<std::string> stickyFolders;
    std::set<std::string> othersFiles;
    // Other names of a file or folder (links): the name on the left reaches the path
    // on the right for pathKind, fileFacts, readFileEnds and readFilePart.
    std::map<std::string, std::string> diskLinks;
    // Permission bits of a file on the disk (by the path it is stored under); a file
    // not named here has 0644, what a new file gets. They go with the file when it is
    // moved; writing into a file keeps them.
    std::map<std::string, unsigned> diskPermissions;
    // Attributes of a file on the disk, as Windows keeps them (by the path it is stored
    // under); a file not named here has none, what a new file gets. They go with the
    // file when it is moved; writing into a file keeps them. setHidden sets or clears
    // kHiddenAttribute whatever the path style, so that the core's calls show.
    std::map<std::string, unsigned> diskAttributes;
    static constexpr unsigned kHiddenAttribute = 0x2;  // FILE_ATTRIBUTE_HIDDEN
    std::string temporaryFolderPath;  // temporaryFolder(); made on the disk when asked for
    // The PDFs whose lock this program holds now (lockPdf; let go as "releasePdfLock"),
    // and how many more looks find a PDF's lock held by another conversion.
    std::set<std::string> heldPdfLocks;
    std::map<std::string, int> pdfLockTakenFor;
    // Adds a file and every folder above it.
    void addFile(const std::string& path, const std::string& bytes = "%!PS\n");
    void addFolder(const std::string& path);
    // runProgram plays Ghostscript on the disk: it makes the output file first (as the
    // real one does before reading a line), then writes "PDF of <input bytes>" into it
    // (of a merge, every input's bytes in turn) when programExit succeeds and "partial"
    // otherwise. Off: the disk stays untouched.
    bool programWritesOutput = true;
    // The disk fills up under Ghostscript: its PDF stops short of its end, whatever
    // its exit status says (Ghostscript 10 still reports success then).
    bool programFillsDisk = false;
    const std::vector<FakeCall>& calls() const { return calls_; }
    std::vector<FakeCall> callsOf(const std::string& operation) const;
    // The operations called, in order, without their arguments.
    std::vector<std::string> operations() const;
    void clearCalls() { calls_.clear(); }

    // The window created from the layout of that name (latest one), or nullptr.
    FakeWindow* window(std::string_view layoutName) const;

    // --- Platform
    PathStyle pathStyle() const override { return style_; }
    std::string executablePath() const override { return executable; }
    std::string argumentText() const override { return arguments; }
    std::vector<std::string> argumentList() const override;
    std::string settingsFilePath() const override;
    std::string defaultFixedFolder() const override;
    std::string absolutePath(const std::string& path) const override;
    ProfileFile readProfileFile(const std::string& file) override;
    std::string readProfileString(const std::string& file, const std::string& section,
                                  const std::string& key) override;
    std::chrono::steady_clock::time_point profileClock() const override { return profileNow; }
    void pauseBeforeRereading(std::chrono::milliseconds pause) override;
    Status writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& value) override;
    PathKind pathKind(const std::string& path) override;
    bool canWriteFile(const std::string& path) override;
    bool canMoveFile(const std::string& path) override;
    Status moveFile(const std::string& from, const std::string& to) override;
    Status deleteFile(const std::string& path) override;
    Status copyFile(const std::string& from, const std::string& to) override;
    Status writeNewFile(const std::string& path, const std::string& bytes) override;
    Status setPermissions(const std::string& path, unsigned permissions) override;
    Status setHidden(const std::string& path, bool hidden) override;
    Status setAttributes(const std::string& path, unsigned attributes) override;
    std::optional<std::string> finalPath(const std::string& path) override;
    Outcome<std::string> temporaryFolder() override;
    std::optional<std::string> existingTemporaryFolder() override;
    std::optional<FileFacts> fileFacts(const std::string& path) override;
    std::string pathKey(const std::string& path) const override;
    Outcome<FileEnds> readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) override;
    Outcome<std::string> readFilePart(const std::string& path, std::uint64_t offset, std::size_t bytes) override;
    Outcome<std::unique_ptr<PdfLock>> lockPdf(const std::string& pdf) override;
    Outcome<GhostscriptProgram> findGhostscript() override;
    std::vector<std::string> programFileFolders() const override { return programFolders; }
    std::string srgbProfilePath() const override { return srgbProfile; }
    unsigned processorCount() const override { return processors; }
    void runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) override;
    Status shellOpen(WindowHandle owner, const std::string& target) override;
    Outcome<int> moveToRecycleBin(WindowHandle owner, const std::string& path) override;
    Status clearClipboard() override;
    Status setClipboardText(const std::string& text) override;
    void reportFailure(const std::string& reason) override;
    bool profileCanHold(const std::string& file, const std::string& value) override;
    Status messageBox(const std::string& caption, const std::string& text, WindowHandle owner = 0) override;
    Outcome<std::optional<std::string>> chooseFolder(WindowHandle owner, const std::string& title,
                                                     const std::string& startFolder) override;
    Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                        WindowEventSink& events) override;
    int runEventLoop() override;
    [[noreturn]] void endProcess(int status) override;
    void catchStopSignals(bool catching) override;
    int stopSignal() const override { return stopSignal_; }

private:
    friend class FakeWindow;
    // Records the call; true when the script says this call fails.
    bool record(const std::string& operation, std::vector<std::string> values);
    bool profileUnreadable(const std::string& file) const;
    Failure failure(const std::string& operation) const;
    char separator() const { return style_ == PathStyle::Windows ? '\\' : '/'; }
    // A folder's path without its closing separators; a drive's root keeps its own.
    std::string diskName(const std::string& path) const;
    std::string folderOfFile(const std::string& path) const;
    // The path a name reaches through diskLinks: its folders' links and its own.
    std::string resolved(const std::string& path) const;
    bool isLinkName(const std::string& path) const;
    // Whether a new name can be made there: its folder exists and is not read-only,
    // and the name is no longer than a folder takes.
    bool canMakeName(const std::string& path) const;
    // Whether a sticky folder keeps this program from renaming or deleting the file.
    bool heldBySticky(const std::string& path) const;
    unsigned permissionsOf(const std::string& file) const;
    unsigned attributesOf(const std::string& file) const;
    // One batch as the fake plays it (fake_programs.cpp).
    class BatchPlay;
    // The script of a program of a batch, from the knobs; a Failure when the script
    // makes its start fail. Records the start.
    Outcome<FakeScript> scriptFor(const ProgramCall& call);
    Failure startFailure() const;
    void playGhostscript(const ProgramCall& call, const ProgramExit& exit);

    PathStyle style_;
    std::vector<FakeCall> calls_;
    std::set<std::string> failing_;
    std::set<std::pair<std::string, int>> failingCalls_;
    std::map<std::string, std::pair<FailureKind, std::string>> failureKinds_;
    std::map<std::string, int> callCounts_;
    struct SignalMoment {
        std::string operation, argument;
        int n = 0, signal = 0, seen = 0;
    };
    std::vector<SignalMoment> signalMoments_;
    int stopSignal_ = 0;
    WindowHandle nextWindow_ = 0x100;
    std::map<std::string, std::uint64_t> fileIndexes_;  // a number for each path that fileFacts saw
    std::vector<FakeWindow*> windows_;  // not owned: the core owns its windows
};

}  // namespace orvane
