#pragma once
// The messages of the conversion run, byte for byte as the user reads them.

namespace orvane::message {

inline constexpr const char* kGhostscriptRoute = "gswim32c.exe のパスが通っていないか、ファイルパスが不正です。";
// The same for the Linux program, which runs Ghostscript as gs.
inline constexpr const char* kGhostscriptRouteGs = "gs のパスが通っていないか、ファイルパスが不正です。";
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
inline constexpr const char* kPdfNotConvertible = "PDFファイルは変換できません。";
inline constexpr const char* kFolderNotConvertible = "フォルダは変換できません。";
inline constexpr const char* kPdfIsAnotherDroppedFile =
    "作成するPDFファイルが、一緒に指定した別のファイルと同じファイルです。";
inline constexpr const char* kPdfNameTooLong = "PDFファイルの名前が長すぎます。";
// Names Windows would read as another file or as a device.
inline constexpr const char* kNameEndsInDotOrBlank = "ファイル名の末尾が点または空白のため、変換できません。";
inline constexpr const char* kNameReservedByWindows = "Windows で使えない名前のため、変換できません。";
// A merge of several files into one PDF: the joined PDF's name is the first file's
// followed by this; a figure without a box to make its page, and a command line
// longer than Windows starts a program with, are refused before Ghostscript.
inline constexpr const char* kMergedPdfSuffix = "_結合";
inline constexpr const char* kFigureBoxUnusable =
    "EPSファイルのバウンディングボックスが正しくないため、1つのPDFにまとめられません。";
inline constexpr const char* kMergeTooLong = "ファイルが多すぎるため、1つのPDFにまとめられません。";
// The refusals of a drop of several files, gathered in one box: after this many
// lines the rest is counted ("ほか n 件").
inline constexpr int kRefusalLinesShown = 15;
inline constexpr const char* kMoreRefusalsBefore = "ほか ";
inline constexpr const char* kMoreRefusalsAfter = " 件";
// Another conversion makes the same PDF: shown, with the PDF's path under it, while
// this one waits for it to end.
inline constexpr const char* kWaitingForSamePdf = "同じPDFファイルを別の変換が作成中です。終わるまで待っています。";
// Follows kConversionFailed when Ghostscript reported success for a PDF without its end.
inline constexpr const char* kPdfIncomplete = "（PDFファイルが最後まで書かれていません。ディスクの空きを確認してください）";

// A second line under a route's message when what really failed is not what that
// message names: the failure's own reason, in the user's words.
inline constexpr const char* kKeeperMissingBefore = "（";
inline constexpr const char* kKeeperMissingAfter = " が見つかりません）";
inline constexpr const char* kNoDisplay = "（画面に接続できません）";
inline constexpr const char* kTrashNotWritable = "（ごみ箱に書き込めません）";
inline constexpr const char* kNoProgramForType = "（このファイルを開くプログラムが設定されていません）";
// Ghostscript is there but could not be started: followed by the system's reason where
// it gives one (": Too many open files"), then kNotStartedAfter.
inline constexpr const char* kNotStartedBefore = "（Ghostscript を起動できません";
inline constexpr const char* kNotStartedAfter = "）";

}  // namespace orvane::message
