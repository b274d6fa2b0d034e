#include "run/left_copies.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "run/previous_pdf.h"

namespace orvane {

namespace {

// A PDF ends with its end-of-file marker, followed at most by a line break or a few
// bytes of padding; the last kilobyte holds it in every PDF Ghostscript writes.
constexpr std::size_t kPdfTailBytes = 1024;
// Kept names are taken from the first free one up, so the copies a run left sit
// together; the names are looked at until two in a row are free (a gap of one is a
// copy put back or deleted since). Each look is a system call for every file of a
// drop, on what may be a network folder: the hundred names are not all tried.
constexpr int kFreeNamesThatEndTheSearch = 2;
// A record holds one path; anything longer is no record of ours.
constexpr std::size_t kRecordBytes = 64 * 1024;

bool readsAsWhole(FileSystem& files, const std::string& path) {
    const Outcome<bool> whole = pdfIsWhole(files, path);
    return whole && *whole;
}

// The copies kept under the names made from `base` (the PDF's own path, or its name
// in the temporary folder), the latest (highest number) first.
std::vector<std::string> copiesOf(FileSystem& files, const std::string& base) {
    std::vector<std::string> copies;
    int freeInARow = 0;
    for (int attempt = 1; attempt <= PreviousPdf::kNameAttempts && freeInARow < kFreeNamesThatEndTheSearch; ++attempt) {
        std::string name = PreviousPdf::keptName(base, files.pathStyle(), attempt);
        const PathKind kind = files.pathKind(name);
        freeInARow = kind == PathKind::Missing ? freeInARow + 1 : 0;
        if (kind == PathKind::File) copies.push_back(std::move(name));
    }
    std::reverse(copies.begin(), copies.end());
    return copies;
}

bool reportedIfFailed(Diagnostics& diagnostics, const Status& status) {
    if (!status) diagnostics.reportFailure(status.failure().reason);
    return status.ok();
}

// The bytes through the path, as the copy route kept them; the copy goes once they are
// back (it stays, and the reason says where, when they could not be).
bool copyBack(FileSystem& files, Diagnostics& diagnostics, const std::string& copy, const std::string& pdf) {
    const Status copied = files.copyFile(copy, pdf);
    if (!copied) {
        diagnostics.reportFailure(copied.failure().reason + "; the previous PDF stays in " + copy);
        return false;
    }
    reportedIfFailed(diagnostics, files.deleteFile(copy));
    return true;
}

// A link, a file with other names, or one the folder does not let us rename stays the
// thing it is; a plain file, half written, or no file at all is replaced in one rename.
// Renamed back, the copy has the PDF's own attributes (a rename keeps them) and the
// hidden one its run gave it: that one goes. Whether the user had hidden the PDF
// too died with the run; shown is the safer guess, a PDF nobody can find the worse.
void putBackBeside(FileSystem& files, Diagnostics& diagnostics, const std::string& copy, const std::string& pdf) {
    const std::optional<FileFacts> facts = files.fileFacts(pdf);
    const bool replaceable = !facts || (!facts->isLink && facts->linkCount == 1 && files.canMoveFile(pdf));
    if (replaceable) {
        if (reportedIfFailed(diagnostics, files.moveFile(copy, pdf)))
            reportedIfFailed(diagnostics, files.setHidden(pdf, false));
    } else {
        copyBack(files, diagnostics, copy, pdf);
    }
}

// Whether a whole copy was there (and so tried).
bool putBackFromBeside(FileSystem& files, Diagnostics& diagnostics, const std::string& pdf) {
    for (const std::string& copy : copiesOf(files, pdf)) {
        if (!readsAsWhole(files, copy)) continue;
        putBackBeside(files, diagnostics, copy, pdf);
        return true;
    }
    return false;
}

// Copies in the temporary folder are of PDFs of that file name in any folder: only one
// whose record names this path is this PDF's.
bool recordedFor(FileSystem& files, const std::string& copy, const std::string& pdf) {
    const Outcome<std::string> record = files.readFilePart(PreviousPdf::recordName(copy), 0, kRecordBytes);
    return record && files.pathKey(*record) == files.pathKey(pdf);
}

void putBackFromTemporaryFolder(FileSystem& files, Diagnostics& diagnostics, const std::string& pdf) {
    const std::optional<std::string> folder = files.existingTemporaryFolder();
    if (!folder) return;  // then no copy can be there either
    const char separator = separatorOf(files.pathStyle());
    std::string base = *folder;
    if (!base.ends_with(separator)) base += separator;
    base += pdf.substr(pdf.rfind(separator) + 1);
    for (const std::string& copy : copiesOf(files, base)) {
        if (!recordedFor(files, copy, pdf) || !readsAsWhole(files, copy)) continue;
        if (copyBack(files, diagnostics, copy, pdf))
            reportedIfFailed(diagnostics, files.deleteFile(PreviousPdf::recordName(copy)));
        return;
    }
}

}  // namespace

Outcome<bool> pdfIsWhole(FileSystem& files, const std::string& pdf) {
    const Outcome<FileEnds> ends = files.readFileEnds(pdf, 0, kPdfTailBytes);
    if (!ends) return ends.failure();
    return ends->tail.find("%%EOF") != std::string::npos;
}

void recoverLeftCopies(FileSystem& files, Diagnostics& diagnostics, const std::string& pdf) {
    switch (files.pathKind(pdf)) {
        case PathKind::Missing:
            break;
        case PathKind::File: {
            // One that cannot be read may be whole all the same: it stays.
            const Outcome<bool> whole = pdfIsWhole(files, pdf);
            if (!whole || *whole) return;
            break;
        }
        case PathKind::Folder:
        case PathKind::Other:
            return;  // no PDF of ours; the checks refused it
    }
    if (!putBackFromBeside(files, diagnostics, pdf)) putBackFromTemporaryFolder(files, diagnostics, pdf);
}

}  // namespace orvane
