#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>

#include "filename/command_line_words.h"

namespace orvane {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string handleText(std::uintptr_t handle) { return std::to_string(handle); }

// How a complete PDF ends.
constexpr const char* kPdfEnd = "\n%%EOF\n";

}  // namespace

FakePlatform::FakePlatform(PathStyle style) : style_(style) {
    if (style == PathStyle::Windows) {
        executable = R"(C:\Program Files\Orvane\orvane.exe)";
        currentFolder = R"(C:\Users\user)";
        ghostscript = {R"(C:\gs\bin\gswin32c.exe)", "gswin32c.exe"};
    } else {
        executable = "/opt/orvane/orvane";
        currentFolder = "/home/user";
        ghostscript = {"", "gs"};
    }
}

FakePlatform::~FakePlatform() = default;

std::string FakePlatform::settingsFilePath() const {
    if (!settingsFile.empty()) return settingsFile;
    const char separator = pathStyle() == PathStyle::Windows ? '\\' : '/';
    return executable.substr(0, executable.rfind(separator) + 1) + "Setting.ini";
}

std::string FakePlatform::defaultFixedFolder() const {
    return fixedFolder.empty() ? Platform::defaultFixedFolder() : fixedFolder;
}

bool FakePlatform::record(const std::string& operation, std::vector<std::string> values) {
    calls_.push_back({operation, std::move(values)});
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
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if ((*it)->layout().name == layoutName) return *it;
    return nullptr;
}

std::string FakePlatform::absolutePath(const std::string& path) const {
    if (style_ == PathStyle::Posix) return path.starts_with('/') ? path : currentFolder + "/" + path;
    const bool hasDrive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
    if (hasDrive || path.starts_with(R"(\\)")) return path;
    if (path.starts_with('\\')) return currentFolder.substr(0, 2) + path;  // the current drive's root
    return currentFolder + "\\" + path;
}

std::string FakePlatform::readProfileString(const std::string& file, const std::string& section,
                                            const std::string& key) {
    record("readProfileString", {file, section, key});
    const auto found = files.find(file);
    if (found == files.end()) return {};
    for (const ProfileKey& entry : found->second)
        if (sameName(entry.section, section) && sameName(entry.key, key)) return entry.value;
    return {};
}

Status FakePlatform::writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                                        const std::string& value) {
    if (record("writeProfileString", {file, section, key, value}) || !profileCanHold(value))
        return failure("writeProfileString");
    std::vector<ProfileKey>& entries = files[file];
    for (ProfileKey& entry : entries) {
        if (sameName(entry.section, section) && sameName(entry.key, key)) {
            entry.value = value;
            return succeeded();
        }
    }
    entries.push_back({section, key, value});
    return succeeded();
}

bool FakePlatform::profileCanHold(const std::string& value) const {
    return std::none_of(unstorableTexts.begin(), unstorableTexts.end(),
                        [&](const std::string& text) { return value.find(text) != std::string::npos; });
}

std::string FakePlatform::profileText(const std::string& file) const {
    const auto found = files.find(file);
    if (found == files.end()) return {};
    std::vector<std::string> sections;
    for (const ProfileKey& entry : found->second)
        if (std::none_of(sections.begin(), sections.end(), [&](const std::string& s) { return sameName(s, entry.section); }))
            sections.push_back(entry.section);
    std::string text;
    for (const std::string& section : sections) {
        text += "[" + section + "]\n";
        for (const ProfileKey& entry : found->second)
            if (sameName(entry.section, section)) text += entry.key + "=" + entry.value + "\n";
    }
    return text;
}

std::vector<std::string> FakePlatform::argumentList() const {
    if (!argumentWords.empty() || arguments.empty()) return argumentWords;
    if (style_ == PathStyle::Windows) return splitCommandLineArguments(arguments);
    return {arguments};
}

std::string FakePlatform::diskName(const std::string& path) const {
    std::string name = path;
    while (name.size() > 1 && name.back() == separator()) name.pop_back();
    if (name.size() == 2 && name[1] == ':') name += separator();
    return name;
}

std::string FakePlatform::folderOfFile(const std::string& path) const {
    const std::size_t last = path.rfind(separator());
    return last == std::string::npos ? std::string() : diskName(path.substr(0, last + 1));
}

void FakePlatform::addFolder(const std::string& path) {
    for (std::size_t at = path.find(separator(), 1); at != std::string::npos; at = path.find(separator(), at + 1))
        if (const std::string above = diskName(path.substr(0, at)); !above.empty()) diskFolders.insert(above);
    diskFolders.insert(diskName(path));
}

void FakePlatform::addFile(const std::string& path, const std::string& bytes) {
    if (const std::string folder = folderOfFile(path); !folder.empty()) addFolder(folder);
    diskFiles[path] = bytes;
}

std::string FakePlatform::resolved(const std::string& path) const {
    std::string name = diskName(path);
    // A link to a link is followed too; a loop of them stops after a few rounds.
    for (int round = 0; round < 8; ++round) {
        bool followed = false;
        for (const auto& [link, target] : diskLinks) {
            const std::string from = diskName(link);
            if (name == from || (name.starts_with(from) && name[from.size()] == separator())) {
                name = diskName(target) + name.substr(from.size());
                followed = true;
                break;
            }
        }
        if (!followed) break;
    }
    return name;
}

PathKind FakePlatform::pathKind(const std::string& path) {
    record("pathKind", {path});
    if (!diskLinks.empty() && resolved(path) != diskName(path)) return pathKind(resolved(path));
    if (diskFiles.count(path) > 0) return PathKind::File;
    if (diskFolders.count(diskName(path)) > 0) return PathKind::Folder;
    return PathKind::Missing;
}

bool FakePlatform::canWriteFile(const std::string& path) {
    if (record("canWriteFile", {path})) return false;
    if (lockedFiles.count(path) > 0 || diskFolders.count(diskName(path)) > 0) return false;
    const std::string folder = folderOfFile(path);
    return diskFolders.count(folder) > 0 && readOnlyFolders.count(folder) == 0;
}

Status FakePlatform::moveFile(const std::string& from, const std::string& to) {
    if (record("moveFile", {from, to})) return failure("moveFile");
    const auto found = diskFiles.find(from);
    if (found == diskFiles.end() || lockedFiles.count(from) > 0 || lockedFiles.count(to) > 0)
        return Failure{"fake: cannot move " + from};
    std::string bytes = std::move(found->second);
    diskFiles.erase(found);
    diskFiles[to] = std::move(bytes);
    return succeeded();
}

Status FakePlatform::deleteFile(const std::string& path) {
    if (record("deleteFile", {path})) return failure("deleteFile");
    if (lockedFiles.count(path) > 0 || diskFiles.erase(path) == 0) return Failure{"fake: cannot delete " + path};
    return succeeded();
}

std::optional<FileFacts> FakePlatform::fileFacts(const std::string& path) {
    if (record("fileFacts", {path})) return std::nullopt;
    const std::string target = resolved(path);
    if (diskFiles.count(target) == 0 && diskFolders.count(target) == 0) return std::nullopt;
    const auto [entry, added] = fileIndexes_.try_emplace(target, fileIndexes_.size() + 1);
    unsigned names = 0;
    for (const auto& [link, linked] : diskLinks) names += resolved(linked) == target ? 1 : 0;
    return FileFacts{.identity = {1, entry->second},
                     .isLink = std::any_of(diskLinks.begin(), diskLinks.end(),
                                           [&](const auto& link) { return diskName(link.first) == diskName(path); }),
                     .linkCount = 1 + names,
                     .permissions = 0644};
}

std::string FakePlatform::pathKey(const std::string& path) const {
    if (style_ == PathStyle::Posix) return path;
    std::string key = path;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

Outcome<FileEnds> FakePlatform::readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) {
    if (record("readFileEnds", {path})) return failure("readFileEnds");
    const auto found = diskFiles.find(resolved(path));
    if (found == diskFiles.end()) return Failure{"fake: cannot read " + path};
    const std::string& bytes = found->second;
    return FileEnds{bytes.substr(0, headBytes), bytes.substr(bytes.size() - std::min(bytes.size(), tailBytes))};
}

void FakePlatform::playGhostscript(const ProgramCall& call, const ProgramExit& exit) {
    const std::string option = "-sOutputFile=";
    std::string output;
    for (const std::string& word : call.argv)
        if (word.starts_with(option)) output = word.substr(option.size());
    // "%%" in the option is the percent sign itself.
    for (std::size_t at = output.find("%%"); at != std::string::npos; at = output.find("%%", at + 1)) output.erase(at, 1);
    if (output.empty() || diskFolders.count(folderOfFile(output)) == 0 || lockedFiles.count(output) > 0) return;
    const auto input = diskFiles.find(call.argv.back());
    const bool complete = exit.succeeded() && input != diskFiles.end() && !programFillsDisk;
    diskFiles[output] = complete ? "PDF of " + input->second + kPdfEnd : std::string("partial");
}

Outcome<GhostscriptProgram> FakePlatform::findGhostscript() {
    if (record("findGhostscript", {})) return failure("findGhostscript");
    return ghostscript;
}

Outcome<ProgramExit> FakePlatform::runProgram(const ProgramCall& call) {
    std::vector<std::string> values{call.commandLine};
    values.insert(values.end(), call.argv.begin(), call.argv.end());
    programsStarted.push_back(call.program);
    programCalls.push_back(call);
    if (record("runProgram", std::move(values))) return failure("runProgram");
    const std::size_t run = callsOf("runProgram").size() - 1;
    const ProgramExit exit = run < programExits.size() ? programExits[run] : programExit;
    if (programWritesOutput) playGhostscript(call, exit);
    return exit;
}

Status FakePlatform::shellOpen(WindowHandle owner, const std::string& target) {
    if (record("shellOpen", {handleText(owner), target})) return failure("shellOpen");
    return succeeded();
}

Outcome<int> FakePlatform::moveToRecycleBin(WindowHandle owner, const std::string& path) {
    if (record("moveToRecycleBin", {handleText(owner), path})) return failure("moveToRecycleBin");
    return recycleResult;
}

Status FakePlatform::clearClipboard() {
    if (record("clearClipboard", {})) return failure("clearClipboard");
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

void FakePlatform::reportFailure(const std::string& reason) { record("reportFailure", {reason}); }

Outcome<ItemList> FakePlatform::browseForFolder(const BrowseInfo& info) {
    if (record("browseForFolder", {handleText(info.owner), info.title, std::to_string(info.flags)}))
        return failure("browseForFolder");
    // The dialog exists now: the callback gets to select the start folder.
    const WindowHandle dialog = nextWindow_++;
    if (info.callback) info.callback(dialog, kBffmInitialized, 0, info.callbackData);
    switch (folderAnswer) {
        case FolderAnswer::Cancel:
            return ItemList{0};
        case FolderAnswer::Choose:
            itemLists_[nextItemList_] = chosenFolder;
            return nextItemList_++;
        case FolderAnswer::NoFileSystemPath:
            itemLists_[nextItemList_] = std::nullopt;
            return nextItemList_++;
    }
    return ItemList{0};
}

std::optional<std::string> FakePlatform::pathFromItemList(ItemList items) {
    record("pathFromItemList", {handleText(items)});
    const auto found = itemLists_.find(items);
    return found == itemLists_.end() ? std::nullopt : found->second;
}

void FakePlatform::freeItemList(ItemList items) {
    record("freeItemList", {handleText(items)});
    itemLists_.erase(items);
}

std::intptr_t FakePlatform::sendMessage(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                        const std::string& text) {
    record("sendMessage", {handleText(window), std::to_string(message), std::to_string(wParam), text});
    return 0;
}

Outcome<std::unique_ptr<NativeWindow>> FakePlatform::createWindow(const WindowLayout& layout,
                                                                  WindowEventSink& events) {
    if (record("createWindow", {std::string(layout.name)})) return failure("createWindow");
    auto window = std::make_unique<FakeWindow>(*this, layout, events, nextWindow_++);
    windows_.push_back(window.get());
    return std::unique_ptr<NativeWindow>(std::move(window));
}

int FakePlatform::runEventLoop() {
    record("runEventLoop", {});
    return 0;
}

void FakePlatform::endProcess(int status) {
    record("endProcess", {std::to_string(status)});
    throw FakeProcessEnded{status};
}

}  // namespace orvane
