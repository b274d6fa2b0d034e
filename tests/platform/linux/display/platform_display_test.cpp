// The Linux platform against the real things with a display: Qt's dialogs under Xvfb,
// the X clipboard read back by xclip, the desktop's opener, real processes. A
// QApplication, once made, stays for the rest of the process, so the tests without a
// display run in a program of their own (../no_display).

#include "platform/latest_lines.h"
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

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "folder/modFolder.h"
#include "platform/latest_lines.h"
#include "test_support.h"

namespace orvane {
namespace {

// What a program writes without a line break, 64 MB in the pipe's pieces: of the
// unfinished line only a tail is kept, from a character's start, and a line break
// after it goes on as ever. Lines of an ordinary length stay whole.
TEST(LinuxProcessOutput, KeepsOnlyABoundedTailOfALineWithoutEnd) {
    // The header line is added first and must come back whole and first, even after the 64 MB
    // flood that follows it.
    LatestLines latest(64);
    latest.add(1, "GPL Ghostscript: " + std::string(300, '-') + "\n");
    // "変換中." is 10 bytes; pieces of 4093 bytes end anywhere in a character.
    std::string text;
    // 4093 copies of the 10-byte unit make 40930 bytes. Each offset i % 10 * 4093 (0, 4093, …,
    // 36837) therefore still leaves a full 4093-byte piece. Since 4093 is 3 more than a multiple
    // of 10, successive pieces start at different bytes of the unit, many of them inside a
    // three-byte character.
    for (int i = 0; i < 4093; ++i) text += "変換中.";
    // 16384 pieces of 4093 bytes come to 67,059,712 bytes, all without a single line break.
    for (std::size_t i = 0; i < 64 * 256; ++i) latest.add(0, std::string_view(text).substr(i % 10 * 4093, 4093));
    // There is still no line break, so the line is read while it is unfinished, and its kept tail
    // must end with this last piece.
    latest.add(0, "変換中 done");

    std::vector<std::string> lines = latest.lines();
    // There are two lines: the header and the unfinished line, which lines() already reports
    // before any break ends it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GPL Ghostscript: " + std::string(300, '-'));
    // Of the roughly 67 MB written on that line, at most 4096 bytes are kept.
    EXPECT_LE(lines[1].size(), 4096u);
    EXPECT_TRUE(lines[1].ends_with("変換中 done"));
    // A UTF-8 continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 exactly
    // when the tail would begin in the middle of a character.
    EXPECT_NE(static_cast<unsigned char>(lines[1].front()) & 0xC0, 0x80) << "starts inside a character";

    // The leading break closes the cut line as it stands, and the text after it forms a complete
    // line of its own.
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
    // argv[0] is the program's name. The "none" case expects an empty text, which shows that
    // argumentText leaves it out.
    std::vector<std::string> words{"orvane"};
    words.insert(words.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<char*> argv;
    // The char pointers point into the strings held by words, which stay in place and unchanged
    // while platform is built from them.
    for (std::string& word : words) argv.push_back(word.data());
    LinuxPlatform platform(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(platform.argumentText(), GetParam().expected);
}

// Each case names its test by its label. A single argument with a blank comes back unquoted, while
// one holding a quote character comes back inside an outer pair of quotes.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinuxArguments,
    testing::Values(ArgumentsCase{"none", {}, ""}, ArgumentsCase{"one", {"/tmp/a b.ps"}, "/tmp/a b.ps"},
                    ArgumentsCase{"several", {"/tmp/a.ps", "b.ps"}, "/tmp/a.ps b.ps"},
                    // the record drops the outer pair again, leaving the name as it was
                    ArgumentsCase{"quote", {"/tmp/say \"hi\".ps"}, "\"/tmp/say \"hi\".ps\""}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(LinuxProcess, KnowsItsExecutableAndTakesRelativePathsFromTheCurrentFolder) {
    LinuxPlatform platform = makePlatform();
    // /proc/self/exe is the kernel's link to the running binary, so both must name the same file.
    EXPECT_EQ(platform.executablePath(), fs::read_symlink("/proc/self/exe").string());

    const std::string current = fs::current_path().string();
    EXPECT_EQ(platform.absolutePath("/abs/x.ps"), "/abs/x.ps");
    // A relative path is joined to the current folder as written, without resolving "." or "..",
    // as the next line shows.
    EXPECT_EQ(platform.absolutePath("x.ps"), current + "/x.ps");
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
    // No permission is changed on this script, unlike the fake opener further down which gets
    // owner_all, and the case expects it not to start.
    writeFile(folder / "not-executable", "#!/bin/sh\n");
    std::vector<std::string> argv = c.argv;
    // The case table is built before this test's folder exists, so the word NOT_EXECUTABLE is
    // replaced here by the script's real path.
    for (std::string& word : argv)
        if (word == "NOT_EXECUTABLE") word = folder / "not-executable";

    LinuxPlatform platform = makePlatform();
    Unwatched unwatched;
    const Outcome<ProgramExit> result = platform.runProgram(ProgramCall{argv, "", ""}, unwatched);
    // ok() tells only whether the program started. A program that starts and then exits nonzero or
    // crashes still gives an ok outcome, with the details in kind and exitCode.
    ASSERT_EQ(result.ok(), c.starts);
    if (!c.starts) return;
    EXPECT_EQ(result->kind, c.kind);
    if (c.kind == ProgramExit::Kind::Exited) {
        EXPECT_EQ(result->exitCode, c.code);
    }
}

// "missing" is looked up through PATH and found nowhere. In "crashes" the shell sends itself
// SIGSEGV, so only the kind is checked and not the code.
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
    // These start values differ from the expected ones, so if the callback never ran, the checks
    // below fail instead of passing by default.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    // The callback is set before messageBox opens the box. It records what the box shows and then
    // clicks Ok to close it.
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

// Runs xclip -o on the CLIPBOARD selection as a separate X client and returns only what it prints
// on standard output. waitForFinished waits up to Qt's default of 30 seconds.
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
    // The text holds quotes, an escaped quote, $, backticks and Japanese characters. The clipboard
    // must hand it back byte for byte, with no shell reading it on the way.
    const std::string text = "gs -sOutputFile='/tmp/日本語 $x.pdf' -f '/tmp/it'\\''s `x`.ps'";

    ASSERT_TRUE(platform.setClipboardText("first").ok());
    EXPECT_EQ(readClipboardWithXclip(), "first");
    // Clearing is checked through another client, which then reads nothing.
    ASSERT_TRUE(platform.clearClipboard().ok());
    EXPECT_EQ(readClipboardWithXclip(), "");

    ASSERT_TRUE(platform.setClipboardText(text).ok());
    // This process does not hold the selection itself; the keeper does, which is what lets the
    // text outlive the process.
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_EQ(readClipboardWithXclip(), text);
    // Qt's own read also goes through the keeper and gets the same text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdString(), text);
    // The length-taking string constructor keeps the NUL inside the text, and such a text is
    // refused.
    EXPECT_FALSE(platform.setClipboardText(std::string("a\0b", 3)).ok());
}

// Without its keeper the clipboard says which program is missing, for the run's message.
TEST(LinuxGui, ClipboardWithoutItsKeeperNamesIt) {
    LinuxPlatform platform = makePlatform();
    TempFolder empty;
    // PATH is saved, with an unset PATH coming back as an empty one. It is put back before any
    // ASSERT can leave the test early.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", empty.path().c_str(), 1);
    const Status copied = platform.setClipboardText("text");
    ::setenv("PATH", path.c_str(), 1);

    ASSERT_FALSE(copied.ok());
    // The kind, together with the subject "xclip", is what tells this failure apart from other
    // clipboard failures.
    EXPECT_EQ(copied.failure().kind, FailureKind::ClipboardKeeperMissing);
    EXPECT_EQ(copied.failure().subject, "xclip");
}

struct DialogAnswer {
    const char* label;
    const char* start;  // relative to the test's folder; "" for none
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
    // "/" stays the root; any other name, trailing slash included, is joined under the test's
    // folder.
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
        // Accepting right after setDirectory answers the folder the dialog is showing; rejecting
        // answers no folder.
        if (c.accept) {
            dialog->setDirectory(QString::fromStdString(resolve(c.folder)));
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });

    // An empty start text means no start folder is passed.
    const std::string start = *c.start ? resolve(c.start) : "";
    // The first argument 0 passes no owner window. The outcome is ok both on accept and on cancel,
    // with std::nullopt for a cancel.
    const Outcome<std::optional<std::string>> chosen = platform.chooseFolder(0, "PDFの出力先を選択します。", start);

    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(title.toStdString(), "PDFの出力先を選択します。");
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_TRUE(onlyFolders);
    // The answer drops the trailing slash: showing "出力 先/" answers "<test folder>/出力 先".
    EXPECT_EQ(*chosen, c.accept ? std::optional<std::string>(resolve(c.expected)) : std::nullopt);
}

// "root" answers "/" itself, the one answer that keeps a slash at its end.
INSTANTIATE_TEST_SUITE_P(Answers, LinuxGuiFolderChooser,
                         testing::Values(DialogAnswer{"folder", "", true, "出力 先/", "出力 先"},
                                         DialogAnswer{"root", "", true, "/", "/"},
                                         DialogAnswer{"cancel", "出力 先/", false, "", ""},
                                         // The dialog still opens, wherever it likes.
                                         DialogAnswer{"missingStart", "gone/", true, "出力 先/", "出力 先"}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(LinuxGui, FolderChooserOpensOnTheStartFolderOwnedByTheWindow) {
    TempFolder folder;
    fs::create_directories(folder.path() / "first");
    fs::create_directories(folder.path() / "second one");
    LinuxPlatform platform = makePlatform();
    NoEvents events;
    // The owner must be a real native window so its handle can be compared with the dialog's
    // parent.
    auto owner = platform.createWindow(kSmallWindow, events);
    ASSERT_TRUE(owner.ok());
    const WindowHandle ownerHandle = owner.value()->handle();
    ASSERT_NE(ownerHandle, WindowHandle{0});
    // modFolder works through the same platform, so its BrowseForFolder is what opens each dialog
    // here.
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

        // The start is passed with a trailing slash, and the answer comes back without it.
        EXPECT_EQ(chooser.BrowseForFolder(ownerHandle, "PDFの出力先を選択します。", start + "/"), start);
        EXPECT_EQ(openedOn, start);
        // QWidget::find maps the native id back to its widget, so the dialog's parent must be the
        // owner window itself.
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
    // createWindow builds the native window without showing it.
    EXPECT_FALSE(widget->isVisible());
    EXPECT_EQ(widget->windowTitle().toStdString(), "テスト");
    EXPECT_EQ(window.value()->text("lblText"), "文字");
    // Nothing is shown, so there is no event loop to run.
    EXPECT_EQ(platform.runEventLoop(), 0);

    // After close the id maps to no widget, so the native window is destroyed, not merely hidden.
    ASSERT_TRUE(window.value()->close().ok());
    EXPECT_FALSE(window.value()->isOpen());
    EXPECT_EQ(QWidget::find(static_cast<WId>(handle)), nullptr);
}

TEST(LinuxGui, OpensFilesAndLinksThroughTheDesktop) {
    // Without a desktop environment Qt hands the URL to xdg-open from PATH; a fake
    // one records what it was asked to open.
    TempFolder folder;
    fs::create_directories(folder.path() / "bin");
    const std::string log = folder / "opened.log";
    const std::string opener = folder / "bin/xdg-open";
    // The fake appends its first argument to the log and then renames the log to .done. Waiting
    // for the renamed file means the line is already complete when it is read.
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\nmv '" + log + "' '" + log + ".done'\n");
    // owner_all gives the owner read, write and execute, so the script can be run.
    fs::permissions(opener, fs::perms::owner_all);
    const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
    // The fake's folder comes first in PATH, ahead of any real xdg-open.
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
        ASSERT_TRUE(waitFor([&] { return fs::exists(log + ".done"); })) << c.target;
        EXPECT_EQ(readFile(log + ".done"), c.opened + "\n");
        // Removing .done makes the next case wait for its own line instead of finding this one.
        fs::remove(log + ".done");
    }
}

}  // namespace
}  // namespace orvane
