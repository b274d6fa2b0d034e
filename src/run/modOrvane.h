#pragma once
// The start-up procedure and the conversion run: read Setting.ini, take the file (or
// the files of one drop) from the command line, resolve the output folder, check what
// can be known before Ghostscript starts, run Ghostscript on the files (several at
// once) while each previous PDF is kept aside, tell what became of each file in their
// order, carry out the completion actions the user
// chose once for all the files, and end.

#include <string>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/platform.h"
#include "run/conversion.h"
#include "run/conversion_checks.h"
#include "run/failure_routes.h"
#include "run/run_messages.h"
#include "settings/run_settings.h"
#include "windows/forms.h"

namespace orvane {

// How Main left off.
struct MainResult {
    bool settingsWindowShown = false;  // the program now lives as long as its windows
    int exitStatus = 0;                // 0: Ghostscript ran and succeeded and no failure was reported
};

class modOrvane {
public:
    explicit modOrvane(Platform& platform);

    MainResult Main();

private:
    void loadRunSettings();
    void takeArguments();
    // A file named again in the same drop by the same name (another spelling of its
    // folder, a relative path) is the same work: it is done once. Another name of it
    // (a link) is a file of its own, with its own PDF and its own way to the trash.
    void dropRepeatedFiles();
    bool namesNoFile() const;  // the settings window, then, and no conversion
    bool resolveOutputFolder();  // false: the user cancelled, the run has ended
    // Runs Ghostscript on the files not refused, several at once, then tells what
    // became of each.
    Next convertEach();
    Next tellOutcome(const Conversion& conversion);
    MainResult ended() const;

    Platform& platform_;
    char separator_;
    clsNewFileManage inFile_;     // the file that leads the drop: its folder is where Select mode asks first
    clsNewFileManage iniFile_;
    RunSettings settings_;        // as the settings window, loaded hidden as an owner, reads them
    std::string chosenFolder_;    // the output folder of the Select and the fixed mode; empty: each file's own
    modFolder folder_;
    Forms forms_;
    FailureRoutes routes_;
    Drop drop_;
    ConversionChecks checks_;
};

// The program: Main, then the windows' event loop when the settings window is up,
// then the end of the process with the run's status.
[[noreturn]] void RunProgram(Platform& platform);

}  // namespace orvane
