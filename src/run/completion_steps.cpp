#include "run/completion_steps.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "run/run_messages.h"

namespace orvane {

namespace {

bool isOn(const std::string& flag) { return flag == kYes; }

// The clipboard's line break, as the platform's text editors expect it.
const char* lineBreakOf(PathStyle style) { return style == PathStyle::Windows ? "\r\n" : "\n"; }

}  // namespace

CompletionSteps::CompletionSteps(Desktop& desktop, FileSystem& files, Diagnostics& diagnostics, Forms& forms, FailureRoutes& routes, const Drop& drop)
    : desktop_(desktop), files_(files), diagnostics_(diagnostics), forms_(forms), routes_(routes), drop_(drop) {}

Next CompletionSteps::run(const RunSettings& settings) {
    // A failed conversion leaves no PDF to open, and its source must not be thrown away.
    if (drop_.anyConverted() && isOn(settings.CmdPDFOpen) && openPdfs() == Next::Ended) return Next::Ended;
    if (isOn(settings.CmdCopy) && copyCommands() == Next::Ended) return Next::Ended;
    if (drop_.anyConverted() && isOn(settings.CmdPSKill) && recycleInputs() == Next::Ended) return Next::Ended;
    // The folder step's route goes on into the ending sequence after its message.
    return isOn(settings.CmdOpen) ? openFolders() : stopped();
}

// Asked before every action: one a stop signal came before is not carried out.
Next CompletionSteps::stopped() const { return routes_.stopSignalArrived() ? Next::Ended : Next::GoOn; }

Next CompletionSteps::openPdfs() {
    routes_.arm(FailureRoutes::Route::Pdf);
    for (const Conversion& conversion : drop_.files) {
        if (!conversion.converted()) continue;
        if (stopped() == Next::Ended) return Next::Ended;
        if (routes_.followIfFailed(shellOpen(conversion.pdf()), drop_.named(conversion)) == Next::Ended)
            return Next::Ended;
    }
    return Next::GoOn;
}

Next CompletionSteps::copyCommands() {
    std::string commands;
    for (const Conversion& conversion : drop_.files) {
        if (!conversion.started()) continue;
        if (!commands.empty()) commands += lineBreakOf(files_.pathStyle());
        commands += conversion.ghostscript->lineToPaste;
    }
    if (stopped() == Next::Ended) return Next::Ended;
    if (routes_.followIfFailed(desktop_.clearClipboard()) == Next::Ended || stopped() == Next::Ended)
        return Next::Ended;
    const Status placed = desktop_.setClipboardText(commands);
    if (routes_.followIfFailed(placed) == Next::Ended) return Next::Ended;
    // Only say the command is on the clipboard when it really is.
    return placed ? routes_.tell(message::kClipboardDone) : Next::GoOn;
}

Next CompletionSteps::recycleInputs() {
    // Every file a converted PDF was made of, with the file a message about it names.
    struct Input {
        std::string path;
        std::string named;
    };
    std::vector<Input> inputs;
    for (const Conversion& conversion : drop_.files) {
        if (!conversion.converted()) continue;
        if (!conversion.isMerge()) inputs.push_back({conversion.input, drop_.named(conversion)});
        for (const MergedFile& file : conversion.merged) inputs.push_back({file.input, file.input});
    }
    // A symbolic link dropped with the file it leads to goes first: once its target is
    // in the recycle bin it leads nowhere, and a trash takes no such link.
    std::vector<const Input*> order;
    for (bool links : {true, false})
        for (const Input& input : inputs)
            if (isLink(input.path, inputs.size()) == links) order.push_back(&input);
    for (const Input* input : order)
        if (stopped() == Next::Ended || recycle(input->path, input->named) == Next::Ended) return Next::Ended;
    return Next::GoOn;
}

bool CompletionSteps::isLink(const std::string& path, std::size_t inputs) {
    if (inputs < 2) return false;  // alone, its order is no question
    const std::optional<FileFacts> facts = files_.fileFacts(path);
    return facts && facts->isLink;
}

Next CompletionSteps::recycle(const std::string& input, const std::string& file) {
    const Outcome<WindowHandle> owner = forms_.settingsHandle();
    if (!owner && routes_.follow(owner.failure(), file) == Next::Ended) return Next::Ended;

    const Outcome<int> result = desktop_.moveToRecycleBin(owner ? *owner : WindowHandle{0}, input);
    // "いいえ" to the shell's question keeps the file where it is, as the user chose.
    if (!result && result.failure().kind == FailureKind::Declined) return Next::GoOn;
    // A trash that cannot take the file is the recycle step's own failure, said as
    // the step says it, with the reason beneath.
    const bool trashRefused = !result && result.failure().kind == FailureKind::TrashNotWritable;
    if (!result && !trashRefused && routes_.follow(result.failure(), file) == Next::Ended) return Next::Ended;
    if (result && *result == 0) return Next::GoOn;
    const std::string why = trashRefused ? explanationOf(result.failure()) : std::string();
    if (trashRefused) diagnostics_.reportFailure(result.failure().reason);
    return routes_.tellFailure(message::kRecycleFailed, file, why);
}

Next CompletionSteps::openFolders() {
    std::vector<std::string> opened;
    for (const Conversion& conversion : drop_.files) {
        if (!conversion.started()) continue;
        const std::string& folder = conversion.outFolder;
        if (std::find(opened.begin(), opened.end(), folder) != opened.end()) continue;
        opened.push_back(folder);
        if (stopped() == Next::Ended) return Next::Ended;
        routes_.arm(FailureRoutes::Route::Folder, folder);
        if (routes_.followIfFailed(shellOpen(folder)) == Next::Ended) return Next::Ended;
    }
    return Next::GoOn;
}

Status CompletionSteps::shellOpen(const std::string& target) {
    const Outcome<WindowHandle> owner = forms_.settingsHandle();
    return owner ? desktop_.shellOpen(*owner, target) : Status(owner.failure());
}

}  // namespace orvane
