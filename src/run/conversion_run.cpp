#include "run/conversion_run.h"

#include <algorithm>

#include "run/completion_steps.h"
#include "run/ghostscript_batch.h"
#include "run/merge_command.h"
#include "run/pdf_kind_files.h"
#include "run/run_messages.h"
#include "windows/frmProgress.h"

namespace orvane {

namespace {

using Route = FailureRoutes::Route;

// The stop signals are caught for as long as the run lasts, from before its checks:
// one that comes at any moment ends the run at its next step, with things put back,
// instead of ending the program at once with the previous PDF aside or Ghostscript
// running on.
class StopSignalsCaught {
public:
    explicit StopSignalsCaught(ProcessContext& process) : process_(process) { process_.catchStopSignals(true); }
    ~StopSignalsCaught() { process_.catchStopSignals(false); }
    StopSignalsCaught(const StopSignalsCaught&) = delete;
    StopSignalsCaught& operator=(const StopSignalsCaught&) = delete;

private:
    ProcessContext& process_;
};

std::string conversionFailureText(const ProgramExit& exit) {
    if (exit.kind == ProgramExit::Kind::Exited)
        return std::string(message::kConversionFailed) + "（Ghostscript の終了コード " +
               std::to_string(exit.exitCode) + "）";
    return std::string(message::kConversionFailed) + "（Ghostscript が異常終了しました）";
}

}  // namespace

ConversionRun::ConversionRun(RunPlaces places, const RunSettings& settings, Drop drop, std::string leadFolder)
    : platform_(places.platform),
      forms_(places.forms),
      folder_(places.folder),
      settings_(settings),
      drop_(std::move(drop)),
      leadFolder_(std::move(leadFolder)),
      routes_(places.platform.pathStyle(), places.platform, places.platform, places.notices, places.forms),
      checks_(places.platform, places.platform, routes_, drop_) {}

RunResult ConversionRun::run() {
    const StopSignalsCaught caught(platform_);
    // The ending sequence does nothing once a stop signal arrived.
    if (steps() == Ending::WithSequence) routes_.endingSequence();
    return ended();
}

ConversionRun::Ending ConversionRun::steps() {
    // A file that is not there is said before Select mode asks for a folder for it.
    if (drop_.files.size() == 1 && checks_.inputReady(drop_.files.front()) != Verdict::Convert)
        return Ending::WithSequence;
    if (routes_.stopSignalArrived()) return Ending::Over;
    if (!resolveOutputFolder()) return Ending::WithSequence;  // cancelled, or closed by a stop signal
    if (!chosenFolder_.empty() && checks_.outputFolderReady(chosenFolder_) != Verdict::Convert)
        return Ending::WithSequence;
    if (routes_.stopSignalArrived() || checks_.checkEach(chosenFolder_.empty()) == Next::Ended ||
        convertEach() == Next::Ended)
        return Ending::Over;
    // Not one file got as far as Ghostscript: nothing to complete.
    if (drop_.anyStarted() &&
        CompletionSteps(platform_, platform_, platform_, forms_, routes_, drop_).run(settings_) == Next::Ended)
        return Ending::Over;
    return Ending::WithSequence;
}

bool ConversionRun::resolveOutputFolder() {
    const std::string& mode = settings_.OutPath;
    if (mode == kModeDefault) return true;  // each file's PDF goes beside it
    const char separator = separatorOf(platform_.pathStyle());
    std::string folder;
    if (mode == kModeSelect) {
        // Without an owner window the dialog still works; it just is not tied to one.
        // Asked once, on the lead file's folder, for all the files.
        const Outcome<WindowHandle> owner = forms_.settingsHandle();
        const std::string chosen =
            folder_.BrowseForFolder(owner ? *owner : WindowHandle{0}, kChooseOutputFolderTitle, leadFolder_);
        if (chosen.empty()) return false;
        folder = chosen + separator;
    } else {
        folder = mode + separator;
    }
    // A root ("C:\\", "/") or a folder written with its closing separator now ends in
    // two; only that last doubling goes, a network path's leading pair stays.
    const std::string doubled(2, separator);
    if (folder.size() >= 2 && folder.ends_with(doubled)) folder.pop_back();
    chosenFolder_ = folder;
    for (Conversion& conversion : drop_.files) conversion.outFolder = chosenFolder_;
    return true;
}

Next ConversionRun::convertEach() {
    const int files = GhostscriptBatch::sizeOf(drop_);
    if (files == 0) return Next::GoOn;
    // Not found is reported as a start that failed: the same route, the same message.
    routes_.arm(Route::Ghostscript);
    const Outcome<GhostscriptProgram> ghostscript = platform_.findGhostscript();
    if (!ghostscript) return routes_.follow(ghostscript.failure());
    // A PDF/A's files are looked at before any Ghostscript starts: without them no
    // file of the drop can become what the settings ask for.
    const std::variant<PdfKindFiles, KindFilesMissing> kind = kindFilesFor(settings_.Kind, platform_, platform_);
    if (const auto* missing = std::get_if<KindFilesMissing>(&kind)) {
        routes_.arm(Route::Pdf);
        return routes_.tellFailure(std::string(message::kConversionFailed) + missing->text, {}, missing->detail);
    }

    if (mergeTooLong(*ghostscript, std::get<PdfKindFiles>(kind))) {
        routes_.arm(Route::Pdf);
        return routes_.tellFailure(message::kMergeTooLong);
    }

    // Ghostscript's PDF writer keeps one processor busy: as many run at once as there
    // are processors, and never more than there are files.
    const unsigned atOnce = std::clamp(platform_.processorCount(), 1u, static_cast<unsigned>(files));
    frmProgress progress(platform_);
    GhostscriptBatch batch(platform_, platform_, platform_, drop_, *ghostscript, std::get<PdfKindFiles>(kind),
                           progress);
    platform_.runPrograms(batch, atOnce, progress);
    // The person or the session asked the program itself to end: it ends now, without
    // a word and without anything further, as a program ended by that signal would.
    if (drop_.stopSignal() != 0 || routes_.stopSignalArrived()) return Next::Ended;

    // Told in the order of the files, whatever order Ghostscript finished them in.
    for (const Conversion& conversion : drop_.files)
        if (tellOutcome(conversion) == Next::Ended) return Next::Ended;
    // Ghostscript ran and failed on some file: what fails later is not its start.
    if (drop_.anyFailed()) routes_.arm(Route::Pdf);
    return Next::GoOn;
}

bool ConversionRun::mergeTooLong(const GhostscriptProgram& ghostscript, const PdfKindFiles& kind) {
    if (platform_.pathStyle() != PathStyle::Windows) return false;
    const Conversion& merge = drop_.files.front();
    if (!merge.isMerge() || merge.refused) return false;
    return !fitsWindowsCommandLine(mergeCallOf(platform_, ghostscript, kind, merge).commandLine);
}

Next ConversionRun::tellOutcome(const Conversion& conversion) {
    if (conversion.pdfNotKept)
        return checks_.refuse(message::kPdfNotWritable, conversion.pdf(), &conversion) == Verdict::RunEnded
                   ? Next::Ended
                   : Next::GoOn;
    // Refused before, or the run stopped before its turn: nothing happened to it.
    if (!conversion.startFailure && !conversion.ghostscript) return Next::GoOn;
    routes_.arm(Route::Ghostscript);
    if (conversion.startFailure) return routes_.follow(*conversion.startFailure);

    const ProgramExit& exit = conversion.ghostscript->exit;
    if (exit.kind == ProgramExit::Kind::Cancelled) {
        // The person stopped it: the run ends here, with nothing opened, copied or
        // thrown away, and no further file converted.
        if (routes_.tellFailure(message::kConversionCancelled) == Next::GoOn) routes_.endingSequence();
        return Next::Ended;
    }
    if (!conversion.converted()) {
        // Ghostscript did run: from here on a failure is the PDF's, as if the PDF
        // step had been passed, and never again the message about starting Ghostscript.
        routes_.arm(Route::Pdf);
        const std::string why = exit.succeeded() ? std::string(message::kConversionFailed) + message::kPdfIncomplete
                                                 : conversionFailureText(exit);
        return routes_.tellFailure(why, drop_.named(conversion));
    }
    return Next::GoOn;
}

RunResult ConversionRun::ended() const {
    // The status a shell gives a program that a signal ended.
    if (const int signal = platform_.stopSignal(); signal != 0) return RunResult{128 + signal};
    if (const int signal = drop_.stopSignal(); signal != 0) return RunResult{128 + signal};
    return RunResult{drop_.allConverted() && !routes_.failureReported() ? 0 : 1};
}

}  // namespace orvane
