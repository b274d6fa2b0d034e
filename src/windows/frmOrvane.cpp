#include "windows/frmOrvane.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "build_settings.h"
#include "settings/settings_file.h"

namespace orvane {

namespace {

using enum OrvaneControl;

constexpr std::array<OrvaneControl, 3> kOptions{optOutPathDefault, optOutPath, optOutPathSelect};

const char* YesNo(bool checked) { return checked ? kYes : kNo; }

constexpr std::string_view kFolderNotStorable =
    "出力先フォルダの名前に、Setting.ini に保存できない文字が含まれています。出力先は保存されませんでした。\n";
constexpr std::string_view kSaveFailed = "設定を保存できませんでした。次のファイルに書き込めません。\n";

}  // namespace

frmOrvane::frmOrvane(Platform& platform, const RunSettings& settings, clsNewFileManage& IniFile, modFolder& folder,
                     frmAbout& about)
    : platform_(platform),
      settings_(settings),
      IniFile_(IniFile),
      folder_(folder),
      about_(about),
      window_(platform, kfrmOrvaneLayout) {}

Status frmOrvane::Load() {
    auto created = window_.create(*this);
    if (!created) return created.failure();
    if (*created) Form_Load();
    return succeeded();
}

Status frmOrvane::Show() {
    if (auto loaded = Load(); !loaded) return loaded;
    Status shown = window_.show();
    // An unreadable Setting.ini is told once the window is there to own the box.
    if (shown && !unreadableToTell_.empty()) tell(std::exchange(unreadableToTell_, {}));
    return shown;
}

Outcome<WindowHandle> frmOrvane::hWnd() {
    if (auto loaded = Load(); !loaded) return loaded.failure();
    return window_.handle();
}

Status frmOrvane::Unload() { return window_.close(); }

void frmOrvane::Form_Load() {
    // The layout's "C:\" names a folder on Windows only; the platform knows one that
    // exists for this user wherever the program runs.
    window_.setText(txtOutPath, platform_.defaultFixedFolder());
    unreadableToTell_ = settings_.Unreadable;
    // Exact, case-sensitive: 'default' or 'SELECT' is a folder named so.
    if (settings_.OutPath == kModeDefault) {
        SelectOption(optOutPathDefault);
    } else if (settings_.OutPath == kModeSelect) {
        SelectOption(optOutPathSelect);
    } else {
        SelectOption(optOutPath);
        window_.setText(txtOutPath, settings_.OutPath);
    }
    window_.setChecked(chkClipBoard, settings_.CmdCopy == kYes);
    window_.setChecked(chkOpen, settings_.CmdOpen == kYes);
    window_.setChecked(chkPDFOpen, settings_.CmdPDFOpen == kYes);
    window_.setChecked(chkPSKill, settings_.CmdPSKill == kYes);
    ChooseKind(settings_.Kind);
}

// Choosing by program runs the same reaction as the user's choice.
void frmOrvane::ChooseKind(PdfKind kind) {
    for (std::size_t index = 0; index < kPdfKinds.size(); ++index)
        if (kPdfKinds[index].kind == kind) window_.choose(cboKind, static_cast<int>(index));
    cboKind_Change();
}

// The list holds kPdfKinds' names in their order; a list showing no choice stands for
// the default, as an unknown value in Setting.ini does.
PdfKind frmOrvane::ChosenKind() const {
    const int index = window_.chosenIndex(cboKind);
    if (index < 0 || static_cast<std::size_t>(index) >= kPdfKinds.size()) return PdfKind::Default;
    return kPdfKinds[static_cast<std::size_t>(index)].kind;
}

void frmOrvane::cboKind_Change() { window_.setText(lblKind, pdfKindInfo(ChosenKind()).description); }

// Selecting by program runs the same reaction as the user's click.
void frmOrvane::SelectOption(OrvaneControl option) {
    window_.setChecked(option, true);
    for (OrvaneControl other : kOptions) {
        if (other != option) window_.setChecked(other, false);
    }
    OptionClicked(option);
}

void frmOrvane::OptionClicked(OrvaneControl option) {
    if (option == optOutPath) {
        if (window_.isChecked(optOutPath)) {
            window_.setEnabled(txtOutPath, true);
            window_.setEnabled(cmdOutPath, true);
        }
    } else {
        // The typed folder stays in the box, greyed, and is not stored.
        window_.setEnabled(txtOutPath, false);
        window_.setEnabled(cmdOutPath, false);
    }
}

void frmOrvane::cmdOutPath_Click() {
    // A cancelled chooser answers "" and empties the box; that is intended.
    const std::string chosen =
        folder_.BrowseForFolder(window_.handle(), kChooseOutputFolderTitle, window_.text(txtOutPath));
    if (IsOpen()) window_.setText(txtOutPath, chosen);
}

void frmOrvane::Command1_Click() {
    // A file that cannot be read now would be written over with these keys alone (or
    // not at all): the user is told, as when the window opened, and nothing is stored.
    const SettingsText current = readSettingsText(platform_, IniFile_.FullPath());
    if (!current.readable) {
        tell(current.message);
        return;
    }
    bool stored = true;
    std::string unstorableFolder;
    if (window_.isChecked(optOutPathDefault)) {
        stored &= IniFile_.WriteINI(kSectionPdfOut, kKeyPath, kModeDefault);
    } else if (window_.isChecked(optOutPath)) {
        // Stored as typed: not trimmed, not checked, possibly empty. A name the file
        // cannot hold (an ANSI file, a character its code page lacks) is not stored
        // at all: damaged, it would send the PDF elsewhere.
        const std::string folder = window_.text(txtOutPath);
        if (platform_.profileCanHold(IniFile_.FullPath(), folder))
            stored &= IniFile_.WriteINI(kSectionPdfOut, kKeyPath, folder);
        else
            unstorableFolder = folder;
    } else if (window_.isChecked(optOutPathSelect)) {
        stored &= IniFile_.WriteINI(kSectionPdfOut, kKeyPath, kModeSelect);
    }
    stored &= IniFile_.WriteINI(kSectionCommand, kKeyCopy, YesNo(window_.isChecked(chkClipBoard)));
    stored &= IniFile_.WriteINI(kSectionCommand, kKeyOpen, YesNo(window_.isChecked(chkOpen)));
    stored &= IniFile_.WriteINI(kSectionCommand, kKeyPdfOpen, YesNo(window_.isChecked(chkPDFOpen)));
    stored &= IniFile_.WriteINI(kSectionCommand, kKeyPsKill, YesNo(window_.isChecked(chkPSKill)));
    stored &= IniFile_.WriteINI(kSectionPdfOut, kKeyKind, std::string(pdfKindInfo(ChosenKind()).iniValue));

    // A user who pressed "設 定" on a read-only folder would otherwise believe the
    // settings were kept. One message for the whole save, however many keys failed.
    // The messages belong to this window, so that it cannot be used while they show.
    if (!unstorableFolder.empty()) tell(std::string(kFolderNotStorable) + unstorableFolder);
    if (!stored) tell(std::string(kSaveFailed) + IniFile_.FullPath());
}

void frmOrvane::tell(const std::string& text) {
    (void)platform_.messageBox(build::kApplicationTitle, text, IsOpen() ? window_.handle() : WindowHandle{0});
}

void frmOrvane::Clicked(OrvaneControl control) {
    switch (control) {
    case optOutPathDefault:
    case optOutPath:
    case optOutPathSelect: OptionClicked(control); break;
    case cmdOutPath: cmdOutPath_Click(); break;
    case Command1: Command1_Click(); break;
    case Command2:
        (void)about_.Unload();
        (void)Unload();
        break;
    case Command3: (void)about_.Show(); break;
    case lblTitle:
    case fraOutPath:
    case txtOutPath:
    case Frame1:
    case chkClipBoard:
    case chkOpen:
    case chkPDFOpen:
    case chkPSKill:
    case fraKind:
    case cboKind:
    case lblKind:
    case Label1:
        // No reaction of their own: a check box keeps its state until "設 定" stores
        // it; labels, frames and the text box take no click.
        break;
    }
}

void frmOrvane::onWindowEvent(const WindowEvent& event) {
    if (!IsOpen()) return;
    switch (event.kind) {
    case WindowEventKind::Click:
        if (const auto control = window_.controlOf(event)) Clicked(*control);
        break;
    case WindowEventKind::ChoiceChanged:
        if (window_.controlOf(event) == cboKind) cboKind_Change();
        break;
    case WindowEventKind::CloseRequested:
        // Only this window: an open version window stays, and keeps the program alive.
        (void)Unload();
        break;
    case WindowEventKind::MouseMove:
    case WindowEventKind::MouseDown:
        break;
    }
}

}  // namespace orvane
