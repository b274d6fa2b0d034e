#pragma once
// What the tests of the conversion run share: a platform with a file dropped on the
// icon and Setting.ini beside the program, and the run's calls in a short form.

#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "run/modOrvane.h"

namespace orvane {

inline const std::string kSettingIni = R"(C:\Program Files\Orvane\Setting.ini)";

struct Flags {
    std::string pdfOpen = "No", copy = "No", psKill = "No", open = "No";
};

// Every completion action switched on.
inline const Flags kAll{.pdfOpen = "Yes", .copy = "Yes", .psKill = "Yes", .open = "Yes"};

inline std::string unquoted(const std::string& argument) {
    return argument.find('"') == std::string::npos ? argument : argument.substr(1, argument.size() - 2);
}

// A platform with Setting.ini beside the executable and a file dropped on the icon;
// the file and a fixed output folder exist on its disk.
inline FakePlatform dropped(const std::string& argument, const std::string& outPath = "Default",
                            const Flags& flags = {}) {
    FakePlatform platform;
    platform.arguments = argument;
    if (!argument.empty()) platform.addFile(platform.absolutePath(unquoted(argument)));
    if (outPath != "Default" && outPath != "Select") platform.addFolder(outPath);
    platform.files[kSettingIni] = {{"PDFOUT", "Path", outPath},
                                   {"Command", "Copy", flags.copy},
                                   {"Command", "Open", flags.open},
                                   {"Command", "PDFOpen", flags.pdfOpen},
                                   {"Command", "PSKill", flags.psKill}};
    return platform;
}

// The calls that matter to the user, in order, in a short form.
inline std::vector<std::string> trace(const FakePlatform& platform) {
    std::vector<std::string> steps;
    for (const FakeCall& call : platform.calls()) {
        const auto& op = call.operation;
        const auto& a = call.arguments;
        if (op == "runProgram") steps.push_back("gs");
        else if (op == "createWindow") steps.push_back("create");
        else if (op == "shellOpen") steps.push_back("open " + a[1]);
        else if (op == "clearClipboard") steps.push_back("clear");
        else if (op == "setClipboardText") steps.push_back("set");
        else if (op == "messageBox") steps.push_back("msg " + a[1]);
        else if (op == "moveToRecycleBin") steps.push_back("recycle " + a[1]);
        else if (op == "closeWindow") steps.push_back("close " + a[0]);
        else if (op == "chooseFolder") steps.push_back("browse");
        else if (op == "writeProfileString") steps.push_back("write");
    }
    return steps;
}

// The folder the first Ghostscript run writes its PDF into, as the run resolved it;
// "" when Ghostscript did not run.
inline std::string outputFolder(const FakePlatform& platform) {
    if (platform.programCalls.empty()) return {};
    const char separator = separatorOf(platform.pathStyle());
    for (const std::string& word : platform.programCalls[0].argv) {
        if (!word.starts_with("-sOutputFile=")) continue;
        const std::string pdf = word.substr(std::string("-sOutputFile=").size());
        return pdf.substr(0, pdf.rfind(separator) + 1);
    }
    return {};
}

// A line that ran with the fake's Ghostscript, found on the search path, as the
// clipboard gets it: Ghostscript named by its quoted full path instead of its bare name.
inline std::string pastedFromSearchPath(const std::string& commandLine) {
    const std::string bare = "gswin32c.exe";
    if (!commandLine.starts_with(bare + " ")) return "(not a line that ran from the search path) " + commandLine;
    return R"("C:\gs\bin\gswin32c.exe")" + commandLine.substr(bare.size());
}

inline MainResult runMain(FakePlatform& platform) {
    modOrvane program(platform);
    return program.Main();
}

inline const std::string G = std::string("msg ") + message::kGhostscriptRoute;
inline const std::string P = std::string("msg ") + message::kPdfRoute;
inline const std::string C = std::string("msg ") + message::kClipboardDone;
inline const std::string P0 = std::string("msg ") + message::kRecycleFailed;
inline const std::string F = std::string("msg ") + message::kFolderRoute + R"(C:\Work\)";
}  // namespace orvane
