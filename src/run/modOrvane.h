#pragma once
// The start-up procedure and the conversion run: read Setting.ini, take the file
// from the command line, resolve the output folder, run Ghostscript and wait for it,
// carry out the completion actions the user chose, and report failures.

#include <string>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/platform.h"
#include "run/run_settings.h"
#include "windows/forms.h"

namespace orvane {

// The messages of the conversion run.
namespace message {
inline constexpr const char* kGhostscriptRoute = "gswim32c.exe のパスが通っていないか、ファイルパスが不正です。";
inline constexpr const char* kPdfRoute = "PDFファイルが見つかりません。";
inline constexpr const char* kClipboardDone = "クリップボードにコマンドを送信しました。";
inline constexpr const char* kRecycleFailed = "PSファイルが見つかりません。0";
inline constexpr const char* kFolderRoute = "フォルダが見つかりません。 ";  // followed by the output folder
inline constexpr const char* kConversionFailed = "PDFファイルを作成できませんでした。";
inline constexpr const char* kSettingsWindowUnavailable = "設定ウィンドウを表示できません。";
}  // namespace message

// How Main left off.
struct MainResult {
    bool settingsWindowShown = false;  // the program now lives as long as its windows
    int exitStatus = 0;                // 0: Ghostscript ran and succeeded and no failure was reported
};

class modOrvane {
public:
    explicit modOrvane(Platform& platform);

    MainResult Main();

    // The state a run leaves behind, for whoever looks after it.
    const clsNewFileManage& InFile() const { return inFile_; }
    const RunSettings& Settings() const { return settings_; }
    const std::string& GsCommand() const { return gsCommand_; }

private:
    // Exactly one route is armed from the start of Ghostscript on; it decides what
    // a failed operation tells the user and where the run goes on.
    enum class Route { None, Ghostscript, Pdf, Folder };

    void loadRunSettings();
    void takeArgument();
    bool resolveOutputFolder();  // false: the user cancelled, the run has ended
    bool runGhostscript();       // false: the run has ended
    bool pdfStep();              // each step: false when the run has ended
    bool clipboardStep();
    bool recycleStep();
    bool folderStep();

    // An operation failed: follow the armed route. True when the run goes on.
    bool followRoute();
    // Shows a message; a box that cannot be shown is itself a failure of the run.
    bool tell(const std::string& text);
    // Closes both windows; `followingRoute` is set for the ending that route 1 runs,
    // where any further failure ends the program at once.
    void endingSequence(bool followingRoute = false);
    std::string routeMessage() const;
    MainResult ended() const;

    Platform& platform_;
    char separator_;
    clsNewFileManage inFile_;
    clsNewFileManage iniFile_;
    RunSettings settings_;
    std::string gsCommand_;
    modFolder folder_;
    Forms forms_;

    Route route_ = Route::None;
    bool converted_ = false;       // Ghostscript ran and reported success
    bool failureReported_ = false;
};

// The program: Main, then the windows' event loop when the settings window is up,
// then the end of the process with the run's status.
[[noreturn]] void RunProgram(Platform& platform);

}  // namespace orvane
