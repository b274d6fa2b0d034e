#include "run/modOrvane.h"

#include <algorithm>
#include <cstdlib>

#include "build_settings.h"
#include "run/dropped_files.h"
#include "run/file_place.h"
#include "run/merge_order.h"
#include "settings/settings_file.h"

namespace orvane {

modOrvane::modOrvane(Platform& platform)
    : platform_(platform), iniFile_(platform), folder_(platform), forms_(platform, settings_, iniFile_, folder_),
      notices_(platform) {}

MainResult modOrvane::Main() {
    loadRunSettings();
    Drop drop = dropOf({platform_.argumentText(), platform_.argumentList()});
    if (namesNoFile(drop)) {
        // The window itself tells an unreadable Setting.ini once it shows.
        if (forms_.showSettings()) return MainResult{true, 0};
        (void)notices_.tell(message::kSettingsWindowUnavailable);
        return MainResult{false, 1};
    }
    if (!settings_.Unreadable.empty()) return MainResult{false, refuseUnreadableSettings().exitStatus};
    return MainResult{false, convert(std::move(drop)).exitStatus};
}

RunResult modOrvane::runDrop(const DropArguments& arguments) {
    loadRunSettings();
    Drop drop = dropOf(arguments);
    if (namesNoFile(drop)) return RunResult{};
    if (!settings_.Unreadable.empty()) return refuseUnreadableSettings();
    return convert(std::move(drop));
}

RunResult modOrvane::refuseUnreadableSettings() {
    // Its defaults would put the PDF elsewhere and leave out the actions the user
    // chose: nothing is converted, as with any refusal before Ghostscript.
    (void)notices_.tell(settings_.Unreadable);
    return RunResult{1};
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
    // The file is read once, whole: every key from the same text.
    SettingsText read = readSettingsText(platform_, iniFile_.FullPath());
    settings_ = runSettingsFrom(read.text);
    settings_.Unreadable = std::move(read.message);
}

Drop modOrvane::dropOf(DropArguments arguments) {
    const bool merge = takeMergeSwitch(platform_, arguments.text, arguments.words);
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
    // One file is converted as it would be without the switch.
    if (merge && drop.files.size() > 1) mergeFiles(drop);
    return drop;
}

void modOrvane::mergeFiles(Drop& drop) {
    std::vector<Conversion>& files = drop.files;
    const PathStyle style = platform_.pathStyle();
    std::sort(files.begin(), files.end(),
              [style](const Conversion& a, const Conversion& b) { return mergesBefore(style, a.input, b.input); });
    // Named after the first file, so that it never replaces the PDF that file alone
    // makes; a first file without a name leaves it none, which the checks refuse.
    Conversion merge = files.front();
    if (!merge.name.empty()) merge.name += message::kMergedPdfSuffix;
    for (Conversion& file : files) merge.merged.push_back(MergedFile{std::move(file.given), std::move(file.input)});
    files = {std::move(merge)};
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
    return drop.files.empty() ||
           (drop.files.size() == 1 && !drop.files.front().isMerge() && drop.files.front().name.empty());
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
