#pragma once
// Everything the program asks of the operating system, in one place.
// The core (run, filename, folder, windows) calls only this interface and never an
// OS header. There are three implementations: win32 (the real Windows program),
// linux (Qt 6 and POSIX) and fake (records every call and can fail any of them).
//
// Text crosses this seam as UTF-8; each backend converts at its own edge.
// A fallible operation returns an Outcome: Failure means the operation could not be
// carried out at all, which is what sends the conversion run down a failure route.

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"
#include "platform/profiles.h"
#include "platform/program_batch.h"
#include "platform/window_layout.h"

namespace orvane {

// An opaque native handle (HWND, a Qt window, a fake number); 0 is "no window".
// Held at full pointer width so that 64-bit handles survive the trip.
using WindowHandle = std::uintptr_t;

// How the platform spells paths.
enum class PathStyle {
    Windows,  // "\" separators, paths in double quotes on the command line
    Posix,    // "/" separators, paths quoted for a POSIX shell
};

inline char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

// What stands at a path.
enum class PathKind {
    Missing,  // nothing, or nothing the program may look at
    File,     // a regular file
    Folder,
    Other,    // a device, a pipe, a socket
};

// Which file a path reaches: the same for every name of one file, whether reached
// through a symbolic link, a hard link or another spelling of its folder. Linux: the
// device and inode; Windows: the volume serial number and the file index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// What the system keeps about an existing file beyond its bytes: what a rewrite
// must not change behind the user's back.
struct FileFacts {
    FileIdentity identity;     // of the file the path reaches, links followed
    bool isLink = false;       // the name itself is a symbolic link (Windows: a reparse point)
    unsigned linkCount = 1;    // how many names (hard links) the file has
    // POSIX permission bits (mode & 07777). Windows keeps none (its ACLs follow the
    // folder): 0444 for a read-only file, 0666 for any other.
    unsigned permissions = 0;
    // Windows: the file's attributes as the system reports them (read-only, hidden,
    // system, archive, not content indexed...), for setAttributes to give back. 0 where
    // the system keeps none (POSIX).
    unsigned attributes = 0;
};

// The first and the last bytes of a file, read without reading what lies between;
// for a small file the two overlap or are the whole file.
struct FileEnds {
    std::string head;
    std::string tail;
};

// A rendered window: the surface through which reactions read and change controls.
// Controls are addressed by their layout name (the windows take it from their table,
// through their enum of controls); "" addresses the window itself (text() and
// setText() of "" are the caption). A name the layout does not have is a mistake in
// the program, never a user's doing: every platform throws std::out_of_range for it.
// The controls answer as the platform's toolkit keeps them (platform/control_state.h
// for the platforms without one): a disabled control takes no click, and selecting
// an option button clears the others of its container.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    virtual WindowHandle handle() const = 0;
    virtual Status show() = 0;          // shows and activates; also brings an open window to the front
    virtual Status close() = 0;         // destroys the window; the object stays, inert
    virtual bool isOpen() const = 0;

    virtual std::string text(std::string_view control) const = 0;
    virtual void setText(std::string_view control, std::string_view text) = 0;
    virtual bool isEnabled(std::string_view control) const = 0;
    virtual void setEnabled(std::string_view control, bool enabled) = 0;
    virtual bool isChecked(std::string_view control) const = 0;   // option button selected, check box checked
    virtual void setChecked(std::string_view control, bool checked) = 0;
    virtual bool isUnderlined(std::string_view control) const = 0;
    virtual void setUnderlined(std::string_view control, bool underlined) = 0;

    // A drop-down list: its items as the toolkit shows them, and the index of the
    // chosen one (-1: none). Choosing by program reports nothing; an index out of the
    // items' range chooses none, as the toolkits do. A list's text is its chosen item.
    virtual std::vector<std::string> items(std::string_view control) const = 0;
    virtual int chosenIndex(std::string_view control) const = 0;
    virtual void choose(std::string_view control, int index) = 0;
};

// The running program itself: how it was started, and how it ends.
class ProcessContext {
public:
    virtual std::string executablePath() const = 0;    // full path of the running program
    virtual std::string argumentText() const = 0;      // everything after the program's own name, as one text
    // The same arguments one by one, as the system separates them: POSIX hands them
    // over so; on Windows the text is split by the command-line rules
    // (splitCommandLineArguments, the rules of CommandLineToArgvW).
    virtual std::vector<std::string> argumentList() const = 0;

    // Ends the process at once with the given status.
    [[noreturn]] virtual void endProcess(int status) = 0;

    // While caught, a stop signal (POSIX: SIGTERM, SIGINT, SIGHUP, SIGQUIT) no longer
    // ends the process: it is kept for stopSignal(), stops the running programs and
    // closes an open message box or folder chooser. One the program was started to
    // ignore stays ignored. Platforms without such signals (Windows) do nothing.
    virtual void catchStopSignals(bool catching) { (void)catching; }
    // The first stop signal that arrived since they were last caught; 0 while none
    // did, and always on platforms without them.
    virtual int stopSignal() const { return 0; }

protected:
    ~ProcessContext() = default;
};

// Files, looked at and handled around a conversion; a path holding a NUL byte is
// refused (Missing, false, a failure).
class FileSystem {
public:
    // How this platform spells paths.
    virtual PathStyle pathStyle() const = 0;
    // Relative paths taken from the current folder. Windows also drops the closing dots
    // and blanks of names and turns a device's name (NUL.ps) into the device: a check
    // of the name as the user wrote it comes before this.
    virtual std::string absolutePath(const std::string& path) const = 0;

    // Symbolic links are followed; Missing too when the path cannot be looked at.
    virtual PathKind pathKind(const std::string& path) = 0;
    // Whether a program could write the file now: write into it when it is there (a
    // file that is not read-only, that no other program holds open without sharing and
    // that the system lets this program open there, whatever its folder allows), create
    // it when it is missing, in a folder the program may write. Changes nothing: where
    // only opening the file tells (Linux, whose fs.protected_regular refuses another
    // user's file in a shared sticky folder to a program that opens it as Ghostscript
    // does), it is opened without truncating it, and a file the open made is removed.
    virtual bool canWriteFile(const std::string& path) = 0;
    // Whether the file's name could be changed within its folder now: the folder takes
    // new names and lets this program rename that file. POSIX: a folder with the
    // sticky bit (mode 1777, like /tmp) lets only the file's owner, the folder's owner
    // or a process with the privilege to override that rename it. Changes nothing. Some
    // platforms (Windows) cannot tell more ahead than a rename would: they always
    // return true, and a refused rename is then a failure of moveFile.
    virtual bool canMoveFile(const std::string& path) {
        (void)path;
        return true;
    }
    // Renames a file, replacing a file of the target name at once (in one step where
    // the system offers it). Both names are in the same folder.
    virtual Status moveFile(const std::string& from, const std::string& to) = 0;
    // Removes the name; a symbolic link goes itself, its target stays.
    virtual Status deleteFile(const std::string& path) = 0;
    // Writes the bytes of `from` through `to`. An existing `to` stays the file it is:
    // its identity, its other names and its permissions (through a symbolic link the
    // target gets the bytes). A missing one is made, never through a link, with the
    // permission bits of `from` (Windows: its read-only attribute). Failure: either
    // cannot be opened, read or written; `to` may then hold part of the bytes.
    virtual Status copyFile(const std::string& from, const std::string& to) = 0;
    // Makes a new file holding the bytes, readable by this user alone where the system
    // keeps such bits, never through a link. Failure: something stands at the path
    // already, or the file cannot be made or written (what was made of it is removed).
    virtual Status writeNewFile(const std::string& path, const std::string& bytes) = 0;
    // Sets the permission bits of the file a path reaches. Windows keeps no POSIX bits:
    // without the owner's write bit the file becomes read-only, with it writable.
    virtual Status setPermissions(const std::string& path, unsigned permissions) = 0;
    // Hides or shows a file the program keeps aside under a name that begins with a
    // dot. Windows' Explorer shows such a name unless the file has the hidden
    // attribute, which this sets or clears, the others kept. POSIX file browsers hide
    // the name by its dot: nothing to do there, and it never fails.
    virtual Status setHidden(const std::string& path, bool hidden) = 0;
    // Gives the file exactly the attributes fileFacts reported for it (Windows). Where
    // the system keeps none (POSIX) there is nothing to do, and it never fails.
    virtual Status setAttributes(const std::string& path, unsigned attributes) = 0;
    // The full path of the file or folder a path reaches, every symbolic link on the
    // way followed; nothing when nothing is there.
    virtual std::optional<std::string> finalPath(const std::string& path) = 0;
    // A folder of the user's own for files the program keeps while it runs, without
    // its closing separator; made when missing. Linux: $XDG_CACHE_HOME/orvane (or
    // ~/.cache/orvane), not /tmp, which every user shares; Windows: the user's
    // temporary folder. Failure: it cannot be had.
    virtual Outcome<std::string> temporaryFolder() = 0;
    // The same folder when it is there already, never made (looking for what an earlier
    // run left there changes nothing); nothing when it is not, or cannot be had.
    virtual std::optional<std::string> existingTemporaryFolder() = 0;
    // The facts of the file a path reaches (links followed); nothing when no file or
    // folder is there or it cannot be looked at.
    virtual std::optional<FileFacts> fileFacts(const std::string& path) = 0;
    // The spelling under which two full paths name the same place when nothing stands
    // there yet: Windows folds case as its file systems do; POSIX paths are taken as
    // they are.
    virtual std::string pathKey(const std::string& path) const = 0;
    // Reads at most headBytes from the start and tailBytes from the end of a file.
    // Failure: the file cannot be opened or read.
    virtual Outcome<FileEnds> readFileEnds(const std::string& path, std::size_t headBytes,
                                           std::size_t tailBytes) = 0;
    // Reads at most `bytes` from `offset` on: fewer where the file ends sooner, none from
    // beyond its end. Failure: the file cannot be opened or read.
    virtual Outcome<std::string> readFilePart(const std::string& path, std::uint64_t offset,
                                              std::size_t bytes) = 0;

    // Keeps two conversions of this user from making one PDF at the same time: held
    // while the object lives, and let go by the system too when its holder dies.
    class PdfLock {
    public:
        virtual ~PdfLock() = default;
    };
    // The lock of the PDF at a full path, for this program's user: held now, or
    // nullptr when another conversion holds it (asked again, it may be free). Linux: a
    // file in temporaryFolder() named by the identity of the PDF's folder and the
    // PDF's name, locked with flock; Windows: a file in the user's temporary folder
    // named by the full path without regard to case, opened without sharing. Users
    // are not kept apart. Failure: no lock can be had here.
    virtual Outcome<std::unique_ptr<PdfLock>> lockPdf(const std::string& pdf) = 0;

protected:
    ~FileSystem() = default;
};

// Ghostscript: where it is, and its programs run as a batch. Platform::runPrograms
// runs the one scheduler (program_scheduler.h) over its backend's processes.
class Programs {
public:
    // Where Ghostscript's console program is. Windows: gswin32c.exe, then gswin64c.exe
    // through the search path (never in the current folder), then the installations
    // Ghostscript's installers record in the registry, then the program files folders.
    // Linux: gs, left to the process start's own search. Failure: none was found.
    virtual Outcome<GhostscriptProgram> findGhostscript() = 0;
    // The folders where the program's own files (the output intent's definition of a
    // PDF/A) may lie, in the order they are looked in: beside the program first (the
    // build tree, the zip, a portable folder), then where an installation puts them
    // (Linux: ../share/orvane from the program's folder, then /usr/share/orvane).
    virtual std::vector<std::string> programFileFolders() const = 0;
    // The sRGB ICC profile a PDF/A's output intent embeds. Linux: Debian's Ghostscript
    // profile; Windows: the one shipped beside the program.
    virtual std::string srgbProfilePath() const = 0;
    // How many programs may run at once and each have a processor of its own: the
    // processors this process may use (Linux: its CPU affinity; Windows: the active
    // processors, at most 64). At least 1.
    virtual unsigned processorCount() const = 0;
    // Runs the batch's programs, at most `atOnce` of them at a time (at least one),
    // each waited for without a time limit, and returns once next() has nothing more
    // and every program started has ended. Each is started as its own, in a process
    // group of its own where there are such, and told to `progress` as it gets on
    // (see ProgressSink for when; some platforms never do). A stop (the sink asked for
    // it, or on Linux a stop signal to this program) ends every running program
    // Cancelled and starts no further one.
    //
    // What the programs write goes to this program's output as if they had run one
    // after another, in the order they were started: Linux passes the first one's
    // output on as it comes and keeps each later one's until every earlier one has
    // ended. On Windows each has its console window; the first started shows as it
    // would alone, later ones without taking the focus from the window in front.
    virtual void runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) = 0;
    // One program alone, as a batch of one: its end, or why it could not start.
    Outcome<ProgramExit> runProgram(const ProgramCall& call, ProgressSink& progress);

protected:
    ~Programs() = default;
};

// The desktop around the program: the shell's opening of files, the recycle bin and
// the clipboard.
class Desktop {
public:
    // Opens a file or folder with the program the desktop associates with it; not waited for.
    // Failure: the desktop refused it (Windows: no program for the type, a missing file,
    // a path too long for the shell). Linux hands it to the desktop without an answer
    // and fails only when there is no display.
    virtual Status shellOpen(WindowHandle owner, const std::string& target) = 0;
    // Moves a file to the recycle bin, where it stays recoverable. The value is the
    // routine's own result: 0 when the file was moved, anything else when not.
    // Failure of kind Declined: the person answered no to the shell's own question and
    // the file stays (Windows asks; Linux never does).
    virtual Outcome<int> moveToRecycleBin(WindowHandle owner, const std::string& path) = 0;

    virtual Status clearClipboard() = 0;
    virtual Status setClipboardText(const std::string& text) = 0;

protected:
    ~Desktop() = default;
};

// The system's modal dialogs.
class Dialogs {
public:
    // The message box: OK only, no icon; blocks until closed. With an owner window the
    // box belongs to it, and the owner takes no input while the box is open; with 0 the
    // box stands alone.
    virtual Status messageBox(const std::string& caption, const std::string& text, WindowHandle owner = 0) = 0;

    // Shows the modal folder dialog, owned by owner (0: none), opened on startFolder
    // when that folder exists; blocks until it closes. The chosen folder's file-system
    // path, nothing when the person cancels (or chose an item that has no such path);
    // Failure when no dialog can be shown.
    virtual Outcome<std::optional<std::string>> chooseFolder(WindowHandle owner, const std::string& title,
                                                             const std::string& startFolder) = 0;

protected:
    ~Dialogs() = default;
};

// What whoever looks after the program reads.
class Diagnostics {
public:
    // The reason of a failure the run follows a failure route for, for whoever looks
    // after the program; the user reads the run's own message. Linux prints
    // "orvane: <reason>" on standard error; Windows, where the program has no console,
    // hands it to a debugger (OutputDebugString). Never fails.
    virtual void reportFailure(const std::string& reason) = 0;

protected:
    ~Diagnostics() = default;
};

// The program's own windows.
class Windowing {
public:
    // Creates a window from its layout, hidden; events go to the sink until it closes.
    virtual Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                                WindowEventSink& events) = 0;
    // Delivers window events until no window is open; returns the exit status.
    virtual int runEventLoop() = 0;

protected:
    ~Windowing() = default;
};

// Everything the program asks of the operating system, one object per process. A part
// of the program that needs only some of it takes only that part (FileSystem&,
// Dialogs&, …), so that what it may do shows in its constructor.
class Platform : public ProcessContext,
                 public Profiles,
                 public FileSystem,
                 public Programs,
                 public Desktop,
                 public Dialogs,
                 public Diagnostics,
                 public Windowing {
public:
    virtual ~Platform() = default;
};

}  // namespace orvane
