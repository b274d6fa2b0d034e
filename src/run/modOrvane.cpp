#include "run/modOrvane.h"

#include <algorithm>
#include <cstdlib>

#include "build_settings.h"
#include "run/dropped_files.h"
#include "run/file_place.h"

namespace orvane {

modOrvane::modOrvane(Platform& platform)
    : platform_(platform), iniFile_(platform), folder_(platform), forms_(platform, settings_, iniFile_, folder_),
      notices_(platform) {}

MainResult modOrvane::Main() {
    loadRunSettings();
    Drop drop = dropOf({platform_.argumentText(), platform_.argumentList()});
    if (namesNoFile(drop)) {
        if (forms_.showSettings()) return MainResult{true, 0};
        (void)notices_.tell(message::kSettingsWindowUnavailable);
        return MainResult{false, 1};
    }
    return MainResult{false, convert(std::move(drop)).exitStatus};
}

RunResult modOrvane::runDrop(const DropArguments& arguments) {
    loadRunSettings();
    Drop drop = dropOf(arguments);
    if (namesNoFile(drop)) return RunResult{};
    return convert(std::move(drop));
}

RunResult modOrvane::convert(Drop drop) {
    // The first file with a name leads: its folder is where Select mode asks first.
    const auto lead = std::find_if(drop.files.begin(), drop.files.end(),
                                   [](const Conversion& c) { return !c.name.empty(); });
    std::string leadFolder = (lead != drop.files.end() ? *lead : drop.files.front()).outFolder;
    ConversionRun run({platform_, forms_, notices_, folder_}, settings_, std::move(drop), std::move(leadFolder));
    return run.run();
}

void modOrvane::loadRunSettings() {
    iniFile_.FileName(platform_.settingsFilePath());

    settings_.OutPath = iniFile_.ReadINI(kSectionPdfOut, kKeyPath);
    if (settings_.OutPath.empty()) settings_.OutPath = kModeDefault;
    settings_.CmdCopy = iniFile_.ReadINI(kSectionCommand, kKeyCopy);
    settings_.CmdOpen = iniFile_.ReadINI(kSectionCommand, kKeyOpen);
    settings_.CmdPDFOpen = iniFile_.ReadINI(kSectionCommand, kKeyPdfOpen);
    settings_.CmdPSKill = iniFile_.ReadINI(kSectionCommand, kKeyPsKill);
}

Drop modOrvane::dropOf(const DropArguments& arguments) {
    Drop drop;
    if (arguments.text.empty()) return drop;
    clsNewFileManage record(platform_);
    record.FileName(arguments.text);
    for (const DroppedFile& file : droppedFiles(platform_, record.FullPath(), arguments.words)) {
        record.FileName(file.argument);
        drop.files.push_back(Conversion{.argument = file.argument,
                                        .given = file.given,
                                        .input = record.FullPath(),
                                        .name = record.Name(),
                                        .outFolder = record.Path()});
    }
    dropRepeatedFiles(drop);
    return drop;
}

void modOrvane::dropRepeatedFiles(Drop& drop) {
    if (drop.files.size() < 2) return;
    std::vector<std::string> seen;
    std::vector<Conversion> once;
    for (Conversion& conversion : drop.files) {
        std::string place = nameKey(platform_, conversion.input);
        if (std::find(seen.begin(), seen.end(), place) != seen.end()) continue;
        seen.push_back(std::move(place));
        once.push_back(std::move(conversion));
    }
    drop.files = std::move(once);
}

bool modOrvane::namesNoFile(const Drop& drop) {
    return drop.files.empty() || (drop.files.size() == 1 && drop.files.front().name.empty());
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
