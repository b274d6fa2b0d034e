#pragma once
// The run settings read from Setting.ini at start-up. Only the start-up procedure
// writes them; the settings window reads them once while it loads. They live in a
// folder of their own because both the run (src/run) and the windows (src/windows)
// use them, and the run already uses the windows: neither may include the other.

#include <string>

#include "settings/pdf_kind.h"

namespace orvane {

struct RunSettings {
    std::string OutPath;     // the Path setting; after resolution the output folder, ending in a separator
    std::string CmdCopy;     // the raw values of the four keys of section Command;
    std::string CmdOpen;     // an action is on exactly when its value is "Yes"
    std::string CmdPDFOpen;
    std::string CmdPSKill;
    PdfKind Kind = PdfKind::Default;  // PDFOUT's Kind
    // Not "" when Setting.ini is there but could not be read: what the user is told
    // (settings_file.h); the keys above then hold what a missing file gives.
    std::string Unreadable;
};

inline constexpr const char* kYes = "Yes";
inline constexpr const char* kNo = "No";
inline constexpr const char* kModeDefault = "Default";
inline constexpr const char* kModeSelect = "Select";

// Setting.ini's sections and keys.
inline constexpr const char* kSectionPdfOut = "PDFOUT";
inline constexpr const char* kKeyPath = "Path";
inline constexpr const char* kKeyKind = "Kind";
inline constexpr const char* kSectionCommand = "Command";
inline constexpr const char* kKeyCopy = "Copy";
inline constexpr const char* kKeyOpen = "Open";
inline constexpr const char* kKeyPdfOpen = "PDFOpen";
inline constexpr const char* kKeyPsKill = "PSKill";

// The folder chooser's title, shared by the run and the settings window.
inline constexpr const char* kChooseOutputFolderTitle = "PDFの出力先を選択します。";

}  // namespace orvane
