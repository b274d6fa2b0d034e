#pragma once
// The files the chosen kind of PDF needs besides Ghostscript: for a PDF/A, the file
// that defines its output intent (shipped with the program) and the sRGB profile that
// file embeds. Both are looked at before Ghostscript starts, since Ghostscript would
// make a PDF/A without its output intent and call it a success.

#include <string>
#include <variant>

#include "platform/platform.h"
#include "run/ghostscript_command.h"
#include "settings/pdf_kind.h"

namespace orvane {

// What a conversion-failed message says when a PDF/A's file cannot be read; the path
// and the system's reason follow on lines of their own.
inline constexpr const char* kPdfAIntentUnreadable = "（PDF/A の出力インテントを定義するファイルを読めません）";
inline constexpr const char* kPdfAProfileUnreadable = "（PDF/A のカラープロファイルを読めません）";

// Why the kind's files cannot be used: the message's addition, and the detail.
struct KindFilesMissing {
    std::string text;
    std::string detail;
};

// The kind with its files: for a PDF/A the first readable definition file among the
// program's folders, and the profile, readable; for any other kind nothing to look at.
// Failure: the definition file or the profile cannot be read.
std::variant<PdfKindFiles, KindFilesMissing> kindFilesFor(PdfKind kind, Programs& programs, FileSystem& files);

}  // namespace orvane
