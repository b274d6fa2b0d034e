#pragma once
// What the run does when an operation fails. From the start of Ghostscript on,
// exactly one route is armed; it decides what the user is told and whether the run
// goes on. Every failure takes the same way through it, whether a completion step,
// a message box or the closing of a window failed.

#include <functional>
#include <string>

#include "platform/platform.h"
#include "run/notices.h"
#include "windows/forms.h"

namespace orvane {

// Where the run goes after something happened.
enum class Next {
    GoOn,
    Ended,  // the run has ended; nothing further is done
};

class FailureRoutes {
public:
    enum class Route {
        None,         // nothing armed yet: a failure ends the run without a word
        Ghostscript,  // Ghostscript could not be started: its message, then the run ends
        Pdf,          // the PDF's message, naming the file concerned; the run goes on
        Folder,       // the folder's message, naming the folder; the run goes on
    };

    // Messages go to `notices`; the reasons of failures to the platform, for whoever
    // looks after the program. `process` tells whether a stop signal arrived.
    FailureRoutes(PathStyle pathStyle, const ProcessContext& process, Diagnostics& diagnostics, Notices& notices,
                  Forms& forms);

    // `subject` is what the route's message names whatever failed: the output folder
    // for the folder route, nothing for the others.
    void arm(Route route, std::string subject = {});

    // An operation failed: its reason goes to the platform (to whoever looks after the
    // program), the armed route's message to the user. With several files, `file` is
    // the one the operation concerned, named on the PDF route's message. On the
    // Ghostscript route the run ends here, its windows closed.
    Next follow(const Failure& failure, const std::string& file = {});
    Next followIfFailed(const Status& operation, const std::string& file = {});

    // Shows a message, followed by `file` and then `detail` on lines of their own when
    // given; a box that cannot be shown is itself a failure, followed like any other.
    Next tell(const std::string& text, const std::string& file = {}, const std::string& detail = {});
    // Tells the user of something that went wrong: the run no longer ends as a success.
    Next tellFailure(const std::string& text, const std::string& file = {}, const std::string& detail = {});

    // The end of every run that got past its start: both windows close; a window that
    // does not close is a failure, followed like any other.
    void endingSequence();

    // A failure was met: told to the user or handed to the platform.
    bool failureReported() const { return failureReported_; }

    // A stop signal arrived: the run ends at the step it is in, as a program ended by
    // that signal would, without a word and without anything further. Every route
    // ends so, before its message and after it (a box open when the signal came has
    // closed); the steps ask it between their actions.
    bool stopSignalArrived() const { return process_.stopSignal() != 0; }

private:
    // Closes the version window, then the settings window; `failed` says whether the
    // closing goes on after a window that did not close.
    void closeWindows(const std::function<Next(const Failure&)>& failed);
    void report(const Failure& failure);
    std::string message(const std::string& file) const;

    PathStyle pathStyle_;
    const ProcessContext& process_;
    Diagnostics& diagnostics_;
    Notices& notices_;
    Forms& forms_;
    Route route_ = Route::None;
    std::string subject_;
    bool failureReported_ = false;
};

// The line that says what really failed, where a route's message names something else
// (the clipboard's keeper missing under the Ghostscript route's text); "" where the
// message says it already.
std::string explanationOf(const Failure& failure);

}  // namespace orvane
