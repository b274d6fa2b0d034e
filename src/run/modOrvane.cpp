#include "run/modOrvane.h"

#include <cstdlib>

#include "build_settings.h"
#include "run/ghostscript_command.h"

namespace orvane {

namespace {

char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

bool isOn(const std::string& flag) { return flag == kYes; }

// The file name record takes a text holding a quote as quoted and drops its outer
// characters; a path that holds one itself (possible on Linux) goes in quoted.
std::string asArgument(const std::string& path) {
    return path.find('"') == std::string::npos ? path : '"' + path + '"';
}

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
    takeArgument();

    if (inFile_.Name().empty()) {
        if (forms_.showSettings()) return MainResult{true, 0};
        (void)platform_.messageBox(build::kApplicationTitle, message::kSettingsWindowUnavailable);
        return MainResult{false, 1};
    }

    if (!resolveOutputFolder()) return ended();
    if (!runGhostscript()) return ended();
    // A failed conversion leaves no PDF to open, and its source must not be thrown away.
    if (converted_ && isOn(settings_.CmdPDFOpen) && !pdfStep()) return ended();
    if (isOn(settings_.CmdCopy) && !clipboardStep()) return ended();
    if (converted_ && isOn(settings_.CmdPSKill) && !recycleStep()) return ended();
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
}

void modOrvane::takeArgument() {
    const std::string argument = platform_.argumentText();
    if (!argument.empty()) inFile_.FileName(argument);
    // A relative path names a file in the current folder; taking it absolute now
    // means Ghostscript, the recycle bin and the output folder all see that file.
    if (!inFile_.Name().empty()) inFile_.FileName(asArgument(platform_.absolutePath(inFile_.FullPath())));
}

bool modOrvane::resolveOutputFolder() {
    std::string& outPath = settings_.OutPath;
    if (outPath == kModeDefault) {
        outPath = inFile_.Path();
    } else if (outPath == kModeSelect) {
        // Without an owner window the dialog still works; it just is not tied to one.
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
    // A root ("C:\", "/") or a folder written with its closing separator now ends in
    // two; only that last doubling goes, a network path's leading pair stays.
    const std::string doubled(2, separator_);
    if (outPath.size() >= 2 && outPath.ends_with(doubled)) outPath.pop_back();
    return true;
}

bool modOrvane::runGhostscript() {
    route_ = Route::Ghostscript;
    // Not found is reported as a start that failed: the same route, the same message.
    const Outcome<GhostscriptProgram> ghostscript = platform_.findGhostscript();
    if (!ghostscript) return followRoute();
    const ProgramCall call = composeGhostscriptCall(platform_.pathStyle(), *ghostscript,
                                                    settings_.OutPath + inFile_.Name() + ".pdf", inFile_.FullPath());
    gsCommand_ = call.commandLine;

    const Outcome<ProgramExit> exit = platform_.runProgram(call);
    if (!exit) return followRoute();

    converted_ = exit->succeeded();
    if (!converted_) {
        failureReported_ = true;
        if (!tell(conversionFailureText(*exit))) return false;
    }
    return true;
}

bool modOrvane::pdfStep() {
    route_ = Route::Pdf;
    const Outcome<WindowHandle> owner = forms_.settingsHandle();
    if (!owner) return followRoute();
    if (!platform_.shellOpen(*owner, settings_.OutPath + inFile_.Name() + ".pdf")) return followRoute();
    return true;
}

bool modOrvane::clipboardStep() {
    if (!platform_.clearClipboard() && !followRoute()) return false;
    const bool reachedClipboard = platform_.setClipboardText(gsCommand_).ok();
    if (!reachedClipboard && !followRoute()) return false;
    // Only say the command is on the clipboard when it really is.
    if (reachedClipboard && !tell(message::kClipboardDone)) return false;
    return true;
}

bool modOrvane::recycleStep() {
    const Outcome<WindowHandle> owner = forms_.settingsHandle();
    if (!owner && !followRoute()) return false;

    const Outcome<int> result = platform_.moveToRecycleBin(owner ? *owner : WindowHandle{0}, inFile_.FullPath());
    if (!result && !followRoute()) return false;
    if (result && *result == 0) return true;

    failureReported_ = true;
    return tell(message::kRecycleFailed);
}

bool modOrvane::folderStep() {
    route_ = Route::Folder;
    const Outcome<WindowHandle> owner = forms_.settingsHandle();
    if (!owner) return followRoute();
    if (!platform_.shellOpen(*owner, settings_.OutPath)) return followRoute();
    return true;
}

bool modOrvane::tell(const std::string& text) {
    if (platform_.messageBox(build::kApplicationTitle, text)) return true;
    return followRoute();
}

bool modOrvane::followRoute() {
    failureReported_ = true;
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
        if ((forms_.*close)()) continue;
        failureReported_ = true;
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
            return message::kPdfRoute;
        case Route::Folder:
            return message::kFolderRoute + settings_.OutPath;
        case Route::None:
            break;
    }
    return {};
}

MainResult modOrvane::ended() const { return MainResult{false, converted_ && !failureReported_ ? 0 : 1}; }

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
