// The fake platform's disk: files with their bytes and bits, folders, links, and
// Ghostscript playing on them; what the run's file operations see and change.
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

// How a complete PDF ends.
constexpr const char* kPdfEnd = "\n%%EOF\n";

// The longest name a folder takes, as both systems count: 255 bytes on POSIX, 255
// UTF-16 units on Windows.
bool nameFits(std::string_view name, PathStyle style) {
    // On Windows a lead byte adds one unit and a four-byte lead (0xF0 and up) adds two, since it
    // needs a surrogate pair; continuation bytes add none. So é counts 1 there and 2 on POSIX.
    std::size_t units = 0;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (style == PathStyle::Posix) ++units;
        else if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units <= 255;
}

}  // namespace

// Trailing separators go, but a lone separator stays and a bare drive gets its separator back:
// /tmp/ becomes /tmp, and C: with or without separators becomes C: plus one separator. Folders and
// links are compared in this form.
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
    // diskFiles is keyed by the path exactly as given, while folders are keyed in diskName form.
    diskFiles[path] = bytes;
}

std::string FakePlatform::resolved(const std::string& path) const {
    std::string name = diskName(path);
    // A link to a link is followed too; a loop of them stops after a few rounds.
    for (int round = 0; round < 8; ++round) {
        bool followed = false;
        for (const auto& [link, target] : diskLinks) {
            const std::string from = diskName(link);
            // A link covers its own name and anything below it at a separator boundary: a link /l
            // to /real maps /l/f.pdf to /real/f.pdf but leaves /lx alone. Each round takes the
            // first matching link in map order.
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
    // Through a link, the answer is that of the resolved name; files are then matched by the exact
    // string and folders by their diskName form.
    if (!diskLinks.empty() && resolved(path) != diskName(path)) return pathKind(resolved(path));
    if (diskFiles.count(path) > 0) return PathKind::File;
    if (diskFolders.count(diskName(path)) > 0) return PathKind::Folder;
    return PathKind::Missing;
}

bool FakePlatform::isLinkName(const std::string& path) const {
    return std::any_of(diskLinks.begin(), diskLinks.end(),
                       [&](const auto& link) { return diskName(link.first) == diskName(path); });
}

unsigned FakePlatform::permissionsOf(const std::string& file) const {
    const auto found = diskPermissions.find(file);
    // Files without recorded bits read as 0644; writeNewFile records 0600 instead.
    return found == diskPermissions.end() ? 0644 : found->second;
}

unsigned FakePlatform::attributesOf(const std::string& file) const {
    const auto found = diskAttributes.find(file);
    return found == diskAttributes.end() ? 0 : found->second;
}

bool FakePlatform::canMakeName(const std::string& path) const {
    const std::string folder = folderOfFile(path);
    // Only the last component is measured; with no separator, rfind's npos plus one wraps to 0 and
    // the whole path is measured.
    return diskFolders.count(folder) > 0 && readOnlyFolders.count(folder) == 0 &&
           nameFits(std::string_view(path).substr(path.rfind(separator()) + 1), style_);
}

bool FakePlatform::canWriteFile(const std::string& path) {
    if (record("canWriteFile", {path})) return false;
    const std::string target = resolved(path);
    // A lock on either the given name or the link's target refuses the write, and so does a target
    // that is a folder.
    if (lockedFiles.count(path) > 0 || lockedFiles.count(target) > 0 || diskFolders.count(target) > 0) return false;
    // An existing file is written into: its folder has no say.
    if (diskFiles.count(target) > 0) return true;
    // A new file depends on the folder of the given name, not on the folder of a link's target.
    const std::string folder = folderOfFile(path);
    return diskFolders.count(folder) > 0 && readOnlyFolders.count(folder) == 0;
}

bool FakePlatform::heldBySticky(const std::string& path) const {
    // A file owned by another in a sticky folder can be neither renamed nor deleted; heldBySticky
    // guards both operations.
    return othersFiles.count(path) > 0 && stickyFolders.count(folderOfFile(path)) > 0;
}

bool FakePlatform::canMoveFile(const std::string& path) {
    if (record("canMoveFile", {path})) return false;
    return lockedFiles.count(path) == 0 && !heldBySticky(path) && canMakeName(path);
}

Status FakePlatform::moveFile(const std::string& from, const std::string& to) {
    if (record("moveFile", {from, to})) return failure("moveFile");
    if (heldBySticky(from) || heldBySticky(to)) return Failure{"fake: cannot rename " + from + ": not permitted"};
    if (lockedFiles.count(from) > 0 || lockedFiles.count(to) > 0 || !canMakeName(to) ||
        readOnlyFolders.count(folderOfFile(from)) > 0)
        return Failure{"fake: cannot move " + from};
    // A link is renamed itself, as rename(2) does: its target stays where it is.
    for (auto link = diskLinks.begin(); link != diskLinks.end(); ++link) {
        if (diskName(link->first) != diskName(from)) continue;
        std::string target = link->second;
        diskLinks.erase(link);
        // A file already named to is replaced by the renamed link.
        diskFiles.erase(to);
        diskLinks[to] = std::move(target);
        return succeeded();
    }
    const auto found = diskFiles.find(from);
    if (found == diskFiles.end()) return Failure{"fake: cannot move " + from};
    std::string bytes = std::move(found->second);
    diskFiles.erase(found);
    // A link named to is replaced by the moved file; otherwise resolved would still follow the
    // link instead of finding the file.
    std::erase_if(diskLinks, [&](const auto& link) { return diskName(link.first) == diskName(to); });
    diskFiles[to] = std::move(bytes);
    // Permissions and attributes follow the file; the destination's old bits are dropped first, so
    // none linger when the source had none.
    for (std::map<std::string, unsigned>* kept : {&diskPermissions, &diskAttributes}) {
        kept->erase(to);
        if (const auto bits = kept->find(from); bits != kept->end()) {
            (*kept)[to] = bits->second;
            kept->erase(from);
        }
    }
    // Its owner goes with it too.
    othersFiles.erase(to);
    if (othersFiles.erase(from) > 0) othersFiles.insert(to);
    return succeeded();
}

Status FakePlatform::deleteFile(const std::string& path) {
    if (record("deleteFile", {path})) return failure("deleteFile");
    if (lockedFiles.count(path) > 0 || readOnlyFolders.count(folderOfFile(path)) > 0 || heldBySticky(path))
        return Failure{"fake: cannot delete " + path};
    // A link goes itself; what it leads to stays.
    if (std::erase_if(diskLinks, [&](const auto& link) { return diskName(link.first) == diskName(path); }) > 0)
        return succeeded();
    // Plain files go by exact name, without following links.
    if (diskFiles.erase(path) == 0) return Failure{"fake: cannot delete " + path};
    diskPermissions.erase(path);
    diskAttributes.erase(path);
    othersFiles.erase(path);
    return succeeded();
}

Status FakePlatform::copyFile(const std::string& from, const std::string& to) {
    if (record("copyFile", {from, to})) return failure("copyFile");
    // The source is read through links, while a lock is only checked on the name as given.
    const auto source = diskFiles.find(resolved(from));
    if (source == diskFiles.end() || lockedFiles.count(from) > 0) return Failure{"fake: cannot read " + from};
    const std::string target = resolved(to);
    if (lockedFiles.count(to) > 0 || lockedFiles.count(target) > 0) return Failure{"fake: cannot write " + to};
    // Written into, the file stays what it was, with its bits.
    if (diskFiles.count(target) > 0) {
        diskFiles[target] = source->second;
        return succeeded();
    }
    // A link whose target is no file refuses the copy, and so does a folder that cannot take the
    // name.
    if (isLinkName(to) || !canMakeName(to)) return Failure{"fake: cannot make " + to};
    // source->first is the resolved key, so a copy through a link gets the target's permission
    // bits; attributes are not copied.
    const unsigned bits = permissionsOf(source->first);
    diskFiles[to] = source->second;
    diskPermissions[to] = bits;
    return succeeded();
}

Status FakePlatform::writeNewFile(const std::string& path, const std::string& bytes) {
    if (record("writeNewFile", {path, bytes})) return failure("writeNewFile");
    // Only a name that neither holds a file nor is a link may be made, and the new file starts at
    // 0600.
    if (diskFiles.count(path) > 0 || isLinkName(path) || !canMakeName(path)) return Failure{"fake: cannot make " + path};
    diskFiles[path] = bytes;
    diskPermissions[path] = 0600;
    return succeeded();
}

Status FakePlatform::setPermissions(const std::string& path, unsigned permissions) {
    if (record("setPermissions", {path, std::to_string(permissions)})) return failure("setPermissions");
    const std::string target = resolved(path);
    if (diskFiles.count(target) == 0) return Failure{"fake: no file " + path};
    diskPermissions[target] = permissions;
    return succeeded();
}

Status FakePlatform::setHidden(const std::string& path, bool hidden) {
    if (record("setHidden", {path, hidden ? "hidden" : "shown"})) return failure("setHidden");
    const std::string target = resolved(path);
    if (diskFiles.count(target) == 0) return Failure{"fake: no file " + path};
    const unsigned attributes = attributesOf(target);
    // Only the hidden bit changes; the other attribute bits are kept.
    diskAttributes[target] = hidden ? attributes | kHiddenAttribute : attributes & ~kHiddenAttribute;
    return succeeded();
}

Status FakePlatform::setAttributes(const std::string& path, unsigned attributes) {
    if (record("setAttributes", {path, std::to_string(attributes)})) return failure("setAttributes");
    const std::string target = resolved(path);
    if (diskFiles.count(target) == 0) return Failure{"fake: no file " + path};
    diskAttributes[target] = attributes;
    return succeeded();
}

std::optional<std::string> FakePlatform::finalPath(const std::string& path) {
    if (record("finalPath", {path})) return std::nullopt;
    const std::string target = resolved(path);
    // Answers only for a name whose resolved form is a file or a folder.
    if (diskFiles.count(target) == 0 && diskFolders.count(target) == 0) return std::nullopt;
    return target;
}

Outcome<std::string> FakePlatform::temporaryFolder() {
    if (record("temporaryFolder", {})) return failure("temporaryFolder");
    // Each call creates the folder and its ancestors, while existingTemporaryFolder only reports
    // whether it is there.
    addFolder(temporaryFolderPath);
    return temporaryFolderPath;
}

std::optional<std::string> FakePlatform::existingTemporaryFolder() {
    if (record("existingTemporaryFolder", {})) return std::nullopt;
    if (diskFolders.count(temporaryFolderPath) == 0) return std::nullopt;
    return temporaryFolderPath;
}

std::optional<FileFacts> FakePlatform::fileFacts(const std::string& path) {
    if (record("fileFacts", {path})) return std::nullopt;
    const std::string target = resolved(path);
    if (diskFiles.count(target) == 0 && diskFolders.count(target) == 0) return std::nullopt;
    // A target gets the next index the first time it is seen (1 for the first) and keeps it, so
    // every name that resolves to it shares one identity.
    const auto [entry, added] = fileIndexes_.try_emplace(target, fileIndexes_.size() + 1);
    unsigned names = 0;
    // The link count is one for the file plus one for each link leading to it; isLink asks whether
    // the given name itself is a link.
    for (const auto& [link, linked] : diskLinks) names += resolved(linked) == target ? 1 : 0;
    return FileFacts{.identity = {1, entry->second},
                     .isLink = std::any_of(diskLinks.begin(), diskLinks.end(),
                                           [&](const auto& link) { return diskName(link.first) == diskName(path); }),
                     .linkCount = 1 + names,
                     .permissions = permissionsOf(target),
                     .attributes = attributesOf(target)};
}

std::string FakePlatform::pathKey(const std::string& path) const {
    if (style_ == PathStyle::Posix) return path;
    std::string key = path;
    // Windows-style keys pass each byte through std::toupper, so single-byte letters compare
    // without regard to case.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

Outcome<FileEnds> FakePlatform::readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) {
    if (record("readFileEnds", {path})) return failure("readFileEnds");
    const auto found = diskFiles.find(resolved(path));
    if (found == diskFiles.end()) return Failure{"fake: cannot read " + path};
    const std::string& bytes = found->second;
    // A tail longer than the file gives the whole file, and head and tail may overlap: for 10
    // bytes with tail 20, the tail is all 10.
    return FileEnds{bytes.substr(0, headBytes), bytes.substr(bytes.size() - std::min(bytes.size(), tailBytes))};
}

Outcome<std::string> FakePlatform::readFilePart(const std::string& path, std::uint64_t offset, std::size_t bytes) {
    if (record("readFilePart", {path, std::to_string(offset), std::to_string(bytes)})) return failure("readFilePart");
    const auto found = diskFiles.find(resolved(path));
    if (found == diskFiles.end()) return Failure{"fake: cannot read " + path};
    const std::string& content = found->second;
    // An offset at or past the end gives empty text, and substr shortens a count that runs past
    // the end.
    return offset < content.size() ? content.substr(static_cast<std::size_t>(offset), bytes) : std::string();
}

namespace {

// Runs its release function once, on destruction; copying is deleted, so no second copy could run
// it again.
class FakePdfLock final : public FileSystem::PdfLock {
public:
    explicit FakePdfLock(std::function<void()> release) : release_(std::move(release)) {}
    ~FakePdfLock() override { release_(); }
    FakePdfLock(const FakePdfLock&) = delete;
    FakePdfLock& operator=(const FakePdfLock&) = delete;

private:
    std::function<void()> release_;
};

}  // namespace

Outcome<std::unique_ptr<FileSystem::PdfLock>> FakePlatform::lockPdf(const std::string& pdf) {
    if (record("lockPdf", {pdf})) return failure("lockPdf");
    // operator[] starts an unseen pdf at 0. A positive count makes that many coming attempts find
    // the lock taken, each attempt using one up. A taken lock answers with an empty pointer, not a
    // failure.
    if (int& taken = pdfLockTakenFor[pdf]; taken > 0 || heldPdfLocks.contains(pdf)) {
        if (taken > 0) --taken;
        return std::unique_ptr<PdfLock>{};
    }
    heldPdfLocks.insert(pdf);
    // The release both frees the name and records the release.
    return std::unique_ptr<PdfLock>(std::make_unique<FakePdfLock>([this, pdf] {
        heldPdfLocks.erase(pdf);
        (void)record("releasePdfLock", {pdf});
    }));
}

void FakePlatform::playGhostscript(const ProgramCall& call, const ProgramExit& exit) {
    const std::string option = "-sOutputFile=";
    std::string output;
    // If several words start with -sOutputFile=, the last one wins.
    for (const std::string& word : call.argv)
        if (word.starts_with(option)) output = word.substr(option.size());
    // "%%" in the option is the percent sign itself.
    for (std::size_t at = output.find("%%"); at != std::string::npos; at = output.find("%%", at + 1)) output.erase(at, 1);
    // Without an output option, nothing is written.
    if (output.empty()) return;
    // Written through a link as the real one does: its target gets the bytes.
    output = resolved(output);
    // A missing folder or a locked output leaves the disk unchanged.
    if (diskFolders.count(folderOfFile(output)) == 0 || lockedFiles.count(output) > 0) return;
    // Each file after a "-f" is read, through a link too: one for a file alone, every
    // file of a merge in turn.
    std::string read;
    int inputs = 0;
    bool allThere = true;
    // The bound i + 1 means a trailing -f with no file after it counts nothing.
    for (std::size_t i = 0; i + 1 < call.argv.size(); ++i) {
        if (call.argv[i] != "-f") continue;
        ++inputs;
        const auto input = diskFiles.find(resolved(call.argv[i + 1]));
        if (input == diskFiles.end()) allThere = false;
        else read += input->second;
    }
    // A complete file needs a successful exit, at least one input, every input found and no full
    // disk; anything else leaves partial in the output. For example, two -f inputs holding A and B
    // produce PDF of AB followed by the end marker.
    const bool complete = exit.succeeded() && inputs > 0 && allThere && !programFillsDisk;
    diskFiles[output] = complete ? "PDF of " + read + kPdfEnd : std::string("partial");
}

}  // namespace orvane
