/*
 * Plays the platform for tests without an operating system. Each operation first passes through
 * record(), which logs the call with its arguments as text, fires any scripted stop signal whose
 * moment has come, and says whether the script makes this call fail, in which case failure()
 * builds the result. Profile files live in the files map. They are read and written with section
 * and key names compared without regard to case, and they are gated by unreadableProfiles against
 * a virtual clock that pauseBeforeRereading moves on. Windows-style paths are made absolute the
 * way GetFullPathNameW leaves them, and created windows are remembered so a test can find the
 * latest one by its layout name.
 */
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "platform/command_line_words.h"

namespace orvane {

namespace {

// Equal only when the lengths match and each char matches after tolower. The cast to unsigned char
// keeps bytes above 0x7F out of tolower's undefined negative range, so "Section" matches
// "SECTION".
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Window handles are recorded as decimal text, so a handle of 0x100 shows up as "256" among a
// FakeCall's arguments.
std::string handleText(std::uintptr_t handle) { return std::to_string(handle); }

// A value as a profile file must hold it to read back whole: in quotes when blanks
// around it, or a pair of quotes around it, would otherwise be dropped on reading.
std::string asStored(const std::string& value) {
    // Space, the controls from tab to carriage return, and the 0x1A control byte all count as
    // blanks.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a'; };
    // A value such as 'x' or "x" counts as quoted: it has at least two chars, starts with either
    // quote mark and ends with the same one, so "'x" does not count.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    // Only the ends matter: " a" is stored as "\" a\"", "a b" stays as it is, and an empty value
    // is never quoted.
    if (!value.empty() && (blank(value.front()) || blank(value.back()) || quoted)) return '"' + value + '"';
    return value;
}

// Windows reads such a last name as a device, whatever its folder and extension.
bool namesADevice(std::string name) {
    // Only the part before the first dot matters, and trailing spaces are then dropped, so
    // "con.txt", "CON.tar.gz" and "nul .x" all reduce to a device name.
    name = name.substr(0, name.find('.'));
    while (name.ends_with(' ')) name.pop_back();
    // Uppercased so that the comparison ignores ASCII case.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (name == device) return true;
    // COM1 to COM9 and LPT1 to LPT9 count, while "COM0" and "COM10" do not.
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
}

// What GetFullPathNameW makes of a full path: each name loses its closing dots and
// blanks ("C:\Work.\a.ps." is "C:\Work\a.ps"), and a last name that is a device's
// becomes the device. The run must not be fooled by either.
std::string asGetFullPathNameLeavesIt(const std::string& path) {
    // With no backslash, rfind gives npos and npos + 1 wraps to 0, so the whole path is then the
    // name.
    const std::string name = path.substr(path.rfind('\\') + 1);
    if (namesADevice(name)) return R"(\\.\)" + name.substr(0, name.find_first_of(". "));
    std::string full;
    for (std::size_t start = 0;;) {
        // When no further backslash exists, find gives npos, which min clamps to the length,
        // marking the last part.
        const std::size_t end = std::min(path.find('\\', start), path.size());
        std::string part = path.substr(start, end - start);
        // Parts that are exactly "." or ".." are kept. Any other part loses its trailing dots and
        // blanks, so "Work. " becomes "Work" and "..." becomes empty.
        if (part != "." && part != "..")
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        full += part;
        // Returning here keeps a trailing backslash, because the empty last part adds nothing:
        // "C:\" comes back as "C:\".
        if (end == path.size()) return full;
        full += '\\';
        start = end + 1;
    }
}

}  // namespace

// Seeds each scripted field with a default for the style. Windows finds Ghostscript at a full
// path, while POSIX has an empty path and only the bare name "gs".
FakePlatform::FakePlatform(PathStyle style) : style_(style) {
    if (style == PathStyle::Windows) {
        executable = R"(C:\Program Files\Orvane\orvane.exe)";
        currentFolder = R"(C:\Users\user)";
        ghostscript = {R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
        programFolders = {R"(C:\Program Files\Orvane)"};
        srgbProfile = R"(C:\Program Files\Orvane\sRGB.icc)";
        temporaryFolderPath = R"(C:\Users\user\AppData\Local\Temp)";
    } else {
        executable = "/opt/orvane/orvane";
        currentFolder = "/home/user";
        ghostscript = {"", "gs"};
        programFolders = {"/opt/orvane", "/usr/share/orvane"};
        srgbProfile = "/usr/share/color/icc/ghostscript/srgb.icc";
        temporaryFolderPath = "/home/user/.cache/orvane";
    }
}

FakePlatform::~FakePlatform() = default;

std::string FakePlatform::settingsFilePath() const {
    // An explicit settingsFile wins. Otherwise "/opt/orvane/orvane" gives
    // "/opt/orvane/Setting.ini", and an executable with no separator gives just "Setting.ini",
    // since npos + 1 is 0.
    if (!settingsFile.empty()) return settingsFile;
    const char separator = pathStyle() == PathStyle::Windows ? '\\' : '/';
    return executable.substr(0, executable.rfind(separator) + 1) + "Setting.ini";
}

std::string FakePlatform::defaultFixedFolder() const {
    return fixedFolder.empty() ? Platform::defaultFixedFolder() : fixedFolder;
}

Failure FakePlatform::failure(const std::string& operation) const {
    // The message always names the operation. Kind and subject come only from failAs, so failures
    // set by fail or failCall keep Failure's defaults.
    Failure failed{"fake: " + operation + " fails"};
    if (const auto kind = failureKinds_.find(operation); kind != failureKinds_.end())
        std::tie(failed.kind, failed.subject) = kind->second;
    return failed;
}

bool FakePlatform::record(const std::string& operation, std::vector<std::string> values) {
    // Signal moments are checked before the call is logged, so a signal arrives during this call
    // while the call still goes on to its result.
    for (SignalMoment& moment : signalMoments_) {
        const bool names = moment.argument.empty() ||
                           std::find(values.begin(), values.end(), moment.argument) != values.end();
        // The order of conditions matters: seen grows only while signals are caught and the
        // operation and argument match, so other calls never count toward n, and the signal fires
        // once, when seen equals n.
        if (catchingStopSignals && moment.operation == operation && names && ++moment.seen == moment.n)
            signalArrives(moment.signal);
    }
    calls_.push_back({operation, std::move(values)});
    // Counts each operation from 1, and every call is logged and counted even when it fails, so
    // failCall("x", 2) fails only the second call of x.
    const int n = ++callCounts_[operation];
    return failing_.count(operation) > 0 || failingCalls_.count({operation, n}) > 0;
}

std::vector<FakeCall> FakePlatform::callsOf(const std::string& operation) const {
    std::vector<FakeCall> matching;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
                 [&](const FakeCall& call) { return call.operation == operation; });
    return matching;
}

std::vector<std::string> FakePlatform::operations() const {
    std::vector<std::string> names;
    for (const FakeCall& call : calls_) names.push_back(call.operation);
    return names;
}

FakeWindow* FakePlatform::window(std::string_view layoutName) const {
    // Searches newest first, so the latest window made from a layout wins.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->layout().name == layoutName) return *it;
    return nullptr;
}

std::string FakePlatform::absolutePath(const std::string& path) const {
    // A POSIX path not starting with '/' is joined to currentFolder without normalising, so
    // "a/../b" stays as written.
    if (style_ == PathStyle::Posix) return path.starts_with('/') ? path : currentFolder + "/" + path;
    // A drive path needs a letter, a colon and a backslash. "C:a" does not qualify, so it falls to
    // the last case and is joined to currentFolder.
    const bool hasDrive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    if (hasDrive || path.starts_with(R"(\\)")) return asGetFullPathNameLeavesIt(path);
    // The current drive's root.
    if (path.starts_with('\\')) return asGetFullPathNameLeavesIt(currentFolder.substr(0, 2) + path);
    return asGetFullPathNameLeavesIt(currentFolder + "\\" + path);
}

bool FakePlatform::profileUnreadable(const std::string& file) const {
    const auto found = unreadableProfiles.find(file);
    if (found == unreadableProfiles.end()) return false;
    const auto& from = found->second.readableFrom;
    // Without readableFrom the file stays unreadable. With readableFrom at 500ms, two 300ms pauses
    // put the clock at 600ms and the file reads again.
    return !from || profileNow.time_since_epoch() < *from;
}

Platform::ProfileFile FakePlatform::readProfileFile(const std::string& file) {
    // The call is recorded, but its failure flag is not used here.
    record("readProfileFile", {file});
    // at() finds the entry, because profileUnreadable was true only for a listed file.
    if (profileUnreadable(file)) return {ProfileFile::State::Unreadable, {}, unreadableProfiles.at(file).reason};
    // A file absent from files gives the default ProfileFile.
    if (files.find(file) == files.end()) return {};
    return {ProfileFile::State::Read, profileText(file), {}};
}

void FakePlatform::pauseBeforeRereading(std::chrono::milliseconds pause) {
    record("pauseBeforeRereading", {std::to_string(pause.count())});
    profileNow += pause;
}

std::string FakePlatform::readProfileString(const std::string& file, const std::string& section,
                                            const std::string& key) {
    // The first entry matching both names case-blind gives the value. An unreadable or unknown
    // file reads as "".
    record("readProfileString", {file, section, key});
    if (profileUnreadable(file)) return {};
    const auto found = files.find(file);
    if (found == files.end()) return {};
    for (const ProfileKey& entry : found->second)
        if (sameName(entry.section, section) && sameName(entry.key, key)) return entry.value;
    return {};
}

Status FakePlatform::writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                                        const std::string& value) {
    // record runs first, so even a refused write is logged and counted. After that the write fails
    // when scripted, when the file is unreadable now, or when the value holds an unstorable text.
    if (record("writeProfileString", {file, section, key, value}) || profileUnreadable(file) ||
        !profileCanHold(file, value))
        return failure("writeProfileString");
    // operator[] makes the file on its first write, so readProfileFile finds it afterwards.
    std::vector<ProfileKey>& entries = files[file];
    for (ProfileKey& entry : entries) {
        if (sameName(entry.section, section) && sameName(entry.key, key)) {
            // An existing key keeps its place and its original spelling of section and key; only
            // the value changes.
            entry.value = value;
            return succeeded();
        }
    }
    entries.push_back({section, key, value});
    return succeeded();
}

bool FakePlatform::profileCanHold(const std::string& file, const std::string& value) {
    // UTF-8 files hold anything. Otherwise no listed text may appear anywhere inside the value.
    if (utf8ProfileFiles.count(file) > 0) return true;
    return std::none_of(unstorableTexts.begin(), unstorableTexts.end(),
                        [&](const std::string& text) { return value.find(text) != std::string::npos; });
}

std::string FakePlatform::profileText(const std::string& file) const {
    const auto found = files.find(file);
    if (found == files.end()) return {};
    std::vector<std::string> sections;
    // Sections are listed in the order first seen and merged case-blind under their first
    // spelling.
    for (const ProfileKey& entry : found->second)
        if (std::none_of(sections.begin(), sections.end(), [&](const std::string& s) { return sameName(s, entry.section); }))
            sections.push_back(entry.section);
    std::string text;
    for (const std::string& section : sections) {
        text += "[" + section + "]\n";
        // Each section lists its keys in stored order, so keys of one section that are split by
        // another section's keys still end up together.
        for (const ProfileKey& entry : found->second)
            if (sameName(entry.section, section)) text += entry.key + "=" + asStored(entry.value) + "\n";
    }
    return text;
}

std::vector<std::string> FakePlatform::argumentList() const {
    // argumentWords wins when given, and with both fields empty the empty list comes back.
    if (!argumentWords.empty() || arguments.empty()) return argumentWords;
    if (style_ == PathStyle::Windows) return splitCommandLineArguments(arguments);
    return {arguments};
}

Outcome<GhostscriptProgram> FakePlatform::findGhostscript() {
    if (record("findGhostscript", {})) return failure("findGhostscript");
    return ghostscript;
}

Status FakePlatform::shellOpen(WindowHandle owner, const std::string& target) {
    if (record("shellOpen", {handleText(owner), target})) return failure("shellOpen");
    return succeeded();
}

Outcome<int> FakePlatform::moveToRecycleBin(WindowHandle owner, const std::string& path) {
    if (record("moveToRecycleBin", {handleText(owner), path})) return failure("moveToRecycleBin");
    // A decline is checked only after a scripted failure, so fail wins over recycleDeclined.
    if (recycleDeclined) return Failure{"fake: the recycle bin's question was declined", FailureKind::Declined};
    return recycleResult;
}

Status FakePlatform::clearClipboard() {
    if (record("clearClipboard", {})) return failure("clearClipboard");
    // nullopt stands for an empty clipboard.
    clipboard.reset();
    return succeeded();
}

Status FakePlatform::setClipboardText(const std::string& text) {
    if (record("setClipboardText", {text})) return failure("setClipboardText");
    clipboard = text;
    return succeeded();
}

Status FakePlatform::messageBox(const std::string& caption, const std::string& text, WindowHandle owner) {
    if (record("messageBox", {caption, text, handleText(owner)})) return failure("messageBox");
    return succeeded();
}

// Reporting cannot fail, so the scripted result of record is dropped.
void FakePlatform::reportFailure(const std::string& reason) { record("reportFailure", {reason}); }

Outcome<std::optional<std::string>> FakePlatform::chooseFolder(WindowHandle owner, const std::string& title,
                                                               const std::string& startFolder) {
    if (record("chooseFolder", {handleText(owner), title, startFolder})) return failure("chooseFolder");
    // A signal raised by record during this call, or earlier, makes the chooser answer as
    // cancelled, even with FolderAnswer::Choose.
    if (stopSignal_ != 0) return std::optional<std::string>();  // closed by the signal
    // Cancel and NoFileSystemPath both answer with no folder.
    switch (folderAnswer) {
        case FolderAnswer::Choose:
            return std::optional<std::string>(chosenFolder);
        case FolderAnswer::Cancel:
        case FolderAnswer::NoFileSystemPath:
            break;
    }
    return std::optional<std::string>();
}

Outcome<std::unique_ptr<NativeWindow>> FakePlatform::createWindow(const WindowLayout& layout,
                                                                  WindowEventSink& events) {
    if (record("createWindow", {std::string(layout.name)})) return failure("createWindow");
    // Each window takes the next handle, counting up by one from 0x100. The caller owns the
    // window, and windows_ keeps only its address.
    auto window = std::make_unique<FakeWindow>(*this, layout, events, nextWindow_++);
    windows_.push_back(window.get());
    return std::unique_ptr<NativeWindow>(std::move(window));
}

int FakePlatform::runEventLoop() {
    // The loop returns 0 at once, since there are no events to wait for.
    record("runEventLoop", {});
    return 0;
}

void FakePlatform::catchStopSignals(bool catching) {
    // A run that begins catching them begins without one, as a process does.
    if (catching && !catchingStopSignals) {
        stopSignal_ = 0;
        ++stopSignalCatches;
    }
    catchingStopSignals = catching;
}

void FakePlatform::endProcess(int status) {
    // The call is recorded before the throw so that it shows in calls(). The throw unwinds to the
    // test in place of ending the process.
    record("endProcess", {std::to_string(status)});
    throw FakeProcessEnded{status};
}

}  // namespace orvane
