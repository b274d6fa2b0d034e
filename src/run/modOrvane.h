#pragma once
// The program's session and its start-up procedure. A session lives as long as the
// program: it holds the settings file, the windows, the folder chooser, the notices
// and the platform. Main reads Setting.ini and takes the command line: a drop is
// converted by a run of its own (run/conversion_run), and a start without a file
// shows the settings window. A program that stays running hands the session one drop
// after another.

#include <string>
#include <vector>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/platform.h"
#include "run/conversion.h"
#include "run/conversion_run.h"
#include "run/notices.h"
#include "run/run_messages.h"
#include "settings/run_settings.h"
#include "windows/forms.h"

namespace orvane {

// How Main left off.
struct MainResult {
    bool settingsWindowShown = false;  // the program now lives as long as its windows
    int exitStatus = 0;                // 0: Ghostscript ran and succeeded and no failure was reported
};

// What one drop names, as the system hands it over: the text after the program's own
// name, and the same arguments one by one.
struct DropArguments {
    std::string text;
    std::vector<std::string> words;
};

class modOrvane {
public:
    explicit modOrvane(Platform& platform);

    // The program's start: the command line's drop, or the settings window.
    MainResult Main();
    // One drop more in this session, with the settings as Setting.ini says now; a drop
    // that names no file converts nothing.
    RunResult runDrop(const DropArguments& arguments);

private:
    void loadRunSettings();
    // Setting.ini is there but could not be read: told, and nothing converted.
    RunResult refuseUnreadableSettings();
    // The files the arguments name, each named once; with the merge switch and more
    // than one file, a merge of them all.
    Drop dropOf(DropArguments arguments);
    // The drop's files become one merge, in the order of their names.
    void mergeFiles(Drop& drop);
    // A file named again in the same drop by the same name (another spelling of its
    // folder, a relative path) is the same work: it is done once. Another name of it
    // (a link) is a file of its own, with its own PDF and its own way to the trash.
    void dropRepeatedFiles(Drop& drop);
    // No argument, or one that names no file (a folder's path with its closing
    // separator): the settings window, then, and no conversion.
    static bool namesNoFile(const Drop& drop);
    RunResult convert(Drop drop);

    Platform& platform_;
    clsNewFileManage iniFile_;
    RunSettings settings_;        // as Setting.ini says; the settings window reads them while it loads
    modFolder folder_;
    Forms forms_;
    MessageBoxNotices notices_;
};

// The program: Main, then the windows' event loop when the settings window is up,
// then the end of the process with the run's status.
[[noreturn]] void RunProgram(Platform& platform);

}  // namespace orvane
