/*
 * Answers questions about a whole drop from its files' outcomes: which file a message names,
 * whether any or all started, converted or failed, and which stop signal cancelled one.
 */
#include "run/conversion.h"

#include <algorithm>

namespace orvane {

std::string Drop::named(const Conversion& conversion) const {
    // With two or more files a message names the input path; with one file alone it names nothing.
    return files.size() > 1 ? conversion.input : std::string();
}

bool Drop::anyStarted() const {
    return std::any_of(files.begin(), files.end(), [](const Conversion& c) { return c.started(); });
}

bool Drop::anyConverted() const {
    return std::any_of(files.begin(), files.end(), [](const Conversion& c) { return c.converted(); });
}

bool Drop::anyFailed() const {
    return std::any_of(files.begin(), files.end(), [](const Conversion& c) { return c.failed(); });
}

bool Drop::allConverted() const {
    // Without the empty check, all_of would be true for a drop of no file.
    return !files.empty() && std::all_of(files.begin(), files.end(), [](const Conversion& c) { return c.converted(); });
}

int Drop::stopSignal() const {
    for (const Conversion& conversion : files) {
        if (!conversion.ghostscript) continue;
        const ProgramExit& exit = conversion.ghostscript->exit;
        // The first file, in drop order, cancelled with a nonzero signal gives the answer; a
        // cancellation without a signal is passed over.
        if (exit.kind == ProgramExit::Kind::Cancelled && exit.stopSignal != 0) return exit.stopSignal;
    }
    return 0;
}

}  // namespace orvane
