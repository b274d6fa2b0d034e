/*
 * Answers `--help` and `--version` when one of them is the only argument, before any conversion.
 * informationOptionAnswer first checks that the argument matches, then checks that no file of that
 * name exists, and only then builds the text. The help text names the platform's settings file,
 * and the version text comes from the build settings.
 */
#include "platform/linux/command_line.h"

#include <sys/stat.h>

#include "build_settings.h"

namespace orvane {

namespace {

// Title, a space, then major.minor.revision and a newline; versions 2, 1 and 0 give "<title>
// 2.1.0\n".
std::string versionText() {
    return std::string(build::kApplicationTitle) + " " + std::to_string(build::kVersionMajor) + "." +
           std::to_string(build::kVersionMinor) + "." + std::to_string(build::kVersionRevision) + "\n";
}

// The settings path appears twice, once in the English part and once in the Japanese part.
std::string helpText(const std::string& settingsFile) {
    return "Usage: orvane [--merge] [FILE.ps ...]\n"
           "Converts PostScript files into PDF with Ghostscript (gs), then does what the\n"
           "settings ask for: open the PDF, copy the Ghostscript command to the clipboard,\n"
           "move the PostScript file to the trash, open the output folder.\n"
           "Started without a file, it opens its settings window.\n"
           "  --merge    join the files into one PDF, a bookmark for each\n"
           "  --help     show this help\n"
           "  --version  show the version\n"
           "Settings: " + settingsFile + "\n"
           "Exit status: 0 when Ghostscript succeeded and nothing went wrong, 1 otherwise.\n"
           "\n"
           "使い方: orvane [--merge] [ファイル.ps ...]\n"
           "PostScript ファイルを Ghostscript (gs) で PDF に変換し、設定に従って PDF を開く、\n"
           "コマンドをクリップボードに送る、PS ファイルをゴミ箱に移動する、出力先フォルダを開く、\n"
           "を行います。ファイルなしで起動すると設定画面を開きます。\n"
           "  --merge    ファイルを1つのPDFにまとめます（ファイルごとにしおり）\n"
           "  --help     この説明を表示します\n"
           "  --version  バージョンを表示します\n"
           "設定ファイル: " + settingsFile + "\n"
           "終了コード: Ghostscript が成功し、問題がなければ 0、それ以外は 1。\n"
           "\n"
           "See orvane(1).\n";
}

// lstat: a dangling symbolic link of that name is a file the user made too.
bool fileExists(const std::string& name) {
    struct stat facts {};
    return ::lstat(name.c_str(), &facts) == 0;
}

}  // namespace

std::optional<std::string> informationOptionAnswer(const std::vector<std::string>& arguments,
                                                   const Platform& platform) {
    // "--help" together with any other argument gives no answer, so every argument is taken as a
    // file.
    if (arguments.size() != 1) return std::nullopt;
    const std::string& option = arguments.front();
    if (option != "--help" && option != "--version") return std::nullopt;
    // Checked only after the name matched, so lstat runs for these two names alone.
    if (fileExists(option)) return std::nullopt;
    return option == "--help" ? helpText(platform.settingsFilePath()) : versionText();
}

}  // namespace orvane
