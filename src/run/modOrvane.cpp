#include "run/modOrvane.h"

#include <algorithm>
#include <cstdlib>

#include "build_settings.h"
#include "run/completion_steps.h"
#include "run/dropped_files.h"
#include "run/file_place.h"
#include "run/ghostscript_batch.h"
#include "windows/frmProgress.h"

namespace orvane {

namespace {

using Route = FailureRoutes::Route;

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
      forms_(platform, settings_, iniFile_, folder_),
      routes_(platform, forms_),
      checks_(platform, routes_, drop_) {}

MainResult modOrvane::Main() {
    loadRunSettings();
    takeArguments();

    if (namesNoFile()) {
        if (forms_.showSettings()) return MainResult{true, 0};
        (void)platform_.messageBox(build::kApplicationTitle, message::kSettingsWindowUnavailable);
        return MainResult{false, 1};
    }

    // A file that is not there is said before Select mode asks for a folder for it.
    if (drop_.files.size() == 1 && checks_.inputReady(drop_.files.front()) != Verdict::Convert) {
        routes_.endingSequence();
        return ended();
    }
    if (!resolveOutputFolder()) return ended();
    if (!chosenFolder_.empty() && checks_.outputFolderReady(chosenFolder_) != Verdict::Convert) {
        routes_.endingSequence();
        return ended();
    }
    if (checks_.checkEach(chosenFolder_.empty()) == Next::Ended || convertEach() == Next::Ended) return ended();
    // Not one file got as far as Ghostscript: nothing to complete.
    if (drop_.anyStarted() && CompletionSteps(platform_, forms_, routes_, drop_).run(settings_) == Next::Ended)
        return ended();
    routes_.endingSequence();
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
}

void modOrvane::takeArguments() {
    const std::string argument = platform_.argumentText();
    if (argument.empty()) return;
    inFile_.FileName(argument);
    // A relative path names a file in the current folder; taking it absolute now
    // means Ghostscript, the recycle bin and the output folder all see that file.
    clsNewFileManage record(platform_);
    for (const std::string& file : droppedFiles(platform_, platform_.absolutePath(inFile_.FullPath()))) {
        record.FileName(file);
        drop_.files.push_back(Conversion{.argument = file,
                                         .input = record.FullPath(),
                                         .name = record.Name(),
                                         .outFolder = record.Path()});
    }
    dropRepeatedFiles();
    // The first file with a name leads: its folder is where Select mode asks first.
    const auto lead = std::find_if(drop_.files.begin(), drop_.files.end(),
                                   [](const Conversion& c) { return !c.name.empty(); });
    inFile_.FileName((lead != drop_.files.end() ? *lead : drop_.files.front()).argument);
}

bool modOrvane::namesNoFile() const {
    // One text without a name (a folder's path with its closing separator) opens the
    // settings window, as it always did; in a drop of several, such a part is a
    // folder, refused like any other.
    return drop_.files.empty() || (drop_.files.size() == 1 && drop_.files.front().name.empty());
}

void modOrvane::dropRepeatedFiles() {
    if (drop_.files.size() < 2) return;
    std::vector<std::string> seen;
    std::vector<Conversion> once;
    for (Conversion& conversion : drop_.files) {
        std::string place = nameKey(platform_, conversion.input);
        if (std::find(seen.begin(), seen.end(), place) != seen.end()) continue;
        seen.push_back(std::move(place));
        once.push_back(std::move(conversion));
    }
    drop_.files = std::move(once);
}

bool modOrvane::resolveOutputFolder() {
    // Resolved in place: the settings window, loaded hidden as the owner of what
    // follows, reads the output folder from here.
    std::string& outPath = settings_.OutPath;
    if (outPath == kModeDefault) {
        outPath = inFile_.Path();  // and each file's PDF goes beside it
        return true;
    }
    if (outPath == kModeSelect) {
        // Without an owner window the dialog still works; it just is not tied to one.
        // Asked once, on the first file's folder, for all the files.
        const Outcome<WindowHandle> owner = forms_.settingsHandle();
        const std::string chosen =
            folder_.BrowseForFolder(owner ? *owner : WindowHandle{0}, kChooseOutputFolderTitle, inFile_.Path());
        if (chosen.empty()) {
            routes_.endingSequence();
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
    for (Conversion& conversion : drop_.files) conversion.outFolder = chosenFolder_;
    return true;
}

Next modOrvane::convertEach() {
    const int files = GhostscriptBatch::sizeOf(drop_);
    if (files == 0) return Next::GoOn;
    // Not found is reported as a start that failed: the same route, the same message.
    routes_.arm(Route::Ghostscript);
    const Outcome<GhostscriptProgram> ghostscript = platform_.findGhostscript();
    if (!ghostscript) return routes_.follow(ghostscript.failure());

    // Ghostscript's PDF writer keeps one processor busy: as many run at once as there
    // are processors, and never more than there are files.
    const unsigned atOnce = std::clamp(platform_.processorCount(), 1u, static_cast<unsigned>(files));
    frmProgress progress(platform_);
    GhostscriptBatch batch(platform_, drop_, *ghostscript, progress);
    platform_.runPrograms(batch, atOnce, progress);
    // The person or the session asked the program itself to end: it ends now, without
    // a word and without anything further, as a program ended by that signal would.
    if (drop_.stopSignal() != 0) return Next::Ended;

    // Told in the order of the files, whatever order Ghostscript finished them in.
    for (const Conversion& conversion : drop_.files)
        if (tellOutcome(conversion) == Next::Ended) return Next::Ended;
    // Ghostscript ran and failed on some file: what fails later is not its start.
    if (drop_.anyFailed()) routes_.arm(Route::Pdf);
    return Next::GoOn;
}

Next modOrvane::tellOutcome(const Conversion& conversion) {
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

MainResult modOrvane::ended() const {
    // The status a shell gives a program that a signal ended.
    if (const int signal = drop_.stopSignal(); signal != 0) return MainResult{false, 128 + signal};
    return MainResult{false, drop_.allConverted() && !routes_.failureReported() ? 0 : 1};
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
