// The settings window's list of the kinds of PDF, over the fake platform: what it
// shows for each value of PDFOUT's Kind, the description under it, and what "設 定"
// stores and a run reads back.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "filename/clsNewFileManage.h"
#include "folder/modFolder.h"
#include "platform/fake/fake_platform.h"
#include "settings/pdf_kind.h"
#include "settings/run_settings.h"
#include "settings/settings_file.h"
#include "windows/forms.h"

namespace orvane {
namespace {

const std::string kIniPath = "C:\\Orvane\\Setting.ini";

class KindList : public ::testing::Test {
protected:
    KindList() {
        fake.executable = "C:\\Orvane\\Orvane.exe";
        IniFile.FileName(kIniPath);
    }

    // Shows the settings window for Setting.ini as it stands on the fake disk.
    FakeWindow& open() {
        settings = runSettingsFrom(readSettingsText(fake, kIniPath).text);
        forms = std::make_unique<Forms>(fake, settings, IniFile, folder);
        EXPECT_TRUE(forms->showSettings().ok());
        FakeWindow* window = fake.window("frmOrvane");
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Setting.ini's Kind as written, and as a run reads it.
    std::string storedValue() const {
        for (const auto& key : fake.files.at(kIniPath))
            if (key.section == "PDFOUT" && key.key == "Kind") return key.value;
        ADD_FAILURE() << "no Kind in Setting.ini";
        return {};
    }

    FakePlatform fake;
    RunSettings settings;
    clsNewFileManage IniFile{fake};
    modFolder folder{fake};
    std::unique_ptr<Forms> forms;
};

TEST_F(KindList, OffersTheSixKindsInOrder) {
    FakeWindow& window = open();
    std::vector<std::string> names;
    for (const PdfKindInfo& info : kPdfKinds) names.emplace_back(info.name);
    EXPECT_EQ(window.items("cboKind"),
              (std::vector<std::string>{"標準", "小さいファイル（画面表示用）", "電子書籍・メール用", "印刷用",
                                        "商業印刷用", "長期保存用 PDF/A-2b"}));
    EXPECT_EQ(window.items("cboKind"), names);
    EXPECT_EQ(window.text("fraKind"), "PDFの種類");
}

struct KindLoadCase {
    const char* value;  // Kind in Setting.ini; nullptr: no such key
    std::size_t shown;  // the list's chosen row
    friend std::ostream& operator<<(std::ostream& out, const KindLoadCase& c) {
        return out << "Kind '" << (c.value ? c.value : "(none)") << "'";
    }
};

const KindLoadCase kKindLoads[] = {
    {"Default", 0}, {"Screen", 1}, {"Ebook", 2},   {"Printer", 3},   {"Prepress", 4}, {"PDFA", 5},
    {nullptr, 0},   {"", 0},       {"pdfa", 0},    {"Screen ", 0},   {"PDF/A", 0},    {"Unknown", 0},
};

class KindLoading : public KindList, public ::testing::WithParamInterface<KindLoadCase> {};

TEST_P(KindLoading, ChoosesTheStoredKindAndShowsItsDescription) {
    const auto& c = GetParam();
    fake.files[kIniPath] = {{"PDFOUT", "Path", "Default"}};
    if (c.value) fake.files[kIniPath].push_back({"PDFOUT", "Kind", c.value});
    FakeWindow& window = open();
    EXPECT_EQ(window.chosenIndex("cboKind"), static_cast<int>(c.shown));
    EXPECT_EQ(window.text("cboKind"), kPdfKinds[c.shown].name);
    EXPECT_EQ(window.text("lblKind"), kPdfKinds[c.shown].description);
}

INSTANTIATE_TEST_SUITE_P(Values, KindLoading, ::testing::ValuesIn(kKindLoads));

class KindChoosing : public KindList, public ::testing::WithParamInterface<std::size_t> {};

// From every kind to every other: the description follows the choice, "設 定" stores
// the chosen kind's value, and the window opened again (a run alike) reads it back.
TEST_P(KindChoosing, TheDescriptionFollowsAndSavingStoresItsValue) {
    const std::size_t chosen = GetParam();
    for (std::size_t from = 0; from < kPdfKinds.size(); ++from) {
        fake.files[kIniPath] = {{"PDFOUT", "Kind", std::string(kPdfKinds[from].iniValue)}};
        FakeWindow& window = open();
        window.pick("cboKind", static_cast<int>(chosen));
        EXPECT_EQ(window.text("lblKind"), kPdfKinds[chosen].description) << "from " << from;
        window.click("Command1");
        EXPECT_EQ(storedValue(), kPdfKinds[chosen].iniValue) << "from " << from;
        EXPECT_EQ(runSettingsFrom(fake.profileText(kIniPath)).Kind, kPdfKinds[chosen].kind);

        forms.reset();
        FakeWindow& again = open();
        EXPECT_EQ(again.chosenIndex("cboKind"), static_cast<int>(chosen)) << "from " << from;
        EXPECT_EQ(again.text("lblKind"), kPdfKinds[chosen].description);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindChoosing, ::testing::Range<std::size_t>(0, kPdfKinds.size()));

// A choice not yet stored is not in Setting.ini, and the running program's settings
// are never changed by the window.
TEST_F(KindList, AChoiceIsStoredOnlyBySaving) {
    fake.files[kIniPath] = {{"PDFOUT", "Kind", "Printer"}};
    FakeWindow& window = open();
    window.pick("cboKind", 5);
    EXPECT_EQ(storedValue(), "Printer");
    EXPECT_EQ(settings.Kind, PdfKind::Printer);
}

// An unknown value is stored as the default once the user saves: the window shows
// 標準 and keeps what it shows.
TEST_F(KindList, SavingAnUnknownValueUntouchedStoresDefault) {
    fake.files[kIniPath] = {{"PDFOUT", "Kind", "Archive"}};
    FakeWindow& window = open();
    window.click("Command1");
    EXPECT_EQ(storedValue(), "Default");
}

// Choosing the kind already chosen is no change; a disabled list takes no choice.
TEST_F(KindList, OnlyAChangeOfAnEnabledListReachesTheWindow) {
    FakeWindow& window = open();
    window.pick("cboKind", 0);
    EXPECT_EQ(window.text("lblKind"), kPdfKinds[0].description);
    window.setEnabled("cboKind", false);
    window.pick("cboKind", 3);
    EXPECT_EQ(window.chosenIndex("cboKind"), 0);
    EXPECT_EQ(window.text("lblKind"), kPdfKinds[0].description);
}

}  // namespace
}  // namespace orvane
