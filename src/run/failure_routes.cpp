#include "run/failure_routes.h"

#include "run/run_messages.h"

namespace orvane {

namespace {

std::string withFile(const std::string& text, const std::string& file) {
    return file.empty() ? text : text + "\n" + file;
}

std::string withLine(const std::string& text, const std::string& line) {
    return line.empty() ? text : text + "\n" + line;
}

}  // namespace

FailureRoutes::FailureRoutes(PathStyle pathStyle, const ProcessContext& process, Diagnostics& diagnostics,
                             Notices& notices, Forms& forms)
    : pathStyle_(pathStyle), process_(process), diagnostics_(diagnostics), notices_(notices), forms_(forms) {}

void FailureRoutes::arm(Route route, std::string subject) {
    route_ = route;
    subject_ = std::move(subject);
}

Next FailureRoutes::follow(const Failure& failure, const std::string& file) {
    if (stopSignalArrived()) return Next::Ended;
    report(failure);
    if (route_ == Route::None) return Next::Ended;
    // A failure while the route's own message is shown is not routed again.
    if (!notices_.tell(withLine(message(file), explanationOf(failure))) || stopSignalArrived()) return Next::Ended;
    if (route_ != Route::Ghostscript) return Next::GoOn;
    // The run ends with its windows closed; a window that does not close now is only
    // reported, as nothing is left to tell.
    closeWindows([this](const Failure& closing) {
        report(closing);
        return Next::Ended;
    });
    return Next::Ended;
}

Next FailureRoutes::followIfFailed(const Status& operation, const std::string& file) {
    return operation ? Next::GoOn : follow(operation.failure(), file);
}

Next FailureRoutes::tell(const std::string& text, const std::string& file, const std::string& detail) {
    if (stopSignalArrived()) return Next::Ended;
    const Status told = notices_.tell(withLine(withFile(text, file), detail));
    return stopSignalArrived() ? Next::Ended : followIfFailed(told, file);
}

Next FailureRoutes::tellFailure(const std::string& text, const std::string& file, const std::string& detail) {
    failureReported_ = true;
    return tell(text, file, detail);
}

void FailureRoutes::endingSequence() {
    if (stopSignalArrived()) return;
    closeWindows([this](const Failure& failure) { return follow(failure); });
}

void FailureRoutes::closeWindows(const std::function<Next(const Failure&)>& failed) {
    for (auto close : {&Forms::closeAbout, &Forms::closeSettings}) {
        const Status closed = (forms_.*close)();
        if (!closed && failed(closed.failure()) == Next::Ended) return;
    }
}

void FailureRoutes::report(const Failure& failure) {
    failureReported_ = true;
    diagnostics_.reportFailure(failure.reason);
}

std::string FailureRoutes::message(const std::string& file) const {
    switch (route_) {
        case Route::Ghostscript:
            // Each program names the Ghostscript it runs: the Linux one runs gs.
            return pathStyle_ == PathStyle::Posix ? message::kGhostscriptRouteGs
                                                             : message::kGhostscriptRoute;
        case Route::Pdf:
            return withFile(message::kPdfRoute, file);
        case Route::Folder:
            return message::kFolderRoute + subject_;
        case Route::None:
            break;
    }
    return {};
}

std::string explanationOf(const Failure& failure) {
    switch (failure.kind) {
        case FailureKind::ClipboardKeeperMissing:
            return std::string(message::kKeeperMissingBefore) + failure.subject + message::kKeeperMissingAfter;
        case FailureKind::NoDisplay:
            return message::kNoDisplay;
        case FailureKind::TrashNotWritable:
            return message::kTrashNotWritable;
        case FailureKind::NoProgramForType:
            return message::kNoProgramForType;
        // The Ghostscript route's text speaks of a program not found; this one was
        // there, and the system said why it did not start (too many open files...).
        case FailureKind::GhostscriptFailed:
            return std::string(message::kNotStartedBefore) + (failure.subject.empty() ? "" : ": " + failure.subject) +
                   message::kNotStartedAfter;
        // The routes' own texts say these.
        case FailureKind::Other:
        case FailureKind::FileMissing:
        case FailureKind::GhostscriptNotFound:
        case FailureKind::Declined:
            break;
    }
    return {};
}

}  // namespace orvane
