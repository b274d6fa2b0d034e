// A session outlives its drops: drops converted one after the other in one session
// give what as many starts of the program give, each with its own files, checks,
// failure routes and output folder. Nothing of one drop leaks into the next.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "run/run_test_support.h"

namespace orvane {
namespace {

struct SessionCase {
    const char* label;
    std::string outPath;
    Flags flags;
    std::vector<std::string> drops;  // the argument text of each drop
    std::function<void(FakePlatform&)> arrange;
    friend std::ostream& operator<<(std::ostream& out, const SessionCase& row) { return out << row.label; }
};

FakePlatform platformFor(const SessionCase& c) {
    FakePlatform platform = dropped("", c.outPath, c.flags);
    for (const char* file : {R"(C:\Work\a.ps)", R"(C:\Work\b.ps)", R"(C:\Other\c.ps)"}) platform.addFile(file);
    platform.folderAnswer = FakePlatform::FolderAnswer::Choose;
    platform.chosenFolder = R"(D:\PDF)";
    platform.addFolder(R"(D:\PDF)");
    if (c.arrange) c.arrange(platform);
    return platform;
}

struct Outcomes {
    std::vector<std::vector<std::string>> traces;  // what each drop did, in the short form
    std::vector<int> statuses;
    std::map<std::string, std::string> disk;
};

// Each drop a start of the program of its own, on one disk.
Outcomes asPrograms(const SessionCase& c) {
    FakePlatform platform = platformFor(c);
    Outcomes outcomes;
    for (const std::string& drop : c.drops) {
        platform.arguments = drop;
        platform.clearCalls();
        outcomes.statuses.push_back(runMain(platform).exitStatus);
        outcomes.traces.push_back(trace(platform));
    }
    outcomes.disk = platform.diskFiles;
    return outcomes;
}

// Every drop in one session.
Outcomes inOneSession(const SessionCase& c) {
    FakePlatform platform = platformFor(c);
    modOrvane session(platform);
    Outcomes outcomes;
    for (const std::string& drop : c.drops) {
        platform.arguments = drop;
        platform.clearCalls();
        outcomes.statuses.push_back(session.runDrop({platform.argumentText(), platform.argumentList()}).exitStatus);
        outcomes.traces.push_back(trace(platform));
    }
    outcomes.disk = platform.diskFiles;
    return outcomes;
}

class Session : public testing::TestWithParam<SessionCase> {};

TEST_P(Session, ConvertsDropAfterDropAsSeparateStartsWould) {
    const Outcomes programs = asPrograms(GetParam());
    const Outcomes session = inOneSession(GetParam());
    EXPECT_EQ(session.traces, programs.traces);
    EXPECT_EQ(session.statuses, programs.statuses);
    EXPECT_EQ(session.disk, programs.disk);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Session,
    testing::Values(
        SessionCase{"everyActionTwice", "Default", kAll, {R"(C:\Work\a.ps)", R"(C:\Other\c.ps)"}, {}},
        // A failure of the first drop arms its routes and marks it failed: the second
        // starts afresh.
        SessionCase{"aFailedDropThenAGoodOne", "Default", kAll, {R"(C:\Work\a.ps)", R"(C:\Work\b.ps)"},
                    [](FakePlatform& p) { p.programExits = {{ProgramExit::Kind::Exited, 1}, {}}; }},
        SessionCase{"aRefusedFileThenAGoodOne", "Default", kAll, {R"(C:\Work\gone.ps)", R"(C:\Work\b.ps)"}, {}},
        SessionCase{"aFailedClipboardThenAGoodOne", "Default", {.copy = "Yes"}, {R"(C:\Work\a.ps)", R"(C:\Work\b.ps)"},
                    [](FakePlatform& p) { p.failCall("setClipboardText", 1); }},
        // Each drop resolves its own output folder: asked again, never taken over.
        SessionCase{"selectModeAsksForEachDrop", "Select", {.open = "Yes"}, {R"(C:\Work\a.ps)", R"(C:\Other\c.ps)"},
                    {}},
        SessionCase{"severalFilesThenOne", R"(D:\PDF)", kAll,
                    {R"(C:\Work\a.ps C:\Other\c.ps C:\Work\gone.ps)", R"(C:\Work\b.ps)"}, {}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(SessionSettings, EachDropReadsSettingIniAsItIsThen) {
    FakePlatform platform = dropped(R"(C:\Work\a.ps)");
    platform.addFile(R"(C:\Work\b.ps)");
    modOrvane session(platform);
    EXPECT_EQ(session.runDrop({R"(C:\Work\a.ps)", {}}).exitStatus, 0);
    EXPECT_TRUE(platform.callsOf("moveToRecycleBin").empty());

    platform.files[kSettingIni] = {{"Command", "PSKill", "Yes"}};
    EXPECT_EQ(session.runDrop({R"(C:\Work\b.ps)", {}}).exitStatus, 0);
    const auto recycled = platform.callsOf("moveToRecycleBin");
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled[0].arguments[1], R"(C:\Work\b.ps)");
}

}  // namespace
}  // namespace orvane
