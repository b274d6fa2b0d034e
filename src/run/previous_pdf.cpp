#include "run/previous_pdf.h"

#include <cstdint>
#include <string_view>

#include "platform/fingerprint.h"
#include "platform/utf8.h"
#include "run/file_name_length.h"

namespace orvane {

namespace {

constexpr int kKeptNameAttempts = PreviousPdf::kNameAttempts;
constexpr std::string_view kKeptSuffix = ".orvane-kept";
constexpr std::string_view kRecordSuffix = ".orvane-from";
static_assert(kRecordSuffix.size() == kKeptSuffix.size(), "a record's name is as long as its copy's");
constexpr std::size_t digitsOf(int number) { return number < 10 ? 1 : 1 + digitsOf(number / 10); }
// Room for the file name itself between the leading dot and the suffix with the
// longest attempt's number ("-100"), so that every attempt for one PDF has one form.
constexpr std::size_t kWholeNameRoom = kNameLimit - 1 - kKeptSuffix.size() - 1 - digitsOf(kKeptNameAttempts);
// A shortened name gives up "~" and eight hexadecimal digits of that room.
constexpr std::size_t kShortenedNameRoom = kWholeNameRoom - 9;

// The longest beginning of the text, in whole characters, that takes at most `room`.
std::string_view leadingPart(std::string_view text, PathStyle style, std::size_t room) {
    std::size_t end = 0;
    std::size_t used = 0;
    while (end < text.size()) {
        std::size_t next = end + 1;
        while (next < text.size() && utf8::isContinuationByte(text[next])) ++next;
        used += nameUnitsOf(text.substr(end, next - end), style);
        if (used > room) break;
        end = next;
    }
    return text.substr(0, end);
}

// The same on every system, so a copy left by a killed run is found under the same
// name again.
std::string fingerprint(std::string_view text) { return fingerprint32(text); }

}  // namespace

PreviousPdf::PreviousPdf(FileSystem& files, Diagnostics& diagnostics, std::string pdf) : files_(files), diagnostics_(diagnostics), pdf_(std::move(pdf)) {}

std::string PreviousPdf::keptName(const std::string& pdf, PathStyle style, int attempt) {
    const std::size_t cut = pdf.rfind(separatorOf(style)) + 1;  // 0 when there is no folder part
    const std::string_view fileName = std::string_view(pdf).substr(cut);
    std::string name(pdf, 0, cut);
    name += '.';
    if (nameUnitsOf(fileName, style) <= kWholeNameRoom) {
        name += fileName;
    } else {
        name += leadingPart(fileName, style, kShortenedNameRoom);
        name += '~';
        name += fingerprint(fileName);
    }
    name += kKeptSuffix;
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name;
}

std::string PreviousPdf::recordName(const std::string& keptCopy) {
    std::string name = keptCopy;
    const std::size_t suffix = name.rfind(kKeptSuffix);
    if (suffix != std::string::npos) name.replace(suffix, kKeptSuffix.size(), kRecordSuffix);
    return name;
}

bool PreviousPdf::keep() {
    if (files_.pathKind(pdf_) != PathKind::File) return true;
    const std::optional<FileFacts> facts = files_.fileFacts(pdf_);
    if (!facts) {
        diagnostics_.reportFailure("cannot look at " + pdf_);
        return false;
    }
    permissions_ = facts->permissions;
    attributes_ = facts->attributes;
    const std::optional<std::string> beside = freeKeptName(pdf_);
    if (!beside) return false;
    // A free name that can be written is a folder that takes a new file.
    const bool folderTakesACopy = files_.canWriteFile(*beside);
    // After a rename a link, or another name of the file, would go on naming the old
    // PDF while the path got a new plain file.
    const bool plainFile = !facts->isLink && facts->linkCount == 1;
    // A shared sticky folder (like /tmp) takes new files from anyone but lets only a
    // file's owner rename it: another user's PDF there that we may write stays theirs.
    if (plainFile && folderTakesACopy && files_.canMoveFile(pdf_)) return moveAside(*beside);
    if (folderTakesACopy) return copyAside(*beside);
    const std::optional<std::string> elsewhere = keptNameInTemporaryFolder();
    return elsewhere && copyAside(*elsewhere) && recordWhence();
}

std::optional<std::string> PreviousPdf::freeKeptName(const std::string& pdf, bool withRecord) {
    const PathStyle style = files_.pathStyle();
    for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
        std::string candidate = keptName(pdf, style, attempt);
        // A copy left by an interrupted run is somebody's PDF too: never replaced.
        if (files_.pathKind(candidate) != PathKind::Missing) continue;
        if (!withRecord || files_.pathKind(recordName(candidate)) == PathKind::Missing) return candidate;
    }
    diagnostics_.reportFailure("no free name to keep " + pdf_ + " under");
    return std::nullopt;
}

std::optional<std::string> PreviousPdf::keptNameInTemporaryFolder() {
    const Outcome<std::string> folder = files_.temporaryFolder();
    if (!folder) {
        diagnostics_.reportFailure(folder.failure().reason);
        return std::nullopt;
    }
    const char separator = separatorOf(files_.pathStyle());
    std::string copy = *folder;
    if (!copy.ends_with(separator)) copy += separator;  // a drive's root has its own
    return freeKeptName(copy + pdf_.substr(pdf_.rfind(separator) + 1), true);
}

bool PreviousPdf::recordWhence() {
    const std::string record = recordName(kept_);
    const Status written = files_.writeNewFile(record, pdf_);
    if (written) {
        record_ = record;
        return true;
    }
    diagnostics_.reportFailure(written.failure().reason);
    // A copy nobody could trace back is not left in the user's cache.
    const Status deleted = files_.deleteFile(kept_);
    if (!deleted) diagnostics_.reportFailure(deleted.failure().reason);
    kept_.clear();
    how_ = Kept::Nothing;
    return false;
}

void PreviousPdf::removeRecord() {
    if (record_.empty()) return;
    const Status deleted = files_.deleteFile(record_);
    if (!deleted) diagnostics_.reportFailure(deleted.failure().reason);
    record_.clear();
}

bool PreviousPdf::moveAside(const std::string& kept) {
    const Status moved = files_.moveFile(pdf_, kept);
    if (!moved) {
        diagnostics_.reportFailure(moved.failure().reason);
        return false;
    }
    kept_ = kept;
    how_ = Kept::Moved;
    hideKept();
    return true;
}

void PreviousPdf::hideKept() {
    const Status hidden = files_.setHidden(kept_, true);
    if (!hidden) diagnostics_.reportFailure(hidden.failure().reason);
}

bool PreviousPdf::copyAside(const std::string& kept) {
    const Status copied = files_.copyFile(pdf_, kept);
    if (!copied) {
        diagnostics_.reportFailure(copied.failure().reason);
        // The name was free a moment ago: what stands there now is the unfinished copy.
        if (files_.pathKind(kept) != PathKind::Missing) (void)files_.deleteFile(kept);
        return false;
    }
    kept_ = kept;
    how_ = Kept::Copied;
    hideKept();
    return true;
}

void PreviousPdf::discard() {
    if (how_ == Kept::Moved) {
        // Ghostscript made the new PDF with the bits of a new file.
        const Status set = files_.setPermissions(pdf_, permissions_);
        if (!set) diagnostics_.reportFailure(set.failure().reason);
    }
    if (!kept_.empty()) {
        const Status deleted = files_.deleteFile(kept_);
        if (!deleted) diagnostics_.reportFailure(deleted.failure().reason);
        else removeRecord();
    }
    kept_.clear();
    how_ = Kept::Nothing;
}

void PreviousPdf::restore() {
    switch (how_) {
        case Kept::Nothing:
            removeWhatGhostscriptMade();
            break;
        case Kept::Moved: {
            // One rename replaces the partial PDF: at no moment is neither there. The
            // PDF takes back its own attributes, not the hidden one of the copy.
            const Status moved = files_.moveFile(kept_, pdf_);
            const Status attributed = moved ? files_.setAttributes(pdf_, attributes_) : moved;
            if (!attributed) diagnostics_.reportFailure(attributed.failure().reason);
            break;
        }
        case Kept::Copied:
            copyBack();
            break;
    }
    kept_.clear();
    how_ = Kept::Nothing;
}

void PreviousPdf::removeWhatGhostscriptMade() {
    if (files_.pathKind(pdf_) != PathKind::File) return;
    // Through a link that led nowhere Ghostscript made the file at the link's target:
    // that file goes, the link stays as it was.
    const std::optional<FileFacts> facts = files_.fileFacts(pdf_);
    const std::optional<std::string> made = facts && facts->isLink ? files_.finalPath(pdf_) : pdf_;
    if (!made) return;
    const Status deleted = files_.deleteFile(*made);
    if (!deleted) diagnostics_.reportFailure(deleted.failure().reason);
}

void PreviousPdf::copyBack() {
    const Status copied = files_.copyFile(kept_, pdf_);
    if (!copied) {
        // The copy is now the only previous PDF: it stays, and the reason says where.
        diagnostics_.reportFailure(copied.failure().reason + "; the previous PDF stays in " + kept_);
        return;
    }
    const Status deleted = files_.deleteFile(kept_);
    if (!deleted) diagnostics_.reportFailure(deleted.failure().reason);
    else removeRecord();
}

}  // namespace orvane
