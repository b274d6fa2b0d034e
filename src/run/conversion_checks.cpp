#include "run/conversion_checks.h"

#include <algorithm>

#include "platform/utf8.h"
#include "run/file_place.h"
#include "run/run_messages.h"

namespace orvane {

ConversionChecks::ConversionChecks(Platform& platform, FailureRoutes& routes, Drop& drop)
    : platform_(platform), routes_(routes), drop_(drop) {}

Next ConversionChecks::checkEach(bool ownFolders) {
    std::vector<std::string> pdfsMade;  // where the files that convert put their PDFs
    for (Conversion& conversion : drop_.files) {
        const Verdict verdict = check(conversion, ownFolders, pdfsMade);
        if (verdict == Verdict::RunEnded) return Next::Ended;
        conversion.refused = verdict == Verdict::Skip;
    }
    return Next::GoOn;
}

Verdict ConversionChecks::check(const Conversion& conversion, bool ownFolder, std::vector<std::string>& pdfsMade) {
    const Conversion* concerning = &conversion;
    if (const Verdict input = inputReady(conversion); input != Verdict::Convert) return input;
    // Ghostscript drops the bytes of a file name that are no UTF-8: it would read
    // another file, or write its PDF over another one.
    for (const std::string& path : {conversion.input, conversion.pdf()})
        if (!utf8::isValid(path)) return refuse(message::kNameUnusable, path, concerning);
    // ".b.ps" has no name before its first dot: its PDF would be a hidden ".pdf".
    if (conversion.name.empty()) return refuse(message::kNoPdfName, conversion.input, concerning);
    if (ownFolder) {
        if (const Verdict folder = outputFolderReady(conversion.outFolder, concerning); folder != Verdict::Convert)
            return folder;
    }
    // A dropped PDF would be its own output: moved aside, read back empty, then gone.
    const std::string pdf = placeKey(platform_, conversion.pdf());
    if (pdf == placeKey(platform_, conversion.input)) return refuse(message::kSameFile, conversion.input, concerning);
    // The first file that makes a PDF converts; a later one would replace its PDF.
    if (std::find(pdfsMade.begin(), pdfsMade.end(), pdf) != pdfsMade.end())
        return refuse(message::kSamePdf, conversion.input, concerning);
    if (const Verdict writable = pdfReady(conversion); writable != Verdict::Convert) return writable;
    pdfsMade.push_back(pdf);
    return Verdict::Convert;
}

Verdict ConversionChecks::inputReady(const Conversion& conversion) {
    if (platform_.pathKind(conversion.input) == PathKind::File) return Verdict::Convert;
    return refuse(message::kInputMissing, conversion.input, &conversion);
}

Verdict ConversionChecks::outputFolderReady(const std::string& folder) { return outputFolderReady(folder, nullptr); }

Verdict ConversionChecks::outputFolderReady(const std::string& folder, const Conversion* concerning) {
    if (platform_.pathKind(folder) == PathKind::Folder) return Verdict::Convert;
    return refuse(message::kOutputFolderMissing, folder, concerning);
}

Verdict ConversionChecks::pdfReady(const Conversion& conversion) {
    const std::string pdf = conversion.pdf();
    const PathKind kind = platform_.pathKind(pdf);
    if ((kind == PathKind::Missing || kind == PathKind::File) && platform_.canWriteFile(pdf)) return Verdict::Convert;
    return refuse(message::kPdfNotWritable, pdf, &conversion);
}

Verdict ConversionChecks::refuse(const char* text, const std::string& path, const Conversion* concerning) {
    std::string file = concerning ? drop_.named(*concerning) : std::string();
    if (file == path) file.clear();
    const Next next = routes_.tellFailure(std::string(text) + "\n" + utf8::withReplacementCharacters(path),
                                          utf8::withReplacementCharacters(file));
    return next == Next::GoOn ? Verdict::Skip : Verdict::RunEnded;
}

}  // namespace orvane
