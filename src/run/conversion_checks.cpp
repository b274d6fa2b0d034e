#include "run/conversion_checks.h"

#include <algorithm>
#include <string_view>

#include "platform/utf8.h"
#include "run/eps_figure.h"
#include "run/file_name_length.h"
#include "run/file_place.h"
#include "run/run_messages.h"
#include "run/windows_names.h"

namespace orvane {

ConversionChecks::ConversionChecks(FileSystem& files, Diagnostics& diagnostics, FailureRoutes& routes, Drop& drop)
    : files_(files), diagnostics_(diagnostics), routes_(routes), drop_(drop) {}

Next ConversionChecks::checkEach(bool ownFolders) {
    // With several files, one box tells every refusal before the first Ghostscript.
    if (drop_.files.size() > 1) refusals_.emplace();
    std::vector<std::vector<std::string>> own;  // the files each conversion reads, as what they are on the disk
    std::vector<std::string> inputs;            // all of them
    for (const Conversion& conversion : drop_.files) {
        own.emplace_back();
        if (!conversion.isMerge()) own.back().push_back(placeKey(files_, conversion.input));
        for (const MergedFile& file : conversion.merged) own.back().push_back(placeKey(files_, file.input));
        inputs.insert(inputs.end(), own.back().begin(), own.back().end());
    }
    std::vector<std::string> pdfsMade;  // where the files that convert put their PDFs
    for (std::size_t i = 0; i < drop_.files.size(); ++i) {
        Conversion& conversion = drop_.files[i];
        const Verdict verdict = routes_.stopSignalArrived() ? Verdict::RunEnded
                                                            : check(conversion, ownFolders, {inputs, own[i], pdfsMade});
        if (verdict == Verdict::RunEnded) {
            refusals_.reset();
            return Next::Ended;
        }
        conversion.refused = verdict == Verdict::Skip;
    }
    return tellRefusals();
}

Verdict ConversionChecks::check(const Conversion& conversion, bool ownFolder, DropPlaces places) {
    const Conversion* concerning = &conversion;
    // A file alone was looked at before Select mode asked for a folder: once is enough.
    if (&conversion != inputFoundReady_) {
        if (const Verdict input = inputReady(conversion); input != Verdict::Convert) return input;
    }
    // Ghostscript drops the bytes of a file name that are no UTF-8: it would read
    // another file, or write its PDF over another one.
    for (const std::string& path : {conversion.input, conversion.pdf()})
        if (!utf8::isValid(path)) return refuse(message::kNameUnusable, path, concerning);
    // ".b.ps" has no name before its first dot: its PDF would be a hidden ".pdf".
    if (conversion.name.empty()) return refuse(message::kNoPdfName, conversion.input, concerning);
    // Ghostscript would fail to open it, after the previous PDF was moved aside.
    if (nameUnitsOf(conversion.name + ".pdf", files_.pathStyle()) > kNameLimit)
        return refuse(message::kPdfNameTooLong, conversion.pdf(), concerning);
    // "nul" makes "nul.pdf", a device wherever it goes.
    if (const char* fault = windowsNameFault(conversion.name + ".pdf"))
        return refuse(fault, conversion.pdf(), concerning);
    if (ownFolder) {
        if (const Verdict folder = outputFolderReady(conversion.outFolder, concerning); folder != Verdict::Convert)
            return folder;
    }
    // A file that is its own PDF (PostScript named .pdf, a link to its PDF) would be
    // moved aside, read back empty, then gone.
    const std::string pdf = placeKey(files_, conversion.pdf());
    if (const auto same = std::find(places.own.begin(), places.own.end(), pdf); same != places.own.end()) {
        const auto at = static_cast<std::size_t>(same - places.own.begin());
        return refuse(message::kSameFile, conversion.isMerge() ? conversion.merged[at].input : conversion.input,
                      concerning);
    }
    // Another file of the drop, reached through a link of the PDF's name, would be
    // written over (and then, converted itself, perhaps thrown away).
    if (std::find(places.inputs.begin(), places.inputs.end(), pdf) != places.inputs.end())
        return refuse(message::kPdfIsAnotherDroppedFile, conversion.input, concerning);
    std::vector<std::string>& pdfsMade = places.pdfsMade;
    // The first file that makes a PDF converts; a later one would replace its PDF.
    if (std::find(pdfsMade.begin(), pdfsMade.end(), pdf) != pdfsMade.end())
        return refuse(message::kSamePdf, conversion.input, concerning);
    if (const Verdict writable = pdfReady(conversion); writable != Verdict::Convert) return writable;
    pdfsMade.push_back(pdf);
    return Verdict::Convert;
}

Verdict ConversionChecks::inputReady(const Conversion& conversion) {
    const Verdict verdict = conversion.isMerge() ? mergedFilesReady(conversion)
                                                 : fileReady(conversion.given, conversion.input, conversion);
    if (verdict == Verdict::Convert) inputFoundReady_ = &conversion;
    return verdict;
}

Verdict ConversionChecks::fileReady(const std::string& given, const std::string& input, const Conversion& concerning) {
    // Looked at first: the system would find (or miss) another file under such a name.
    if (const char* fault = windowsNameFault(given)) return refuse(fault, given, &concerning);
    switch (files_.pathKind(input)) {
        case PathKind::File:
            break;
        case PathKind::Folder:
            return refuse(message::kFolderNotConvertible, input, &concerning);
        case PathKind::Missing:
        case PathKind::Other:
            return refuse(message::kInputMissing, input, &concerning);
    }
    // Ghostscript reads a PDF too, and writes it to a PDF of another name: whatever
    // the dropped file is called, that would replace an unrelated file.
    if (isPdf(input)) return refuse(message::kPdfNotConvertible, input, &concerning);
    return Verdict::Convert;
}

Verdict ConversionChecks::mergedFilesReady(const Conversion& merge) {
    // A PDF with a part missing would be a wrong result: one refused file refuses the
    // merge, and every file refused is told, in one box.
    refusals_.emplace();
    for (const MergedFile& file : merge.merged) {
        if (routes_.stopSignalArrived() || mergedFileReady(file, merge) == Verdict::RunEnded) {
            refusals_.reset();
            return Verdict::RunEnded;
        }
    }
    const bool anyRefused = !refusals_->empty();
    if (tellRefusals() == Next::Ended) return Verdict::RunEnded;
    return anyRefused ? Verdict::Skip : Verdict::Convert;
}

Verdict ConversionChecks::mergedFileReady(const MergedFile& file, const Conversion& merge) {
    if (const Verdict verdict = fileReady(file.given, file.input, merge); verdict != Verdict::Convert) return verdict;
    // Ghostscript would read another file, as for a file alone.
    if (!utf8::isValid(file.input)) return refuse(message::kNameUnusable, file.input, &merge);
    // A figure's page is its box: without one, its marks would land on whatever page
    // comes next.
    if (epsFigureOf(files_, file.input).place == EpsBoxPlace::Unusable)
        return refuse(message::kFigureBoxUnusable, file.input, &merge);
    return Verdict::Convert;
}

const char* ConversionChecks::windowsNameFault(const std::string& path) const {
    return files_.pathStyle() == PathStyle::Windows ? orvane::windowsNameFault(path) : nullptr;
}

bool ConversionChecks::isPdf(const std::string& path) {
    static constexpr std::string_view kPdfStart = "%PDF-";
    // A file that cannot be read here is Ghostscript's to report.
    const Outcome<FileEnds> start = files_.readFileEnds(path, kPdfStart.size(), 0);
    return start && start->head.starts_with(kPdfStart);
}

Verdict ConversionChecks::outputFolderReady(const std::string& folder) { return outputFolderReady(folder, nullptr); }

Verdict ConversionChecks::outputFolderReady(const std::string& folder, const Conversion* concerning) {
    // Path= is used as written: "C:\Out." would be "C:\Out", "C:\CON" no folder at all.
    if (const char* fault = windowsNameFault(folder)) return refuse(fault, folder, concerning);
    if (files_.pathKind(folder) == PathKind::Folder) return Verdict::Convert;
    return refuse(message::kOutputFolderMissing, folder, concerning);
}

Verdict ConversionChecks::pdfReady(const Conversion& conversion) {
    const std::string pdf = conversion.pdf();
    const PathKind kind = files_.pathKind(pdf);
    if ((kind == PathKind::Missing || kind == PathKind::File) && files_.canWriteFile(pdf)) return Verdict::Convert;
    return refuse(message::kPdfNotWritable, pdf, &conversion);
}

Verdict ConversionChecks::refuse(const char* text, const std::string& path, const Conversion* concerning) {
    if (refusals_ && concerning) {
        refusals_->push_back(std::string(text) + ' ' + utf8::withReplacementCharacters(path));
        return Verdict::Skip;
    }
    std::string file = concerning ? drop_.named(*concerning) : std::string();
    if (file == path) file.clear();
    const Next next = routes_.tellFailure(std::string(text) + "\n" + utf8::withReplacementCharacters(path),
                                          utf8::withReplacementCharacters(file));
    return next == Next::GoOn ? Verdict::Skip : Verdict::RunEnded;
}

Next ConversionChecks::tellRefusals() {
    if (!refusals_) return Next::GoOn;
    const std::vector<std::string> lines = std::move(*refusals_);
    refusals_.reset();
    if (routes_.stopSignalArrived()) return Next::Ended;
    if (lines.empty()) return Next::GoOn;
    // Whoever started the drop from a terminal gets every line, however many.
    for (const std::string& line : lines) diagnostics_.reportFailure(line);
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(message::kRefusalLinesShown));
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    if (lines.size() > shown) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of a sum of strings here.
        text += '\n';
        text += message::kMoreRefusalsBefore;
        text += std::to_string(lines.size() - shown);
        text += message::kMoreRefusalsAfter;
    }
    return routes_.tellFailure(text);
}

}  // namespace orvane
