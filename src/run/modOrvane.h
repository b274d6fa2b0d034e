#pragma once
// The start-up procedure and the conversion run: read Setting.ini, take the file (or
// the files of one drop) from the command line, resolve the output folder, check what
// can be known before Ghostscript starts, run Ghostscript on each file and wait for
// it while the previous PDF is kept aside, carry out the completion actions the user
// chose once for all the files, and report failures.

#include <string>
#include <vector>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/platform.h"
#include "run/previous_pdf.h"
#include "settings/run_settings.h"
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
inline constexpr const char* kConversionCancelled = "変換を中止しました。";
inline constexpr const char* kSettingsWindowUnavailable = "設定ウィンドウを表示できません。";
// Before Ghostscript starts; each is followed by a line break and the path concerned.
inline constexpr const char* kInputMissing = "変換するファイルが見つかりません。";
inline constexpr const char* kOutputFolderMissing = "PDFファイルの出力先フォルダが見つかりません。";
inline constexpr const char* kPdfNotWritable =
    "PDFファイルに書き込めません。他のプログラムで開いていないか、フォルダに書き込めるか確認してください。";
inline constexpr const char* kSameFile = "変換するファイルと作成するPDFファイルが同じファイルです。";
inline constexpr const char* kSamePdf = "一緒に指定した別のファイルと同じPDFファイルになるため、変換しませんでした。";
inline constexpr const char* kNameUnusable = "ファイル名に Ghostscript が扱えない文字が含まれています。";
inline constexpr const char* kNoPdfName = "ファイル名からPDFファイルの名前を決められません。";
// Follows kConversionFailed when Ghostscript reported success for a PDF without its end.
inline constexpr const char* kPdfIncomplete = "（PDFファイルが最後まで書かれていません。ディスクの空きを確認してください）";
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

    // The state a run leaves behind, for whoever looks after it; with several files,
    // that of the last one converted.
    const clsNewFileManage& InFile() const { return inFile_; }
    const RunSettings& Settings() const { return settings_; }
    const std::string& GsCommand() const { return gsCommand_; }

private:
    // Exactly one route is armed from the start of Ghostscript on; it decides what
    // a failed operation tells the user and where the run goes on.
    enum class Route { None, Ghostscript, Pdf, Folder };

    // What a check before Ghostscript decided for one file.
    enum class Verdict {
        Convert,
        Skip,      // the user was told why; the other files go on
        RunEnded,  // telling failed, and the run with it
    };

    // One file of the run and what became of it.
    struct Conversion {
        std::string argument;   // as handed to InFile.FileName
        std::string input;      // the PostScript file, as Ghostscript reads it
        std::string name;       // its base name
        std::string outFolder;  // ending in a separator
        std::string command{};  // the Ghostscript command line
        bool refused = false;   // a check before Ghostscript turned it down
        bool started = false;   // Ghostscript ran on it
        bool converted = false; // and reported success with a complete PDF
        std::string pdf() const { return outFolder + name + ".pdf"; }
    };

    void loadRunSettings();
    void takeArguments();
    // A file named again in the same drop (by another spelling or another link, too)
    // is the same work: it is done once.
    void dropRepeatedFiles();
    bool resolveOutputFolder();  // false: the user cancelled, the run has ended
    // The checks before Ghostscript, for every file of the drop before the first
    // Ghostscript starts. False when the run has ended.
    bool checkEach();
    Verdict check(const Conversion& conversion, std::vector<std::string>& pdfsMade);
    bool convertEach();          // false: the run has ended
    bool convert(Conversion& conversion);
    bool runGhostscript(Conversion& conversion, PreviousPdf& previous);
    // Each check tells the user when the file cannot be converted.
    Verdict inputReady(const Conversion& conversion);
    Verdict outputFolderReady(const std::string& folder, const Conversion* concerning);
    Verdict pdfReady(const Conversion& conversion);
    // Tells why the file is not converted: the text, the path it is about (bytes that
    // are no UTF-8 shown as U+FFFD) and, with several files, the file when that is
    // another path.
    Verdict refuse(const char* text, const std::string& path, const Conversion* concerning);
    // Ghostscript reported success: whether the PDF has its end, as a PDF must.
    bool pdfComplete(const std::string& pdf);
    bool pdfStep();              // each step: false when the run has ended
    bool clipboardStep();
    bool recycleStep();
    bool folderStep();

    // An operation failed: hand its reason to the platform, follow the armed route.
    // True when the run goes on.
    bool followRoute(const Failure& failure);
    // Shows a message; a box that cannot be shown is itself a failure of the run.
    bool tell(const std::string& text);
    // Closes both windows; `followingRoute` is set for the ending that route 1 runs,
    // where any further failure ends the program at once.
    void endingSequence(bool followingRoute = false);
    std::string routeMessage() const;
    // With several files, a message about one of them names it on a line of its own.
    std::string concerningLine() const;
    void concern(const Conversion& conversion);
    bool anyStarted() const;
    bool anyConverted() const;
    MainResult ended() const;

    Platform& platform_;
    char separator_;
    clsNewFileManage inFile_;
    clsNewFileManage iniFile_;
    RunSettings settings_;
    std::string outMode_;         // the Path setting as read
    std::string chosenFolder_;    // the output folder of the Select and the fixed mode
    std::string gsCommand_;
    modFolder folder_;
    Forms forms_;

    std::vector<Conversion> conversions_;
    std::string concerning_;      // the file the current operation concerns, with several
    std::string routeFolder_;     // the folder route 3 names

    Route route_ = Route::None;
    bool failureReported_ = false;
    int stopSignal_ = 0;          // the signal that had the run stopped, if one did
};

// The program: Main, then the windows' event loop when the settings window is up,
// then the end of the process with the run's status.
[[noreturn]] void RunProgram(Platform& platform);

}  // namespace orvane
