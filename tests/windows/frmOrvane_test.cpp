// The settings window over the fake platform: what loading shows, what "設 定" stores,
// the folder chooser, and how the window opens and closes the version window.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/fake/fake_platform.h"
#include "settings/run_settings.h"
#include "windows/forms.h"

namespace orvane {
namespace {

// Every write to the settings file must go to this path; writes() checks each call against it.
const std::string kIniPath = "C:\\Orvane\\Setting.ini";

// A test name made of the case's label, in the characters GoogleTest allows.
template <class Case>
std::string LabelName(const ::testing::TestParamInfo<Case>& param) {
    // Non-alphanumeric bytes become '_' because GoogleTest names allow only letters, digits and
    // underscores. The unsigned char cast keeps std::isalnum defined for non-ASCII bytes.
    std::string name = param.param.label;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

// The fixture uses the fake platform plus the objects Forms needs. The settings are changed by
// each test before open().
class SettingsWindow : public ::testing::Test {
protected:
    SettingsWindow() {
        fake.executable = "C:\\Orvane\\Orvane.exe";
        IniFile.FileName(kIniPath);
    }

    // Shows the settings window for the run settings as they stand.
    FakeWindow& open() {
        // Each call builds a new Forms, replacing any earlier one, so the window loads `settings`
        // as they stand at that moment.
        forms = std::make_unique<Forms>(fake, settings, IniFile, folder);
        EXPECT_TRUE(forms->showSettings().ok());
        FakeWindow* window = fake.window("frmOrvane");
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // The (section, key, value) of every write to Setting.ini, in order.
    std::vector<std::vector<std::string>> writes() const {
        std::vector<std::vector<std::string>> result;
        // writeProfileString arguments are path, section, key and value. Only the last three are
        // kept, after the path is checked.
        for (const auto& call : fake.callsOf("writeProfileString")) {
            EXPECT_EQ(call.arguments.at(0), kIniPath);
            result.push_back({call.arguments.at(1), call.arguments.at(2), call.arguments.at(3)});
        }
        return result;
    }

    FakePlatform fake;
    // All the flags are "No" and Unreadable is empty, so opening shows no message unless a test
    // sets one.
    RunSettings settings{.OutPath = "Default", .CmdCopy = "No", .CmdOpen = "No", .CmdPDFOpen = "No", .CmdPSKill = "No", .Unreadable = ""};
    clsNewFileManage IniFile{fake};
    modFolder folder{fake};
    std::unique_ptr<Forms> forms;
};

// --- loading

struct PathLoadCase {
    // The Path value the window loads.
    const char* outPath;
    // The one option button expected to be checked.
    const char* selected;
    const char* text;  // what txtOutPath shows
    bool folderEnabled;  // txtOutPath and cmdOutPath
    friend std::ostream& operator<<(std::ostream& out, const PathLoadCase& c) { return out << "OutPath '" << c.outPath << "'"; }
};

// Only exact "Default" and "Select" choose those modes, which leave the folder box and its button
// disabled and show C:\. Any other value, including other letter cases and "", is a fixed folder
// shown exactly as stored, with both controls enabled.
const PathLoadCase kPathLoads[] = {
    {"Default", "optOutPathDefault", "C:\\", false},
    {"Select", "optOutPathSelect", "C:\\", false},
    {"default", "optOutPath", "default", true},  // any other spelling is a folder
    {"SELECT", "optOutPath", "SELECT", true},
    {"select", "optOutPath", "select", true},
    {"D:\\PDF", "optOutPath", "D:\\PDF", true},
    {"", "optOutPath", "", true},
};

class PathLoading : public SettingsWindow, public ::testing::WithParamInterface<PathLoadCase> {};

TEST_P(PathLoading, SelectsTheModeAndFillsTheFolderBox) {
    const auto& c = GetParam();
    settings.OutPath = c.outPath;
    FakeWindow& window = open();
    // Each of the three option buttons is checked, so exactly one is on.
    for (const char* option : {"optOutPathDefault", "optOutPath", "optOutPathSelect"}) {
        EXPECT_EQ(window.isChecked(option), std::string(option) == c.selected) << option;
    }
    EXPECT_EQ(window.text("txtOutPath"), c.text);
    EXPECT_EQ(window.isEnabled("txtOutPath"), c.folderEnabled);
    EXPECT_EQ(window.isEnabled("cmdOutPath"), c.folderEnabled);
}

INSTANTIATE_TEST_SUITE_P(OutPath, PathLoading, ::testing::ValuesIn(kPathLoads));

// The box offers the folder the platform names (a home folder on Linux) until a fixed
// folder is stored; a stored folder still wins.
TEST_F(SettingsWindow, FolderBoxOffersThePlatformsDefaultFolder) {
    // The box in Default or Select mode shows whatever folder the platform names, here a
    // Linux-style home folder.
    fake.fixedFolder = "/home/user";
    for (const char* outPath : {"Default", "Select"}) {
        settings.OutPath = outPath;
        EXPECT_EQ(open().text("txtOutPath"), "/home/user") << outPath;
    }
    // A stored fixed folder replaces the platform's folder in the box.
    settings.OutPath = "/srv/pdf";
    EXPECT_EQ(open().text("txtOutPath"), "/srv/pdf");
}

struct FlagLoadCase {
    const char* value;
    bool checked;
    friend std::ostream& operator<<(std::ostream& out, const FlagLoadCase& c) { return out << "'" << c.value << "'"; }
};

// Only the exact text "Yes" checks a box. Case, a trailing blank, "1" and "" all leave it
// unchecked.
const FlagLoadCase kFlagLoads[] = {
    {"Yes", true}, {"No", false}, {"yes", false}, {"YES", false}, {"", false}, {"1", false}, {"Yes ", false},
};

class FlagLoading : public SettingsWindow, public ::testing::WithParamInterface<FlagLoadCase> {};

// Each flag goes to its own box: one flag set at a time, the other three "Yes"
// or not, must not leak into the wrong box.
TEST_P(FlagLoading, ChecksABoxOnlyForExactlyYes) {
    const auto& c = GetParam();
    // Member pointers pair each flag with its box, so one loop can set each flag in turn.
    const std::pair<std::string RunSettings::*, const char*> boxes[] = {
        {&RunSettings::CmdCopy, "chkClipBoard"},
        {&RunSettings::CmdOpen, "chkOpen"},
        {&RunSettings::CmdPDFOpen, "chkPDFOpen"},
        {&RunSettings::CmdPSKill, "chkPSKill"},
    };
    for (const auto& [setting, box] : boxes) {
        // All four flags are reset to "No" each round, so only the flag under test differs.
        settings = RunSettings{.OutPath = "Default", .CmdCopy = "No", .CmdOpen = "No", .CmdPDFOpen = "No", .CmdPSKill = "No", .Unreadable = ""};
        settings.*setting = c.value;
        FakeWindow& window = open();
        for (const auto& [otherSetting, otherBox] : boxes) {
            // Only the box for the flag that was set may be checked, and only when the value
            // checks it.
            EXPECT_EQ(window.isChecked(otherBox), otherBox == box && c.checked) << "setting " << box << " = '" << c.value
                                                                                  << "', looking at " << otherBox;
        }
        // The window is dropped before the next round opens a new one.
        forms.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, FlagLoading, ::testing::ValuesIn(kFlagLoads));

// settingsHandle creates the window for use as an owner without showing it, but already loaded
// from the settings.
TEST_F(SettingsWindow, OwnerHandleCreatesTheWindowHiddenAndLoaded) {
    settings.OutPath = "E:\\Out\\";
    forms = std::make_unique<Forms>(fake, settings, IniFile, folder);
    auto handle = forms->settingsHandle();
    ASSERT_TRUE(handle.ok());
    FakeWindow* window = fake.window("frmOrvane");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(*handle, window->handle());
    EXPECT_NE(*handle, WindowHandle{0});
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->text("txtOutPath"), "E:\\Out\\");

    // Asking again gives the same window, still hidden.
    EXPECT_EQ(*forms->settingsHandle(), *handle);
    // The second request reuses the window: createWindow was called only once.
    EXPECT_EQ(fake.callsOf("createWindow").size(), 1u);
    EXPECT_FALSE(window->isVisible());
}

// --- storing

struct Step {
    // ChooseFolder and CancelFolder set the fake chooser's answer before clicking. `text` is the
    // folder typed or chosen.
    enum Kind { Click, Type, ChooseFolder, CancelFolder } kind;
    const char* control;
    const char* text = "";
};

struct SaveCase {
    const char* label;
    const char* outPath;  // the run setting the window loads
    std::vector<Step> steps;
    // The Path value expected in the write.
    std::string path;     // the Path value stored
    // Flag values expected in Setting.ini; a case that leaves them out expects "No".
    const char* copy = "No";
    const char* open = "No";
    const char* pdfOpen = "No";
    const char* psKill = "No";
    // nullptr means the folder box is not checked afterwards.
    const char* shownFolder = nullptr;  // txtOutPath afterwards, when it matters
    friend std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.label; }
};

// Typed text is stored unchanged, including blanks and doubled backslashes. Choosing default mode
// after typing stores "Default", but the box keeps the typed folder. A cancelled chooser stores an
// empty Path and empties the box, and each checkbox writes only its own key.
const SaveCase kSaves[] = {
    {"untouched default", "Default", {}, "Default"},
    {"untouched select", "Select", {}, "Select"},
    {"loaded folder kept", "D:\\PDF", {}, "D:\\PDF"},
    {"fixed mode shows the placeholder folder", "Default", {{Step::Click, "optOutPath"}}, "C:\\"},
    {"typed folder stored as typed", "Default", {{Step::Click, "optOutPath"}, {Step::Type, "txtOutPath", " F:\\x\\\\ "}},
     " F:\\x\\\\ "},
    {"typed folder then default mode", "Default",
     {{Step::Click, "optOutPath"}, {Step::Type, "txtOutPath", "F:\\typed"}, {Step::Click, "optOutPathDefault"}},
     "Default", "No", "No", "No", "No", "F:\\typed"},
    {"chosen folder stored exactly", "D:\\PDF", {{Step::ChooseFolder, "cmdOutPath", "C:\\"}}, "C:\\"},
    {"cancelled chooser stores empty", "D:\\PDF", {{Step::CancelFolder, "cmdOutPath"}}, "", "No", "No", "No", "No", ""},
    {"every box checked", "Default",
     {{Step::Click, "chkClipBoard"}, {Step::Click, "chkOpen"}, {Step::Click, "chkPDFOpen"}, {Step::Click, "chkPSKill"}},
     "Default", "Yes", "Yes", "Yes", "Yes"},
    {"boxes go to their own keys", "Select", {{Step::Click, "chkOpen"}, {Step::Click, "chkPSKill"}}, "Select", "No",
     "Yes", "No", "Yes"},
};

class Saving : public SettingsWindow, public ::testing::WithParamInterface<SaveCase> {};

// The window saves six keys in a fixed order: Path, the four Command flags, then Kind. Kind is
// "Default" because `settings` gives none.
TEST_P(Saving, WritesTheSixKeysInOrder) {
    const auto& c = GetParam();
    settings.OutPath = c.outPath;
    FakeWindow& window = open();
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Click: window.click(step.control); break;
        case Step::Type: window.type(step.control, step.text); break;
        case Step::ChooseFolder:
            fake.folderAnswer = FakePlatform::FolderAnswer::Choose;
            fake.chosenFolder = step.text;
            window.click(step.control);
            break;
        case Step::CancelFolder:
            fake.folderAnswer = FakePlatform::FolderAnswer::Cancel;
            window.click(step.control);
            break;
        }
    }
    // Calls are cleared so that only the save's own writes are compared.
    fake.clearCalls();
    window.click("Command1");

    const std::vector<std::vector<std::string>> expected{
        {"PDFOUT", "Path", c.path},          {"Command", "Copy", c.copy},     {"Command", "Open", c.open},
        {"Command", "PDFOpen", c.pdfOpen}, {"Command", "PSKill", c.psKill}, {"PDFOUT", "Kind", "Default"},
    };
    EXPECT_EQ(writes(), expected);
    // A successful save shows no message and leaves the window open.
    EXPECT_TRUE(fake.callsOf("messageBox").empty());
    EXPECT_TRUE(window.isOpen());
    if (c.shownFolder) {
        EXPECT_EQ(window.text("txtOutPath"), c.shownFolder);
    }
    // The running program's settings are never changed by the window.
    EXPECT_EQ(settings.OutPath, c.outPath);
}

INSTANTIATE_TEST_SUITE_P(Settings, Saving, ::testing::ValuesIn(kSaves), LabelName<SaveCase>);

TEST_F(SettingsWindow, SavingKeepsTheRestOfTheFileAndSavingTwiceChangesNothing) {
    // The file has an unrelated section and a lower-case section and key.
    fake.files[kIniPath] = {{"Other", "Keep", "this"}, {"pdfout", "path", "Select"}};
    settings.CmdPDFOpen = "Yes";
    FakeWindow& window = open();
    window.click("chkOpen");
    window.click("Command1");
    const std::string once = fake.profileText(kIniPath);
    window.click("Command1");

    // Saving twice leaves the text the same, so a save adds no duplicate keys.
    EXPECT_EQ(fake.profileText(kIniPath), once);
    // Key names match without regard to case: the existing "path" is overwritten in place.
    EXPECT_EQ(once,
              "[Other]\nKeep=this\n"
              "[pdfout]\npath=Default\nKind=Default\n"
              "[Command]\nCopy=No\nOpen=Yes\nPDFOpen=Yes\nPSKill=No\n");
}

// With every write failing, all six writes are still tried. The user gets one message naming the
// file, owned by the settings window, and the window stays open.
TEST_F(SettingsWindow, AFailedSaveShowsOneMessageNamingTheFile) {
    FakeWindow& window = open();
    fake.fail("writeProfileString");
    window.click("Command1");

    EXPECT_EQ(writes().size(), 6u);  // every key is still tried
    const auto boxes = fake.callsOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // A messageBox call's first argument is the caption.
    EXPECT_EQ(boxes[0].arguments.at(0), build::kApplicationTitle);
    EXPECT_NE(boxes[0].arguments.at(1).find(kIniPath), std::string::npos);
    EXPECT_NE(boxes[0].arguments.at(1).find("保存できませんでした"), std::string::npos);
    EXPECT_EQ(boxes[0].arguments.at(2), std::to_string(window.handle())) << "owned by the settings window";
    EXPECT_TRUE(window.isOpen());
}

TEST_F(SettingsWindow, AFolderTheFileCannotHoldKeepsTheStoredPathAndSaysSo) {
    fake.files[kIniPath] = {{"PDFOUT", "Path", R"(D:\Old)"}};
    // The fake treats any text containing "✓" as text the profile file cannot hold.
    fake.unstorableTexts = {"✓"};
    FakeWindow& window = open();
    window.click("optOutPath");
    window.type("txtOutPath", "Z:\\tmp\\café✓");
    window.click("chkPDFOpen");
    fake.clearCalls();
    window.click("Command1");

    const std::vector<std::vector<std::string>> expected{
        {"Command", "Copy", "No"}, {"Command", "Open", "No"}, {"Command", "PDFOpen", "Yes"}, {"Command", "PSKill", "No"},
        {"PDFOUT", "Kind", "Default"}};
    // The Path write is skipped entirely while the other five keys are written in their usual
    // order.
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(fake.readProfileString(kIniPath, "PDFOUT", "Path"), "D:\\Old");
    const auto boxes = fake.callsOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    // The message gives the folder exactly as typed, on a line after the explanation.
    EXPECT_EQ(boxes[0].arguments, (std::vector<std::string>{
                                      build::kApplicationTitle,
                                      "出力先フォルダの名前に、Setting.ini に保存できない文字が含まれています。"
                                      "出力先は保存されませんでした。\nZ:\\tmp\\café✓",
                                      std::to_string(window.handle())}));
    EXPECT_TRUE(window.isOpen());
}

// A UTF-8 Setting.ini holds any folder: the rule of the ANSI code page is not its own.
TEST_F(SettingsWindow, AUtf8FileStoresAFolderTheCodePageCannotHold) {
    fake.files[kIniPath] = {{"PDFOUT", "Path", R"(D:\Old)"}};
    // Marking the file as UTF-8 lets the same folder be stored despite unstorableTexts.
    fake.utf8ProfileFiles = {kIniPath};
    fake.unstorableTexts = {"✓"};
    FakeWindow& window = open();
    window.click("optOutPath");
    window.type("txtOutPath", "Z:\\tmp\\café✓");
    window.click("Command1");

    EXPECT_EQ(fake.readProfileString(kIniPath, "PDFOUT", "Path"), "Z:\\tmp\\café✓");
    EXPECT_TRUE(fake.callsOf("messageBox").empty());
}

// Setting.ini there but unreadable: the window says so once it shows, and "設 定"
// writes nothing over it while it stays so, saying it again; once readable, it stores.
TEST_F(SettingsWindow, AnUnreadableFileIsToldAndNotWrittenOver) {
    // The message the run settings carry when the file could not be read. The window shows this
    // text as given and does not build its own.
    const std::string told = std::string("設定ファイルを読めませんでした。\n") + kIniPath + "\nfake: the file is in use";
    fake.files[kIniPath] = {{"PDFOUT", "Path", R"(D:\Old)"}};
    // Marks the file unreadable for the fake's reads.
    fake.unreadableProfiles[kIniPath] = {};
    // A non-empty Unreadable is what makes the window tell the user as soon as it opens.
    settings.Unreadable = told;
    FakeWindow& window = open();
    auto boxes = fake.callsOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arguments,
              (std::vector<std::string>{build::kApplicationTitle, told, std::to_string(window.handle())}));

    window.click("chkPDFOpen");
    fake.clearCalls();
    // Saving reads the file again first, pausing between tries, and writes nothing while it stays
    // unreadable.
    window.click("Command1");
    EXPECT_TRUE(fake.callsOf("writeProfileString").empty());
    boxes = fake.callsOf("messageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arguments.at(1), told);
    EXPECT_FALSE(fake.callsOf("pauseBeforeRereading").empty()) << "waited for the file first";
    EXPECT_TRUE(window.isOpen());

    // Once the file is readable, saving writes all six keys, including the earlier chkPDFOpen
    // click.
    fake.unreadableProfiles.clear();
    fake.clearCalls();
    window.click("Command1");
    EXPECT_EQ(fake.callsOf("writeProfileString").size(), 6u);
    EXPECT_EQ(fake.readProfileString(kIniPath, "Command", "PDFOpen"), "Yes");
    EXPECT_TRUE(fake.callsOf("messageBox").empty());
}

TEST_F(SettingsWindow, OneFailedKeyIsEnoughForTheMessage) {
    FakeWindow& window = open();
    // Only one write fails here, and that alone must produce the message.
    fake.failCall("writeProfileString", 5);
    window.click("Command1");
    EXPECT_EQ(fake.callsOf("messageBox").size(), 1u);
}

// --- the folder chooser

TEST_F(SettingsWindow, ChooserOpensOnTheTypedFolderOwnedByThisWindow) {
    // The chooser starts at the folder currently in the box.
    settings.OutPath = "D:\\Start";
    FakeWindow& window = open();
    fake.folderAnswer = FakePlatform::FolderAnswer::Choose;
    fake.chosenFolder = "D:\\Chosen";
    fake.clearCalls();
    window.click("cmdOutPath");

    const auto chooses = fake.callsOf("chooseFolder");
    ASSERT_EQ(chooses.size(), 1u);
    // BrowseStartPath keeps the folder the chooser was opened on.
    EXPECT_EQ(folder.BrowseStartPath(), "D:\\Start");
    EXPECT_EQ(chooses[0].arguments,
              (std::vector<std::string>{std::to_string(window.handle()), kChooseOutputFolderTitle, "D:\\Start"}));
    // The chosen folder replaces the box's text.
    EXPECT_EQ(window.text("txtOutPath"), "D:\\Chosen");
}

// --- closing and the version window

TEST_F(SettingsWindow, CloseButtonClosesBothWindows) {
    FakeWindow& window = open();
    // Command3 opens the version window; Command2 then closes it together with the settings
    // window.
    window.click("Command3");
    FakeWindow* about = fake.window("frmAbout");
    ASSERT_NE(about, nullptr);
    window.click("Command2");
    EXPECT_FALSE(about->isOpen());
    EXPECT_FALSE(window.isOpen());
}

TEST_F(SettingsWindow, CloseButtonWithoutVersionWindowClosesThisOne) {
    FakeWindow& window = open();
    window.click("Command2");
    EXPECT_FALSE(window.isOpen());
    // With no version window open, Command2 closes only this window and creates none.
    EXPECT_EQ(fake.window("frmAbout"), nullptr);
}

TEST_F(SettingsWindow, CloseBoxLeavesTheVersionWindowOpen) {
    FakeWindow& window = open();
    window.click("Command3");
    // The close box closes only the settings window and leaves the version window open.
    window.closeBox();
    EXPECT_FALSE(window.isOpen());
    ASSERT_NE(fake.window("frmAbout"), nullptr);
    EXPECT_TRUE(fake.window("frmAbout")->isOpen());
}

// A second click shows the existing version window again instead of creating another, so there is
// one create and two shows.
TEST_F(SettingsWindow, VersionButtonTwiceLeavesOneWindowBroughtToTheFront) {
    FakeWindow& window = open();
    window.click("Command3");
    window.click("Command3");
    int created = 0;
    for (const auto& call : fake.callsOf("createWindow")) created += call.arguments.at(0) == "frmAbout";
    EXPECT_EQ(created, 1);
    FakeWindow* about = fake.window("frmAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->timesShown(), 2);
    EXPECT_TRUE(about->isVisible());
}

// Once closed, the version window is created anew on the next click.
TEST_F(SettingsWindow, VersionWindowClosedThenReopenedIsANewWindow) {
    FakeWindow& window = open();
    window.click("Command3");
    fake.window("frmAbout")->click("cmdClose");
    window.click("Command3");
    int created = 0;
    for (const auto& call : fake.callsOf("createWindow")) created += call.arguments.at(0) == "frmAbout";
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(fake.window("frmAbout")->isOpen());
}

// With nothing created yet, closeAbout and closeSettings succeed without creating a window.
TEST_F(SettingsWindow, ClosingThroughTheRunClosesWhatIsOpenAndToleratesNothingOpen) {
    forms = std::make_unique<Forms>(fake, settings, IniFile, folder);
    EXPECT_TRUE(forms->closeAbout().ok());
    EXPECT_TRUE(forms->closeSettings().ok());
    EXPECT_TRUE(fake.callsOf("createWindow").empty());

    // settingsHandle creates the hidden window, and closeSettings then closes it.
    ASSERT_TRUE(forms->settingsHandle().ok());
    EXPECT_TRUE(forms->closeAbout().ok());
    EXPECT_TRUE(forms->closeSettings().ok());
    EXPECT_FALSE(fake.window("frmOrvane")->isOpen());
}

}  // namespace
}  // namespace orvane
