// The Linux platform against the real things: Qt windows under Xvfb, the X clipboard
// read back by xclip, the freedesktop trash, real processes.
//
// Suites named LinuxGui* need an X server (CTest runs them under xvfb-run); suites
// named LinuxNoDisplay* run in a process without any display, where the toolkit must
// never start. The two groups run as separate processes, since a QApplication, once
// made, stays for the rest of the process.

#include "platform/linux/linux_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <ostream>
#include <sstream>
#include <thread>

#include "folder/modFolder.h"
#include "platform/linux/watched_program.h"
#include "test_support.h"

namespace orvane {
namespace {

// Waits for a file another process writes; gives up after a while so a broken
// run fails instead of hanging.
bool waitForFile(const fs::path& path) {
    // 200 tries 25 ms apart give up after about 5 seconds. The final check still counts a file
    // that appears during the last sleep.
    for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(path);
}

ControlLayout oneLabel() {
    ControlLayout label;
    label.name = "lblText";
    label.caption = "文字";
    return label;
}
// This is defined before kSmallWindow in the same file, so it is already built when smallWindow()
// assigns it to controls.
const ControlLayout kOneLabel[] = {oneLabel()};

WindowLayout smallWindow() {
    WindowLayout window;
    window.name = "frmTest";
    window.caption = "テスト";
    window.clientWidth = 3000;
    window.clientHeight = 1500;
    window.controls = kOneLabel;
    return window;
}
// This is the layout every window test creates: caption テスト and one label lblText with text 文字,
// which the tests read back.
const WindowLayout kSmallWindow = smallWindow();

class NoEvents : public WindowEventSink {
public:
    // Ignores every event; createWindow needs a sink, and these tests raise no window events.
    void onWindowEvent(const WindowEvent&) override {}
};

// Moving files to the trash under a trash of the test's own.
void expectTrashed(const TempFolder& folder, LinuxPlatform& platform) {
    // XDG_DATA_HOME puts the trash at folder/data/Trash, which is where the checks below read it.
    const ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    // The blank, the quote and the dollar sign in the name check that the file keeps its exact
    // name in files/ and info/.
    const std::string file = folder / "ごみ 箱'$.ps";
    writeFile(file, "%!PS\n");

    const Outcome<int> moved = platform.moveToRecycleBin(0, file);
    ASSERT_TRUE(moved.ok());
    // A value of 0 means the file was moved. files/ keeps the raw name, and info/ holds the same
    // name plus .trashinfo.
    EXPECT_EQ(*moved, 0);
    EXPECT_FALSE(fs::exists(file));
    const fs::path trash = folder.path() / "data" / "Trash";
    EXPECT_EQ(readFile(trash / "files" / "ごみ 箱'$.ps"), "%!PS\n");
    const std::string info = readFile(trash / "info" / "ごみ 箱'$.ps.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos) << info;
    EXPECT_NE(info.find("Path="), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;

    // A missing file still gives an ok outcome; the failure shows as a nonzero value, not as a
    // failed Outcome.
    const Outcome<int> missing = platform.moveToRecycleBin(0, folder / "missing.ps");
    ASSERT_TRUE(missing.ok());
    EXPECT_NE(*missing, 0);
}

struct TrashNameCase {
    const char* label;
    const char* name;
    const char* path;  // as the .trashinfo's Path= gives the name
    friend std::ostream& operator<<(std::ostream& out, const TrashNameCase& row) { return out << row.label; }
};

class LinuxNoDisplayTrashInfo : public testing::TestWithParam<TrashNameCase> {};

// The freedesktop trash gives the original path in Path= escaped as in a URL, so
// that a file manager restores the file where it was.
TEST_P(LinuxNoDisplayTrashInfo, GivesTheOriginalPathEscaped) {
    TempFolder folder;
    const ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    writeFile(folder / GetParam().name, "%!PS\n");
    LinuxPlatform platform = makePlatform();

    const Outcome<int> moved = platform.moveToRecycleBin(0, folder / GetParam().name);

    ASSERT_TRUE(moved.ok());
    // A value of 0 means the file was moved, so its .trashinfo exists to be read. The Path= check
    // below searches with a line break on each side to match a whole line.
    ASSERT_EQ(*moved, 0);
    const std::string info =
        readFile(folder.path() / "data" / "Trash" / "info" / (std::string(GetParam().name) + ".trashinfo"));
    // The temporary folder's own name needs no escape.
    EXPECT_NE(info.find("\nPath=" + folder.path().string() + "/" + GetParam().path + "\n"), std::string::npos)
        << info;
    EXPECT_TRUE(info.starts_with("[Trash Info]\n")) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
}

// Letters, digits and - _ . ~ stay as they are. A blank becomes %20, % becomes %25, # becomes %23,
// ' becomes %27 and $ becomes %24. Each character of 日本 becomes its three UTF-8 bytes written as
// %XX.
INSTANTIATE_TEST_SUITE_P(
    Names, LinuxNoDisplayTrashInfo,
    testing::Values(TrashNameCase{"plain", "report-1_a.~.ps", "report-1_a.~.ps"},
                    TrashNameCase{"blank", "my report.ps", "my%20report.ps"},
                    TrashNameCase{"percent", "50%.ps", "50%25.ps"},
                    TrashNameCase{"hash", "#1.ps", "%231.ps"},
                    TrashNameCase{"nonAscii", "日本.ps", "%E6%97%A5%E6%9C%AC.ps"},
                    TrashNameCase{"shellCharacters", "it's $x.ps", "it%27s%20%24x.ps"}),
    [](const auto& row) { return std::string(row.param.label); });

// Without HOME (a service, `env -i`), the trash is the account's own, in the home
// folder the account database names, as the settings are. Only this test's own file
// goes there, and it is taken out again.
TEST(LinuxNoDisplayTrash, WithoutHomeIsTheAccountsOwn) {
    // The account database names the home folder that the trash must fall back to once HOME is
    // unset.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // The process id in the name keeps this file apart from anything else in the real trash.
    const std::string name = "orvane-trash-test-" + std::to_string(::getpid()) + ".ps";
    TempFolder folder;
    writeFile(folder / name, "%!PS\n");
    // With both variables unset, only the account database is left to place the trash.
    const ScopedEnvironment home("HOME", nullptr);
    const ScopedEnvironment dataHome("XDG_DATA_HOME", nullptr);
    LinuxPlatform platform = makePlatform();

    const Outcome<int> moved = platform.moveToRecycleBin(0, folder / name);

    std::set<fs::path> found;
    // Both the account's trash and /.local/share/Trash, where a path built on an empty home would
    // lead, are searched and cleaned before any assert. This test's file is therefore taken out
    // even when an assert fails.
    for (const fs::path& trash : {fs::path(account->pw_dir) / ".local/share/Trash", fs::path("/.local/share/Trash")}) {
        for (const fs::path& file : {trash / "files" / name, trash / "info" / (name + ".trashinfo")}) {
            if (fs::exists(file)) found.insert(file);
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    }
    ASSERT_TRUE(moved.ok());
    EXPECT_EQ(*moved, 0);
    const fs::path accountTrash = fs::path(account->pw_dir) / ".local/share/Trash";
    // The file and its .trashinfo must be in the account's trash, and nothing may be in the other
    // place.
    EXPECT_EQ(found,
              (std::set<fs::path>{accountTrash / "files" / name, accountTrash / "info" / (name + ".trashinfo")}));
}

// What a program writes without a line break, 64 MB in the pipe's pieces: of the
// unfinished line only a tail is kept, from a character's start, and a line break
// after it goes on as ever. Lines of an ordinary length stay whole.
TEST(LinuxProcessOutput, KeepsOnlyABoundedTailOfALineWithoutEnd) {
    // The header line, added before the flood, must come back whole and first.
    LatestLines latest(64);
    latest.add(1, "GPL Ghostscript: " + std::string(300, '-') + "\n");
    // "変換中." is 10 bytes; pieces of 4093 bytes end anywhere in a character.
    std::string text;
    // 4093 copies make 40930 bytes, so the offsets i % 10 * 4093, from 0 to 36837, each leave a
    // full 4093-byte piece. Since 4093 is 3 over a multiple of 10, successive pieces start at
    // different bytes of the 10-byte unit.
    for (int i = 0; i < 4093; ++i) text += "変換中.";
    // 16384 pieces come to 67,059,712 bytes, with no line break among them.
    for (std::size_t i = 0; i < 64 * 256; ++i) latest.add(0, std::string_view(text).substr(i % 10 * 4093, 4093));
    latest.add(0, "変換中 done");

    std::vector<std::string> lines = latest.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GPL Ghostscript: " + std::string(300, '-'));
    // Of all those bytes, at most 4096 are kept.
    EXPECT_LE(lines[1].size(), 4096u);
    EXPECT_TRUE(lines[1].ends_with("変換中 done"));
    // A byte whose top bits are 10 (0x80 after masking with 0xC0) is a UTF-8 continuation byte,
    // and a tail cut at a character's start cannot begin with one.
    EXPECT_NE(static_cast<unsigned char>(lines[1].front()) & 0xC0, 0x80) << "starts inside a character";

    // The break closes the cut line unchanged, and "next line" follows as a line of its own.
    latest.add(0, "\nnext line\n");
    lines = latest.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].ends_with("変換中 done"));
    EXPECT_EQ(lines[2], "next line");
}

// ---------------------------------------------------------------------------------
// The process itself

struct ArgumentsCase {
    const char* label;
    std::vector<std::string> arguments;
    const char* expected;
    friend std::ostream& operator<<(std::ostream& out, const ArgumentsCase& row) { return out << row.label; }
};

class LinuxArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(LinuxArguments, JoinsWithBlanksAndProtectsQuotes) {
    // The program's name comes first and is left out of argumentText, as the "none" case shows.
    std::vector<std::string> words{"orvane"};
    words.insert(words.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in words, which stay unchanged while platform reads them.
    for (std::string& word : words) argv.push_back(word.data());
    LinuxPlatform platform(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(platform.argumentText(), GetParam().expected);
}

// A blank alone gets no quotes, and several arguments are joined with single blanks. An argument
// holding a quote comes back inside an outer pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinuxArguments,
    testing::Values(ArgumentsCase{"none", {}, ""}, ArgumentsCase{"one", {"/tmp/a b.ps"}, "/tmp/a b.ps"},
                    ArgumentsCase{"several", {"/tmp/a.ps", "b.ps"}, "/tmp/a.ps b.ps"},
                    // the record drops the outer pair again, leaving the name as it was
                    ArgumentsCase{"quote", {"/tmp/say \"hi\".ps"}, "\"/tmp/say \"hi\".ps\""}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(LinuxProcess, KnowsItsExecutableAndTakesRelativePathsFromTheCurrentFolder) {
    LinuxPlatform platform = makePlatform();
    // /proc/self/exe links to the running binary.
    EXPECT_EQ(platform.executablePath(), fs::read_symlink("/proc/self/exe").string());

    const std::string current = fs::current_path().string();
    EXPECT_EQ(platform.absolutePath("/abs/x.ps"), "/abs/x.ps");
    EXPECT_EQ(platform.absolutePath("x.ps"), current + "/x.ps");
    // "." and ".." are kept as written, not resolved.
    EXPECT_EQ(platform.absolutePath("../y/./x.ps"), current + "/../y/./x.ps");
}

struct ProgramCase {
    const char* label;
    std::vector<std::string> argv;
    bool starts;
    ProgramExit::Kind kind;
    int code;
    friend std::ostream& operator<<(std::ostream& out, const ProgramCase& row) { return out << row.label; }
};

class LinuxProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(LinuxProgram, StartsThroughPathAndReportsHowItEnded) {
    const ProgramCase& c = GetParam();
    TempFolder folder;
    // No permission is set on this script, and the case expects it not to start.
    writeFile(folder / "not-executable", "#!/bin/sh\n");
    std::vector<std::string> argv = c.argv;
    // The table is built before this folder exists, so the script's path replaces NOT_EXECUTABLE
    // here.
    for (std::string& word : argv)
        if (word == "NOT_EXECUTABLE") word = folder / "not-executable";

    LinuxPlatform platform = makePlatform();
    Unwatched unwatched;
    const Outcome<ProgramExit> result = platform.runProgram(ProgramCall{argv, "", ""}, unwatched);
    // Only a failure to start makes the outcome not ok; exit codes and crashes come back inside
    // it.
    ASSERT_EQ(result.ok(), c.starts);
    if (!c.starts) return;
    EXPECT_EQ(result->kind, c.kind);
    if (c.kind == ProgramExit::Kind::Exited) {
        EXPECT_EQ(result->exitCode, c.code);
    }
}

// "crashes" has the shell send itself SIGSEGV, so only the kind is compared and not the code.
INSTANTIATE_TEST_SUITE_P(
    Programs, LinuxProgram,
    testing::Values(ProgramCase{"missing", {"orvane-no-such-program-anywhere"}, false, {}, 0},
                    ProgramCase{"notExecutable", {"NOT_EXECUTABLE"}, false, {}, 0},
                    ProgramCase{"succeeds", {"true"}, true, ProgramExit::Kind::Exited, 0},
                    ProgramCase{"exitCode", {"sh", "-c", "exit 7"}, true, ProgramExit::Kind::Exited, 7},
                    ProgramCase{"crashes", {"sh", "-c", "kill -SEGV $$"}, true, ProgramExit::Kind::Crashed, 0}),
    [](const auto& row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------------
// With a display (Xvfb)

TEST(LinuxGui, MessageBoxShowsTheCaptionAndTheTextWithOnlyOk) {
    LinuxPlatform platform = makePlatform();
    ASSERT_TRUE(platform.startGui());
    QString caption, text;
    // Start values unlike the expected ones make the checks fail if the callback never ran.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    // The callback records what the box shows and clicks Ok to close it.
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });

    const Status shown = platform.messageBox("PDF作成Orvane", "フォルダが見つかりません。 /tmp/<b>x</b>/");

    EXPECT_TRUE(shown.ok());
    EXPECT_EQ(caption.toStdString(), "PDF作成Orvane");
    EXPECT_EQ(text.toStdString(), "フォルダが見つかりません。 /tmp/<b>x</b>/");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(format, Qt::PlainText);  // the "<b>" of a file name stays text
}

// Reads the CLIPBOARD selection through xclip as another client and returns only its standard
// output.
std::string readClipboardWithXclip() {
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    xclip.waitForFinished();
    return xclip.readAllStandardOutput().toStdString();
}

// The text goes to a keeper program (xclip on X11), which serves it to others
// whether or not this process is still there.
TEST(LinuxGui, ClipboardTakesTheTextAndKeepsItForOthersAfterwards) {
    LinuxPlatform platform = makePlatform();
    // Quotes, $, backticks and Japanese text must come back byte for byte, untouched by any shell.
    const std::string text = "gs -sOutputFile='/tmp/日本語 $x.pdf' -f '/tmp/it'\\''s `x`.ps'";

    ASSERT_TRUE(platform.setClipboardText("first").ok());
    EXPECT_EQ(readClipboardWithXclip(), "first");
    ASSERT_TRUE(platform.clearClipboard().ok());
    EXPECT_EQ(readClipboardWithXclip(), "");

    ASSERT_TRUE(platform.setClipboardText(text).ok());
    // The keeper holds the selection, not this process.
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(readClipboardWithXclip(), text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdString(), text);
    // The length-taking constructor keeps the NUL inside the text, and the text is refused.
    EXPECT_FALSE(platform.setClipboardText(std::string("a\0b", 3)).ok());
}

struct DialogAnswer {
    const char* label;
    bool accept;
    const char* folder;  // relative to the test's folder; "/" is the root
    const char* expected;
    friend std::ostream& operator<<(std::ostream& out, const DialogAnswer& row) { return out << row.label; }
};

class LinuxGuiFolderChooser : public testing::TestWithParam<DialogAnswer> {};

TEST_P(LinuxGuiFolderChooser, AnswersTheChosenFolderOrNothing) {
    const DialogAnswer& c = GetParam();
    TempFolder folder;
    fs::create_directories(folder.path() / "出力 先");
    // "/" stays the root; other names are joined under the test's folder.
    const auto resolve = [&](const std::string& name) { return name == "/" ? name : folder / name; };

    LinuxPlatform platform = makePlatform();
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool onlyFolders = false;
    whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        mode = dialog->fileMode();
        onlyFolders = dialog->testOption(QFileDialog::ShowDirsOnly);
        if (c.accept) {
            // setDirectory followed by accept answers the folder shown; reject answers none.
            dialog->setDirectory(QString::fromStdString(resolve(c.folder)));
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });

    BrowseInfo info;
    info.title = "PDFの出力先を選択します。";
    // kBifReturnOnlyFsDirs asks for folders only; the dialog's Directory mode and ShowDirsOnly
    // option are checked below.
    info.flags = kBifReturnOnlyFsDirs;
    const Outcome<ItemList> items = platform.browseForFolder(info);

    ASSERT_TRUE(items.ok());
    EXPECT_EQ(title.toStdString(), "PDFの出力先を選択します。");
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_TRUE(onlyFolders);
    // A cancel gives the item list 0, which names no path. It is still passed to freeItemList, as
    // on the chosen-folder path.
    if (!c.accept) {
        EXPECT_EQ(*items, ItemList{0});
        EXPECT_EQ(platform.pathFromItemList(*items), std::nullopt);
        platform.freeItemList(*items);
        return;
    }
    ASSERT_NE(*items, ItemList{0});
    EXPECT_EQ(platform.pathFromItemList(*items), resolve(c.expected));
    platform.freeItemList(*items);
    // Once freed, the same value no longer resolves to a path.
    EXPECT_EQ(platform.pathFromItemList(*items), std::nullopt);
}

// "folder" shows that the trailing slash is dropped from the answer; "root" answers "/" unchanged.
INSTANTIATE_TEST_SUITE_P(Answers, LinuxGuiFolderChooser,
                         testing::Values(DialogAnswer{"folder", true, "出力 先/", "出力 先"},
                                         DialogAnswer{"root", true, "/", "/"},
                                         DialogAnswer{"cancel", false, "", ""}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(LinuxGui, FolderChooserOpensOnTheStartFolderTheCallbackSelects) {
    TempFolder folder;
    fs::create_directories(folder.path() / "first");
    fs::create_directories(folder.path() / "second one");
    LinuxPlatform platform = makePlatform();
    NoEvents events;
    auto owner = platform.createWindow(kSmallWindow, events);
    ASSERT_TRUE(owner.ok());
    const WindowHandle ownerHandle = owner.value()->handle();
    ASSERT_NE(ownerHandle, WindowHandle{0});
    // modFolder's BrowseForFolder opens the dialog through this platform.
    modFolder chooser(platform);

    // Two calls in a row: each dialog opens on its own start folder, and accepting
    // it straight away answers that folder.
    for (const std::string& start : {folder / "first", folder / "second one"}) {
        std::string openedOn;
        QWidget* parent = nullptr;
        whenModalOpens([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            openedOn = dialog->directory().absolutePath().toStdString();
            parent = dialog->parentWidget();
            static_cast<QDialog*>(dialog)->accept();
        });

        // The start goes in with a trailing slash, and the answer comes back without one.
        EXPECT_EQ(chooser.BrowseForFolder(ownerHandle, "PDFの出力先を選択します。", start + "/"), start);
        EXPECT_EQ(openedOn, start);
        // QWidget::find maps the owner's native id to its widget, which must be the dialog's
        // parent.
        EXPECT_EQ(parent, QWidget::find(static_cast<WId>(ownerHandle)));
    }
}

TEST(LinuxGui, OwnerWindowIsAHiddenNativeWindowUntilClosed) {
    LinuxPlatform platform = makePlatform();
    NoEvents events;
    auto window = platform.createWindow(kSmallWindow, events);
    ASSERT_TRUE(window.ok());
    const WindowHandle handle = window.value()->handle();
    ASSERT_NE(handle, WindowHandle{0});
    QWidget* widget = QWidget::find(static_cast<WId>(handle));
    ASSERT_NE(widget, nullptr);
    // The window is built without being shown.
    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(widget->windowTitle().toStdString(), "テスト");
    EXPECT_EQ(window.value()->text("lblText"), "文字");
    // Nothing is shown, so there is no event loop to run.
    EXPECT_EQ(platform.runEventLoop(), 0);

    ASSERT_TRUE(window.value()->close().ok());
    EXPECT_FALSE(window.value()->isOpen());
    // After close the native id maps to no widget.
    EXPECT_EQ(QWidget::find(static_cast<WId>(handle)), nullptr);
}

TEST(LinuxGui, OpensFilesAndLinksThroughTheDesktop) {
    // Without a desktop environment Qt hands the URL to xdg-open from PATH; a fake
    // one records what it was asked to open.
    TempFolder folder;
    fs::create_directories(folder.path() / "bin");
    const std::string log = folder / "opened.log";
    const std::string opener = folder / "bin/xdg-open";
    // The fake appends its first argument to the log and renames the log to .done, so a .done file
    // always holds a complete line.
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\nmv '" + log + "' '" + log + ".done'\n");
    fs::permissions(opener, fs::perms::owner_all);
    const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
    // The fake's folder is put first in PATH, ahead of any real xdg-open.
    const ScopedEnvironment searchPath("PATH", (folder / "bin:" + path).c_str());

    LinuxPlatform platform = makePlatform();
    const struct {
        std::string target;
        std::string opened;
    } cases[] = {
        {folder / "a b.pdf", "file://" + folder.path().string() + "/a%20b.pdf"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"https://example.org/orvane/", "https://example.org/orvane/"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform.shellOpen(0, c.target).ok()) << c.target;
        ASSERT_TRUE(waitForFile(log + ".done")) << c.target;
        EXPECT_EQ(readFile(log + ".done"), c.opened + "\n");
        // Removing .done lets the next case wait for its own line.
        fs::remove(log + ".done");
    }
}

// ---------------------------------------------------------------------------------
// Without a display

struct DisplayCase {
    const char* label;
    // Each field is the value for its variable; nullptr unsets the variable.
    const char* display;
    const char* wayland;
    friend std::ostream& operator<<(std::ostream& out, const DisplayCase& row) { return out << row.label; }
};

class LinuxNoDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(LinuxNoDisplay, MessagesGoToStderrAndTheRunNeedsNoToolkit) {
    const ScopedEnvironment display("DISPLAY", GetParam().display);
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", GetParam().wayland);
    // Unsetting QT_QPA_PLATFORM leaves DISPLAY and WAYLAND_DISPLAY as the only inputs deciding
    // whether a display is there.
    const ScopedEnvironment platformName("QT_QPA_PLATFORM", nullptr);
    TempFolder folder;
    LinuxPlatform platform = makePlatform();

    testing::internal::CaptureStderr();
    const Status shown = platform.messageBox("PDF作成Orvane", "PDFファイルが見つかりません。");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(shown.ok());
    // Without a display the message goes to stderr as the caption, a colon, a blank, the text and
    // a line break.
    EXPECT_EQ(printed, "PDF作成Orvane: PDFファイルが見つかりません。\n");

    // Each operation that needs the desktop fails with a failed outcome.
    EXPECT_FALSE(platform.clearClipboard().ok());
    EXPECT_FALSE(platform.setClipboardText("text").ok());
    EXPECT_FALSE(platform.browseForFolder(BrowseInfo{}).ok());
    EXPECT_FALSE(platform.shellOpen(0, folder.path().string()).ok());

    // The owner window is there, with an empty handle, and the recycle step works.
    NoEvents events;
    auto owner = platform.createWindow(kSmallWindow, events);
    ASSERT_TRUE(owner.ok());
    // The owner window exists but has handle 0. text with an empty control name gives the window's
    // caption.
    EXPECT_EQ(owner.value()->handle(), WindowHandle{0});
    EXPECT_EQ(owner.value()->text(""), "テスト");
    EXPECT_EQ(platform.runEventLoop(), 0);
    // Moving to the trash needs no display and works as it does with one.
    expectTrashed(folder, platform);
    EXPECT_TRUE(owner.value()->close().ok());

    // None of the calls above made a Qt application object.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// ":4747" is an X display with no server behind it, and the Wayland name has no socket. A set
// variable alone must therefore not count as a display.
INSTANTIATE_TEST_SUITE_P(Displays, LinuxNoDisplay,
                         testing::Values(DisplayCase{"none", nullptr, nullptr},
                                         DisplayCase{"x11ServerAbsent", ":4747", nullptr},
                                         DisplayCase{"waylandSocketAbsent", nullptr, "orvane-no-such-wayland"}),
                         [](const auto& row) { return std::string(row.param.label); });

// A text holding a NUL byte would reach the system cut short at it, naming another
// file than the one meant: every operation refuses such a text, and nothing happens.
TEST(LinuxNoDisplayText, HoldingANulByteIsRefusedByEveryOperation) {
    TempFolder folder;
    const ScopedEnvironment dataHome("XDG_DATA_HOME", (folder / "data").c_str());
    writeFile(folder / "kept.ps", "%!PS\n");
    writeFile(folder / "Setting.ini", "[PDFOUT]\nPath=/x\n");
    // The length 5 keeps the NUL in the string; the char* constructor would stop at it and give an
    // empty text.
    const std::string more("\0more", 5);
    // Every refusal must give a reason containing NUL, which tells it apart from other failures of
    // the same call.
    const auto refusedForNul = [](const Failure& failure) {
        return failure.reason.find("NUL") != std::string::npos;
    };
    LinuxPlatform platform = makePlatform();

    ProgramCall call;
    // Cut at the NUL, the command would still be a working touch of the started file, so the
    // absence of that file shows that nothing ran.
    call.argv = {"sh", "-c", "touch '" + (folder / "started") + "'" + more};
    Unwatched unwatched;
    const auto ran = platform.runProgram(call, unwatched);
    ASSERT_FALSE(ran.ok());
    EXPECT_TRUE(refusedForNul(ran.failure())) << ran.failure().reason;
    EXPECT_FALSE(fs::exists(folder / "started"));

    // Setting.ini exists with Path=/x, so a read of the cut name would give /x; the empty answer
    // shows the read was refused.
    EXPECT_EQ(platform.readProfileString(folder / "Setting.ini" + more, "PDFOUT", "Path"), "");
    const Status written = platform.writeProfileString(folder / "new.ini" + more, "PDFOUT", "Path", "x");
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(refusedForNul(written.failure())) << written.failure().reason;
    // new.ini, the cut name, is not created.
    EXPECT_FALSE(fs::exists(folder / "new.ini"));

    const Outcome<int> trashed = platform.moveToRecycleBin(0, folder / "kept.ps" + more);
    ASSERT_FALSE(trashed.ok());
    EXPECT_TRUE(refusedForNul(trashed.failure())) << trashed.failure().reason;
    // kept.ps, the cut name, is still in place.
    EXPECT_TRUE(fs::exists(folder / "kept.ps"));

    // shellOpen, the clipboard and the chooser would fail here without a display anyway, so the
    // NUL reason shows that the check comes before any display is needed.
    const Status opened = platform.shellOpen(0, folder / "kept.ps" + more);
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(refusedForNul(opened.failure())) << opened.failure().reason;
    const Status copied = platform.setClipboardText("gs" + more);
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(refusedForNul(copied.failure())) << copied.failure().reason;
    const auto chooser = platform.browseForFolder(BrowseInfo{.title = "title" + more});
    ASSERT_FALSE(chooser.ok());
    EXPECT_TRUE(refusedForNul(chooser.failure())) << chooser.failure().reason;

    // The refused message prints nothing, not even the part before the NUL.
    testing::internal::CaptureStderr();
    const Status shown = platform.messageBox("PDF作成Orvane", "text" + more);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(shown.ok());
    EXPECT_TRUE(refusedForNul(shown.failure())) << shown.failure().reason;
}

}  // namespace
}  // namespace orvane
