// The order in which several files join into one PDF: by their names as a person reads
// them (case and full-width forms folded, numbers by value), then by their whole paths,
// then by the paths' bytes, so that any selection, in any order, merges one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "run/merge_order.h"

namespace orvane {
namespace {

constexpr PathStyle kPosix = PathStyle::Posix;
constexpr PathStyle kWindows = PathStyle::Windows;

struct OrderCase {
    const char* label;
    PathStyle style;
    std::string first;  // merges before `second`
    std::string second;
};

// Where a case says "equal names", its folders are chosen so that comparing the names
// unfolded would give the other order.
const OrderCase kOrderCases[] = {
    // Numbers
    {"a number by its value", kPosix, "/d/p2.ps", "/d/p10.ps"},
    {"a number longer than any integer", kPosix, "/d/p99999999999999999999.ps", "/d/p100000000000000000000.ps"},
    {"leading zeros do not count as digits", kPosix, "/d/p0010.ps", "/d/p20.ps"},
    {"leading zeros: equal names, then the folder", kPosix, "/a/p02.ps", "/b/p2.ps"},
    {"leading zeros: equal names and paths, then the bytes", kPosix, "/d/p02.ps", "/d/p2.ps"},
    {"a number among other characters, as a digit", kPosix, "/d/p-1.ps", "/d/p1.ps"},
    // Letter case
    {"case: equal names, then the folder", kPosix, "/a/p2.ps", "/b/P2.ps"},
    {"case: equal names and paths, then the bytes", kPosix, "/d/P2.ps", "/d/p2.ps"},
    {"Latin-1 capitals fold", kPosix, "/a/été.ps", "/b/ÉTÉ.ps"},
    {"the multiplication sign is no capital", kPosix, "/b/×.ps", "/a/÷.ps"},
    {"Greek capitals fold", kPosix, "/a/σω.ps", "/b/ΣΩ.ps"},
    {"Cyrillic capitals fold", kPosix, "/a/жук.ps", "/b/ЖУК.ps"},
    {"Cyrillic Ѐ-Џ fold", kPosix, "/a/ёђ.ps", "/b/ЁЂ.ps"},
    // Full-width forms
    {"full-width letters fold: equal names, then the folder", kPosix, "/a/ＡＢＣ.ps", "/b/abc.ps"},
    {"small full-width letters fold", kPosix, "/a/ａｂｃ.ps", "/b/ABC.ps"},
    {"full-width digits by value", kPosix, "/d/第２章.ps", "/d/第１０章.ps"},
    {"ASCII digits against full-width digits", kPosix, "/d/第2章.ps", "/d/第１０章.ps"},
    {"full-width digits against ASCII digits", kPosix, "/d/第２章.ps", "/d/第10章.ps"},
    {"one number in either digits: equal names, then the folder", kPosix, "/a/第１０章.ps", "/b/第10章.ps"},
    {"one number in either digits: then the bytes", kPosix, "/d/第10章.ps", "/d/第１０章.ps"},
    // Other characters: by code point
    {"Japanese by code point", kPosix, "/d/あ.ps", "/d/い.ps"},
    {"hiragana and katakana are not folded", kPosix, "/d/い.ps", "/d/ア.ps"},
    {"the whole name, extension included", kPosix, "/d/a.eps", "/d/a.ps"},
    {"a name that begins another comes first", kPosix, "/d/report", "/d/report.ps"},
    // Names first, then folders
    {"the name before the folder", kPosix, "/b/a.ps", "/a/b.ps"},
    {"the same name in two folders", kPosix, "/home/u/a/x.ps", "/home/u/b/x.ps"},
    {"numbers in folder names by value", kPosix, "/d/vol2/x.ps", "/d/vol10/x.ps"},
    // Bytes that are not UTF-8 (a Shift_JIS name on Linux)
    {"such a byte reads as U+FFFD", kPosix, "/d/あ.ps", "/d/\x82\xA0.ps"},
    {"such a byte and U+FFFD itself: then the bytes", kPosix, "/d/\xEF\xBF\xBD.ps", "/d/\xFF.ps"},
    {"each such byte is one character", kPosix, "/d/\xFF.ps", "/d/\xFF\xFF.ps"},
    // Separators
    {"Windows: names after either separator", kWindows, R"(C:/y/a.ps)", R"(C:\x\b.ps)"},
    {"Windows: a backslash ends a folder", kWindows, R"(C:/b/y.ps)", R"(C:\a\z.ps)"},
    {"POSIX: a backslash is part of the name", kPosix, R"(/a/x\z.ps)", "/b/y.ps"},
};

TEST(MergeOrder, PutsEachPairOneWayOnly) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(mergesBefore(c.style, c.first, c.second));
        EXPECT_FALSE(mergesBefore(c.style, c.second, c.first));
    }
}

TEST(MergeOrder, PutsNoPathBeforeItself) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(mergesBefore(c.style, c.first, c.first));
    }
}

TEST(MergeOrder, SortsChaptersAsTheyAreRead) {
    std::vector<std::string> paths{"/d/第１０章.ps", "/d/第2章.ps", "/d/付録.ps", "/d/第１章.ps", "/d/第3章.ps"};
    sortForMerge(kPosix, paths);
    const std::vector<std::string> expected{"/d/付録.ps", "/d/第１章.ps", "/d/第2章.ps", "/d/第3章.ps",
                                            "/d/第１０章.ps"};
    EXPECT_EQ(paths, expected);
}

// A selection with ties at every step, one path twice.
std::vector<std::string> mixedSelection() {
    return {"/d/p2.ps",      "/d/p10.ps",     "/d/P2.ps",      "/d/p02.ps",        "/e/p2.ps",
            "/d/第２章.ps",  "/d/第１０章.ps", "/d/第10章.ps", "/d/ＡＢＣ.ps",      "/d/abc.ps",
            "/d/a.eps",      "/d/a.ps",       "/d/あ.ps",      "/d/い.ps",          "/d/\x82\xA0.ps",
            "/d/\xFF.ps",    "/d/\xEF\xBF\xBD.ps", "/d/ÉTÉ.ps", "/d/été.ps",       "/d/p2.ps"};
}

TEST(MergeOrder, SortsAnySelectionOneWay) {
    std::vector<std::string> first = mixedSelection();
    sortForMerge(kPosix, first);
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<std::string> shuffled = mixedSelection();
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        sortForMerge(kPosix, shuffled);
        EXPECT_EQ(shuffled, first);
    }
}

TEST(MergeOrder, IsAStrictOrderOverASelection) {
    const std::vector<std::string> paths = mixedSelection();
    const auto before = [](const std::string& a, const std::string& b) { return mergesBefore(kPosix, a, b); };
    for (const std::string& a : paths) {
        for (const std::string& b : paths) {
            SCOPED_TRACE(a + " | " + b);
            // Exactly one way for two paths; neither for a path and itself.
            EXPECT_EQ(before(a, b) + before(b, a), a == b ? 0 : 1);
            for (const std::string& c : paths)
                EXPECT_FALSE(before(a, b) && before(b, c) && !before(a, c)) << "not before " << c;
        }
    }
}

}  // namespace
}  // namespace orvane
