/*
 * Checks a PDF/A's intent file in each program folder in turn, then the sRGB profile, and reports
 * what could not be read.
 */
#include "run/pdf_kind_files.h"

#include <vector>

namespace orvane {

namespace {

// A file is readable when its first byte can be read: what Ghostscript will do.
Status readable(FileSystem& files, const std::string& path) {
    const Outcome<std::string> start = files.readFilePart(path, 0, 1);
    if (!start) return start.failure();
    return succeeded();
}

}  // namespace

std::variant<PdfKindFiles, KindFilesMissing> kindFilesFor(PdfKind kind, Programs& programs, FileSystem& files) {
    if (kind != PdfKind::PdfA) return PdfKindFiles{kind};
    const char separator = separatorOf(files.pathStyle());
    std::string looked;
    std::string intent;
    for (const std::string& folder : programs.programFileFolders()) {
        const std::string candidate = folder + separator + kPdfAIntentFile;
        const Status found = readable(files, candidate);
        if (found) {
            intent = candidate;
            break;
        }
        // Each failed candidate adds its path and reason on lines of their own, so the detail
        // lists every folder tried, in order.
        looked += (looked.empty() ? "" : "\n") + candidate + "\n" + found.failure().reason;
    }
    // No readable file in any folder, or no folders at all, in which case the detail is empty.
    if (intent.empty()) return KindFilesMissing{kPdfAIntentUnreadable, looked};
    const std::string profile = programs.srgbProfilePath();
    if (const Status found = readable(files, profile); !found)
        return KindFilesMissing{kPdfAProfileUnreadable, profile + "\n" + found.failure().reason};
    return PdfKindFiles{kind, intent, profile};
}

}  // namespace orvane
