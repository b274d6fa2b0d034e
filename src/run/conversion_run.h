#pragma once
// One drop's conversion, from its files to its end: the output folder resolved for
// it, what can be known before Ghostscript starts checked for every file, Ghostscript
// run on the files (several at once) while each previous PDF is kept aside, what
// became of each file told in their order, the completion actions the user chose
// carried out once for all the files. A run lives as long as its drop; what outlives
// drops (the settings, the windows, the platform) it is lent by the session.

#include <string>

#include "folder/modFolder.h"
#include "platform/platform.h"
#include "run/conversion.h"
#include "run/conversion_checks.h"
#include "run/failure_routes.h"
#include "run/ghostscript_command.h"
#include "run/notices.h"
#include "settings/run_settings.h"
#include "windows/forms.h"

namespace orvane {

// How a run ended, for the session to report.
struct RunResult {
    int exitStatus = 0;  // 0: every file converted and no failure reported; 128 + N: stopped by signal N
};

// What a run is lent by the session that outlives it.
struct RunPlaces {
    Platform& platform;
    Forms& forms;
    Notices& notices;
    modFolder& folder;
};

class ConversionRun {
public:
    // `lead` is the file whose folder Select mode asks in first (the first with a name).
    ConversionRun(RunPlaces places, const RunSettings& settings, Drop drop, std::string leadFolder);

    RunResult run();

private:
    // How the steps ended: the ending sequence (closing the windows) follows, or the
    // run is over already.
    enum class Ending { WithSequence, Over };
    Ending steps();
    // The folder chosen for all the files (Select and the fixed mode), or each file's
    // own; false: the user cancelled, and the run ends.
    bool resolveOutputFolder();
    // Runs Ghostscript on the files not refused, several at once, then tells what
    // became of each.
    Next convertEach();
    // A merge whose command line Windows would not start Ghostscript with.
    bool mergeTooLong(const GhostscriptProgram& ghostscript, const PdfKindFiles& kind);
    Next tellOutcome(const Conversion& conversion);
    RunResult ended() const;

    Platform& platform_;
    Forms& forms_;
    modFolder& folder_;
    const RunSettings& settings_;
    Drop drop_;
    std::string leadFolder_;
    std::string chosenFolder_;  // the one output folder of Select and the fixed mode; empty: each file's own
    FailureRoutes routes_;
    ConversionChecks checks_;
};

}  // namespace orvane
