#include "run/modOrvane.h"

#include <algorithm>
#include <cstdlib>

#include "build_settings.h"
#include "platform/utf8.h"
#include "run/dropped_files.h"
#include "run/file_place.h"
#include "run/ghostscript_command.h"
#include "run/previous_pdf.h"
#include "windows/frmProgress.h"

namespace orvane {

namespace {

char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

// The clipboard's line break, as the platform's text editors expect it.
const char* lineBreakOf(PathStyle style) { return style == PathStyle::Windows ? "\r\n" : "\n"; }

bool isOn(const std::string& flag) { return flag == kYes; }

// A PDF ends with its end-of-file marker, followed at most by a line break or a few
// bytes of padding; the last kilobyte holds it in every PDF Ghostscript writes.
constexpr std::size_t kPdfTailBytes = 1024;

std::string conversionFailureText(const ProgramExit& exit) {
    if (exit.kind == ProgramExit::Kind::Exited)
        return std::string(message::kConversionFailed) + "（Ghostscript の終了コード " +
               std::to_string(exit.exitCode) + "）";
    return std::string(message::kConversionFailed) + "（Ghostscript が異常終了しました）";
}

}  // namespace

modOrvane::modOrvane(Platform& platform)
    : platform_(platform),
      separator_(separatorOf(platform.pathStyle())),
      inFile_(platform),
      iniFile_(platform),
      folder_(platform),
      forms_(platform, settings_, iniFile_, folder_) {}

MainResult modOrvane::Main() {
    loadRunSettings();
    takeArguments();

    if (inFile_.Name().empty()) {
        if (forms_.showSettings()) return MainResult{true, 0};
        (void)platform_.messageBox(build::kApplicationTitle, message::kSettingsWindowUnavailable);
        return MainResult{false, 1};
    }

    // A file that is not there is said before Select mode asks for a folder for it.
    if (conversions_.size() == 1 && inputReady(conversions_.front()) != Verdict::Convert) {
        endingSequence();
        return ended();
    }
    if (!resolveOutputFolder()) return ended();
    if (!chosenFolder_.empty() && outputFolderReady(chosenFolder_, nullptr) != Verdict::Convert) {
        endingSequence();
        return ended();
    }
    if (!checkEach() || !convertEach()) return ended();
    // Not one file got as far as Ghostscript: nothing to complete.
    if (!anyStarted()) {
        endingSequence();
        return ended();
    }
    // A failed conversion leaves no PDF to open, and its source must not be thrown away.
    if (anyConverted() && isOn(settings_.CmdPDFOpen) && !pdfStep()) return ended();
    if (isOn(settings_.CmdCopy) && !clipboardStep()) return ended();
    if (anyConverted() && isOn(settings_.CmdPSKill) && !recycleStep()) return ended();
    // The folder step's route goes on into the ending sequence after its message.
    if (isOn(settings_.CmdOpen) && !folderStep()) return ended();
    endingSequence();
    return ended();
}

void modOrvane::loadRunSettings() {
    inFile_.FileName("");  // a fresh record is named "Data"; an empty Name means "no input"

    iniFile_.FileName(platform_.settingsFilePath());

    settings_.OutPath = iniFile_.ReadINI(kSectionPdfOut, kKeyPath);
    if (settings_.OutPath.empty()) settings_.OutPath = kModeDefault;
    settings_.CmdCopy = iniFile_.ReadINI(kSectionCommand, kKeyCopy);
    settings_.CmdOpen = iniFile_.ReadINI(kSectionCommand, kKeyOpen);
    settings_.CmdPDFOpen = iniFile_.ReadINI(kSectionCommand, kKeyPdfOpen);
    settings_.CmdPSKill = iniFile_.ReadINI(kSectionCommand, kKeyPsKill);
    outMode_ = settings_.OutPath;
}

void modOrvane::takeArguments() {
    const std::string argument = platform_.argumentText();
    if (argument.empty()) return;
    inFile_.FileName(argument);
    const bool named = !inFile_.Name().empty();
    // A relative path names a file in the current folder; taking it absolute now
    // means Ghostscript, the recycle bin and the output folder all see that file.
    for (const std::string& file : droppedFiles(platform_, platform_.absolutePath(inFile_.FullPath()), named)) {
        inFile_.FileName(file);
        conversions_.push_back(Conversion{.argument = file,
                                          .input = inFile_.FullPath(),
                                          .name = inFile_.Name(),
                                          .outFolder = inFile_.Path()});
    }
    dropRepeatedFiles();
    // The first file with a name leads; only when none has one does the text name no
    // file at all, and Main shows the settings window.
    const auto lead = std::find_if(conversions_.begin(), conversions_.end(),
                                   [](const Conversion& c) { return !c.name.empty(); });
    inFile_.FileName((lead != conversions_.end() ? *lead : conversions_.front()).argument);
}

void modOrvane::dropRepeatedFiles() {
    if (conversions_.size() < 2) return;
    std::vector<std::string> seen;
    std::vector<Conversion> once;
    for (Conversion& conversion : conversions_) {
        std::string place = placeKey(platform_, conversion.input);
        if (std::find(seen.begin(), seen.end(), place) != seen.end()) continue;
        seen.push_back(std::move(place));
        once.push_back(std::move(conversion));
    }
    conversions_ = std::move(once);
}

bool modOrvane::resolveOutputFolder() {
    std::string outPath = outMode_;
    if (outMode_ == kModeDefault) return true;  // each file's own folder
    if (outMode_ == kModeSelect) {
        // Without an owner window the dialog still works; it just is not tied to one.
        // Asked once, on the first file's folder, for all the files.
        const Outcome<WindowHandle> owner = forms_.settingsHandle();
        const std::string chosen =
            folder_.BrowseForFolder(owner ? *owner : WindowHandle{0}, kChooseOutputFolderTitle, inFile_.Path());
        if (chosen.empty()) {
            endingSequence();
            return false;
        }
        outPath = chosen + separator_;
    } else {
        outPath += separator_;
    }
    // A root ("C:\\", "/") or a folder written with its closing separator now ends in
    // two; only that last doubling goes, a network path's leading pair stays.
    const std::string doubled(2, separator_);
    if (outPath.size() >= 2 && outPath.ends_with(doubled)) outPath.pop_back();
    chosenFolder_ = outPath;
    settings_.OutPath = outPath;
    return true;
}

bool modOrvane::checkEach() {
    std::vector<std::string> pdfsMade;  // where the files that convert put their PDFs
    for (Conversion& conversion : conversions_) {
        if (!chosenFolder_.empty()) conversion.outFolder = chosenFolder_;
        const Verdict verdict = check(conversion, pdfsMade);
        if (verdict == Verdict::RunEnded) return false;
        conversion.refused = verdict == Verdict::Skip;
    }
    return true;
}

modOrvane::Verdict modOrvane::check(const Conversion& conversion, std::vector<std::string>& pdfsMade) {
    const Conversion* concerning = &conversion;
    if (const Verdict input = inputReady(conversion); input != Verdict::Convert) return input;
    // Ghostscript drops the bytes of a file name that are no UTF-8: it would read
    // another file, or write its PDF over another one.
    for (const std::string& path : {conversion.input, conversion.pdf()})
        if (!utf8::isValid(path)) return refuse(message::kNameUnusable, path, concerning);
    // ".b.ps" has no name before its first dot: its PDF would be a hidden ".pdf".
    if (conversion.name.empty()) return refuse(message::kNoPdfName, conversion.input, concerning);
    if (chosenFolder_.empty()) {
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

bool modOrvane::convertEach() {
    for (Conversion& conversion : conversions_) {
        if (conversion.refused) continue;
        inFile_.FileName(conversion.argument);
        settings_.OutPath = conversion.outFolder;
        concern(conversion);
        if (!convert(conversion)) return false;
    }
    concerning_.clear();
    // Ghostscript ran and failed on some file: what fails later is not its start.
    if (anyStarted() && std::any_of(conversions_.begin(), conversions_.end(),
                                    [](const Conversion& c) { return c.started && !c.converted; }))
        route_ = Route::Pdf;
    return true;
}

bool modOrvane::convert(Conversion& conversion) {
    PreviousPdf previous(platform_, conversion.pdf());
    if (!previous.keep()) return refuse(message::kPdfNotWritable, conversion.pdf(), &conversion) != Verdict::RunEnded;
    return runGhostscript(conversion, previous);
}

modOrvane::Verdict modOrvane::inputReady(const Conversion& conversion) {
    if (platform_.pathKind(conversion.input) == PathKind::File) return Verdict::Convert;
    return refuse(message::kInputMissing, conversion.input, &conversion);
}

modOrvane::Verdict modOrvane::outputFolderReady(const std::string& folder, const Conversion* concerning) {
    if (platform_.pathKind(folder) == PathKind::Folder) return Verdict::Convert;
    return refuse(message::kOutputFolderMissing, folder, concerning);
}

modOrvane::Verdict modOrvane::pdfReady(const Conversion& conversion) {
    const std::string pdf = conversion.pdf();
    const PathKind kind = platform_.pathKind(pdf);
    if ((kind == PathKind::Missing || kind == PathKind::File) && platform_.canWriteFile(pdf)) return Verdict::Convert;
    return refuse(message::kPdfNotWritable, pdf, &conversion);
}

modOrvane::Verdict modOrvane::refuse(const char* text, const std::string& path, const Conversion* concerning) {
    failureReported_ = true;
    std::string said = std::string(text) + "\n" + utf8::withReplacementCharacters(path);
    if (concerning && conversions_.size() > 1 && concerning->input != path)
        said += "\n" + utf8::withReplacementCharacters(concerning->input);
    return tell(said) ? Verdict::Skip : Verdict::RunEnded;
}

bool modOrvane::pdfComplete(const std::string& pdf) {
    const Outcome<FileEnds> ends = platform_.readFileEnds(pdf, 0, kPdfTailBytes);
    if (!ends) platform_.reportFailure(ends.failure().reason);
    return ends && ends->tail.find("%%EOF") != std::string::npos;
}

bool modOrvane::runGhostscript(Conversion& conversion, PreviousPdf& previous) {
    route_ = Route::Ghostscript;
    // Not found is reported as a start that failed: the same route, the same message.
    const Outcome<GhostscriptProgram> ghostscript = platform_.findGhostscript();
    if (!ghostscript) {
        previous.restore();
        return followRoute(ghostscript.failure());
    }
    ProgramCall call = composeGhostscriptCall(platform_.pathStyle(), *ghostscript, conversion.pdf(), conversion.input,
                                              epsFigureOf(platform_, conversion.input));
    call.subject = conversion.input;
    call.index = static_cast<int>(&conversion - conversions_.data()) + 1;
    call.total = static_cast<int>(conversions_.size());
    gsCommand_ = call.commandLine;
    conversion.command = call.commandLine;

    frmProgress progress(platform_);
    const Outcome<ProgramExit> exit = platform_.runProgram(call, progress);
    conversion.started = exit.ok();
    // Ghostscript reports success even when the disk filled up under it.
    const bool ghostscriptSucceeded = exit && exit->succeeded();
    conversion.converted = ghostscriptSucceeded && pdfComplete(conversion.pdf());
    // Settled before anybody is told anything: the user may look at the PDF then.
    if (conversion.converted)
        previous.discard();
    else
        previous.restore();
    if (!exit) return followRoute(exit.failure());

    if (exit->kind == ProgramExit::Kind::Cancelled && exit->stopSignal != 0) {
        // The person or the session asked the program itself to end: it ends now,
        // without a word and without anything further, as a program ended by that
        // signal would.
        stopSignal_ = exit->stopSignal;
        return false;
    }
    if (exit->kind == ProgramExit::Kind::Cancelled) {
        // The person stopped it: the run ends here, with nothing opened, copied or
        // thrown away, and no further file converted.
        failureReported_ = true;
        if (!tell(message::kConversionCancelled)) return false;
        endingSequence();
        return false;
    }
    if (!conversion.converted) {
        // Ghostscript did run: from here on a failure is the PDF's, as if the PDF
        // step had been passed, and never again the message about starting Ghostscript.
        route_ = Route::Pdf;
        failureReported_ = true;
        const std::string why =
            ghostscriptSucceeded ? std::string(message::kConversionFailed) + message::kPdfIncomplete : conversionFailureText(*exit);
        if (!tell(why + concerningLine())) return false;
    }
    return true;
}

bool modOrvane::pdfStep() {
    route_ = Route::Pdf;
    for (const Conversion& conversion : conversions_) {
        if (!conversion.converted) continue;
        concern(conversion);
        const Outcome<WindowHandle> owner = forms_.settingsHandle();
        const Status opened = owner ? platform_.shellOpen(*owner, conversion.pdf()) : Status(owner.failure());
        if (!opened && !followRoute(opened.failure())) return false;
    }
    concerning_.clear();
    return true;
}

bool modOrvane::clipboardStep() {
    std::string commands;
    for (const Conversion& conversion : conversions_) {
        if (!conversion.started) continue;
        if (!commands.empty()) commands += lineBreakOf(platform_.pathStyle());
        commands += conversion.command;
    }
    const Status cleared = platform_.clearClipboard();
    if (!cleared && !followRoute(cleared.failure())) return false;
    const Status placed = platform_.setClipboardText(commands);
    const bool reachedClipboard = placed.ok();
    if (!reachedClipboard && !followRoute(placed.failure())) return false;
    // Only say the command is on the clipboard when it really is.
    if (reachedClipboard && !tell(message::kClipboardDone)) return false;
    return true;
}

bool modOrvane::recycleStep() {
    for (const Conversion& conversion : conversions_) {
        if (!conversion.converted) continue;
        concern(conversion);
        const Outcome<WindowHandle> owner = forms_.settingsHandle();
        if (!owner && !followRoute(owner.failure())) return false;

        const Outcome<int> result = platform_.moveToRecycleBin(owner ? *owner : WindowHandle{0}, conversion.input);
        if (!result && !followRoute(result.failure())) return false;
        if (result && *result == 0) continue;

        failureReported_ = true;
        if (!tell(message::kRecycleFailed + concerningLine())) return false;
    }
    concerning_.clear();
    return true;
}

bool modOrvane::folderStep() {
    route_ = Route::Folder;
    std::vector<std::string> opened;
    for (const Conversion& conversion : conversions_) {
        if (!conversion.started) continue;
        const std::string& folder = conversion.outFolder;
        if (std::find(opened.begin(), opened.end(), folder) != opened.end()) continue;
        opened.push_back(folder);
        routeFolder_ = folder;
        const Outcome<WindowHandle> owner = forms_.settingsHandle();
        const Status shown = owner ? platform_.shellOpen(*owner, folder) : Status(owner.failure());
        if (!shown && !followRoute(shown.failure())) return false;
    }
    return true;
}

bool modOrvane::tell(const std::string& text) {
    const Status shown = platform_.messageBox(build::kApplicationTitle, text);
    if (shown) return true;
    return followRoute(shown.failure());
}

bool modOrvane::followRoute(const Failure& failure) {
    failureReported_ = true;
    platform_.reportFailure(failure.reason);
    if (route_ == Route::None) return false;
    // A failure while the route's own message is shown is not routed again.
    if (!platform_.messageBox(build::kApplicationTitle, routeMessage())) return false;
    if (route_ == Route::Ghostscript) {
        endingSequence(true);
        return false;
    }
    return true;
}

void modOrvane::endingSequence(bool followingRoute) {
    for (auto close : {&Forms::closeAbout, &Forms::closeSettings}) {
        const Status closed = (forms_.*close)();
        if (closed) continue;
        failureReported_ = true;
        platform_.reportFailure(closed.failure().reason);
        if (followingRoute || route_ == Route::None) return;
        if (!platform_.messageBox(build::kApplicationTitle, routeMessage())) return;
        if (route_ == Route::Ghostscript) {
            endingSequence(true);
            return;
        }
    }
}

std::string modOrvane::routeMessage() const {
    switch (route_) {
        case Route::Ghostscript:
            return message::kGhostscriptRoute;
        case Route::Pdf:
            return message::kPdfRoute + concerningLine();
        case Route::Folder:
            return message::kFolderRoute + routeFolder_;
        case Route::None:
            break;
    }
    return {};
}

std::string modOrvane::concerningLine() const { return concerning_.empty() ? std::string() : "\n" + concerning_; }

void modOrvane::concern(const Conversion& conversion) {
    // One file alone needs no naming: its messages stay as they always were.
    if (conversions_.size() > 1) concerning_ = conversion.input;
}

bool modOrvane::anyStarted() const {
    return std::any_of(conversions_.begin(), conversions_.end(), [](const Conversion& c) { return c.started; });
}

bool modOrvane::anyConverted() const {
    return std::any_of(conversions_.begin(), conversions_.end(), [](const Conversion& c) { return c.converted; });
}

MainResult modOrvane::ended() const {
    // The status a shell gives a program that a signal ended.
    if (stopSignal_ != 0) return MainResult{false, 128 + stopSignal_};
    const bool allConverted = !conversions_.empty() && std::all_of(conversions_.begin(), conversions_.end(),
                                                                   [](const Conversion& c) { return c.converted; });
    return MainResult{false, allConverted && !failureReported_ ? 0 : 1};
}

void RunProgram(Platform& platform) {
    int status = 0;
    {
        modOrvane program(platform);
        const MainResult result = program.Main();
        status = result.settingsWindowShown ? platform.runEventLoop() : result.exitStatus;
    }
    platform.endProcess(status);
    std::abort();  // not reached: endProcess does not return
}

}  // namespace orvane
