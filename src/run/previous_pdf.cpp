#include "run/previous_pdf.h"

namespace orvane {

namespace {

char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

// Enough for any number of runs killed midway; a name beyond them is not tried.
constexpr int kKeptNameAttempts = 100;

}  // namespace

PreviousPdf::PreviousPdf(Platform& platform, std::string pdf) : platform_(platform), pdf_(std::move(pdf)) {}

std::string PreviousPdf::keptName(const std::string& pdf, char separator, int attempt) {
    const std::size_t cut = pdf.rfind(separator) + 1;  // 0 when there is no folder part
    std::string name(pdf, 0, cut);
    name += '.';
    name.append(pdf, cut);
    name += ".orvane-kept";
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name;
}

bool PreviousPdf::keep() {
    if (platform_.pathKind(pdf_) != PathKind::File) return true;
    const char separator = separatorOf(platform_.pathStyle());
    for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
        const std::string candidate = keptName(pdf_, separator, attempt);
        // A copy left by an interrupted run is somebody's PDF too: never replaced.
        if (platform_.pathKind(candidate) != PathKind::Missing) continue;
        const Status moved = platform_.moveFile(pdf_, candidate);
        if (!moved) {
            platform_.reportFailure(moved.failure().reason);
            return false;
        }
        kept_ = candidate;
        return true;
    }
    platform_.reportFailure("no free name to keep " + pdf_ + " under");
    return false;
}

void PreviousPdf::discard() {
    if (kept_.empty()) return;
    const Status deleted = platform_.deleteFile(kept_);
    if (!deleted) platform_.reportFailure(deleted.failure().reason);
    kept_.clear();
}

void PreviousPdf::restore() {
    if (kept_.empty()) {
        // No PDF was there: whatever Ghostscript began goes.
        if (platform_.pathKind(pdf_) == PathKind::File) {
            const Status deleted = platform_.deleteFile(pdf_);
            if (!deleted) platform_.reportFailure(deleted.failure().reason);
        }
        return;
    }
    // One rename replaces the partial PDF: at no moment is neither there.
    const Status moved = platform_.moveFile(kept_, pdf_);
    if (!moved) platform_.reportFailure(moved.failure().reason);
    kept_.clear();
}

}  // namespace orvane
