#include "run/eps_figure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "eps_fixtures.h"
#include "platform/fake/fake_platform.h"
#include "run/run_test_support.h"

namespace eps_fixtures {
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.fileName; }
}  // namespace eps_fixtures

namespace orvane {

void PrintTo(const EpsBox& box, std::ostream* out) {
    *out << box.left << ' ' << box.bottom << ' ' << box.right << ' ' << box.top;
}

namespace {

// --- the command each kind of file gets, in a whole run, on both platforms

std::string stemOf(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

std::string withBlank(const std::string& words) { return words.empty() ? words : words + " "; }

class EpsCommand : public testing::TestWithParam<eps_fixtures::Fixture> {};

TEST_P(EpsCommand, OnWindows) {
    const eps_fixtures::Fixture& f = GetParam();
    const std::string input = std::string(R"(C:\Work\)") + f.fileName;
    FakePlatform platform = dropped('"' + input + '"', "Default", {.copy = "Yes"});
    platform.addFile(input, f.content);
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    const std::string command = "gswin32c.exe -dSAFER -dNOPAUSE -dBATCH " + withBlank(f.options) +
                                R"(-sDEVICE=pdfwrite -sOutputFile="C:\Work\)" + stemOf(f.fileName) +
                                R"(.pdf" -c 300000 setvmthreshold save pop )" + withBlank(f.placement) + "-f \"" +
                                input + "\"";
    EXPECT_EQ(platform.programCalls[0].commandLine, command);
    EXPECT_EQ(platform.clipboard, command) << "the clipboard gets the command that ran";
}

TEST_P(EpsCommand, OnLinux) {
    const eps_fixtures::Fixture& f = GetParam();
    const std::string input = std::string("/home/u/") + f.fileName;
    FakePlatform platform(PathStyle::Posix);
    platform.ghostscript = {"", "gs"};
    platform.arguments = input;
    platform.addFile(input, f.content);
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_EQ(platform.programCalls[0].commandLine,
              "gs -dSAFER -dNOPAUSE -dBATCH " + withBlank(f.options) + "-sDEVICE=pdfwrite -sOutputFile='/home/u/" +
                  stemOf(f.fileName) + ".pdf' -c 300000 setvmthreshold save pop " + withBlank(f.placement) +
                  "-f '" + input + "'");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EpsCommand, testing::ValuesIn(eps_fixtures::all()),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(EpsCommand, AFileThatCannotBeReadKeepsThePlainCommand) {
    FakePlatform platform = dropped(R"(C:\Work\logo.eps)");
    platform.addFile(R"(C:\Work\logo.eps)", eps_fixtures::all().front().content);
    platform.fail("readFileEnds");
    runMain(platform);
    ASSERT_EQ(platform.programCalls.size(), 1u);
    EXPECT_EQ(platform.programCalls[0].commandLine,
              R"(gswin32c.exe -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="C:\Work\logo.pdf" )"
              R"(-c 300000 setvmthreshold save pop -f "C:\Work\logo.eps")");
}

// --- what counts as an EPS with a usable box

struct FigureCase {
    const char* label;
    std::string content;
    EpsBoxPlace place;
    EpsBox box;
};

const std::string kHeader = "%!PS-Adobe-3.0 EPSF-3.0\n";

class Figure : public testing::TestWithParam<FigureCase> {};

TEST_P(Figure, IsReadFromTheEnds) {
    const FigureCase& c = GetParam();
    const EpsFigure figure = epsFigure(FileEnds{c.content, c.content});
    EXPECT_EQ(figure.place, c.place);
    if (c.place != EpsBoxPlace::None) {
        EXPECT_EQ(figure.box, c.box);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Figure,
    testing::Values(
        FigureCase{"negativeCorners", kHeader + "%%BoundingBox: -10 -20.5 30 40\n", EpsBoxPlace::Header,
                   {-10, -20.5, 30, 40}},
        FigureCase{"noBlankAfterColonAndTabs", kHeader + "%%BoundingBox:1\t2  3 4 \n", EpsBoxPlace::Header,
                   {1, 2, 3, 4}},
        FigureCase{"hiResFirstWins", kHeader + "%%HiResBoundingBox: 0 0 9.5 9.5\n%%BoundingBox: 0 0 10 10\n",
                   EpsBoxPlace::Header, {0, 0, 9.5, 9.5}},
        FigureCase{"firstOfAKindCounts", kHeader + "%%BoundingBox: 0 0 10 10\n%%BoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::Header, {0, 0, 10, 10}},
        FigureCase{"hiResAtEndBoxInHeader",
                   kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: (atend)\n%%EndComments\n"
                             "%%Trailer\n%%HiResBoundingBox: 0.5 0.5 9.5 9.75\n",
                   EpsBoxPlace::Trailer, {0.5, 0.5, 9.5, 9.75}},
        FigureCase{"lastTrailerIsTheFiles",
                   kHeader + "%%BoundingBox: (atend)\n%%EndComments\n%%BeginDocument: inner.eps\n%%Trailer\n"
                             "%%BoundingBox: 1 1 2 2\n%%EndDocument\n%%Trailer\n%%BoundingBox: 0 0 50 40\n",
                   EpsBoxPlace::Trailer, {0, 0, 50, 40}},
        FigureCase{"zeroWidth", kHeader + "%%BoundingBox: 10 10 10 50\n", EpsBoxPlace::None, {}},
        FigureCase{"upsideDown", kHeader + "%%BoundingBox: 0 50 10 10\n", EpsBoxPlace::None, {}},
        FigureCase{"hiResOfNoSize", kHeader + "%%BoundingBox: 0 0 10 10\n%%HiResBoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"threeNumbers", kHeader + "%%BoundingBox: 0 0 96\n", EpsBoxPlace::None, {}},
        FigureCase{"fiveNumbers", kHeader + "%%BoundingBox: 0 0 96 96 1\n", EpsBoxPlace::None, {}},
        FigureCase{"notNumbers", kHeader + "%%BoundingBox: a b c d\n", EpsBoxPlace::None, {}},
        FigureCase{"exponents", kHeader + "%%BoundingBox: 0 0 1e2 1e2\n", EpsBoxPlace::None, {}},
        FigureCase{"boxAfterTheHeader", kHeader + "%%EndComments\n%%BoundingBox: 0 0 10 10\n", EpsBoxPlace::None, {}},
        FigureCase{"atEndWithoutTrailer", kHeader + "%%BoundingBox: (atend)\n%%EndComments\nshowpage\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"atEndWithZeroTrailer", kHeader + "%%BoundingBox: (atend)\n%%Trailer\n%%BoundingBox: 0 0 0 0\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"epsfLaterInTheFile", "%!PS-Adobe-3.0\n%%Creator: EPSF-3.0\n%%BoundingBox: 0 0 10 10\n",
                   EpsBoxPlace::None, {}},
        FigureCase{"epsfNotAfterABlank", "%!PS-Adobe-3.0EPSF-3.0\n%%BoundingBox: 0 0 10 10\n", EpsBoxPlace::None,
                   {}},
        FigureCase{"plainPostScript", "%!PS\n0 0 moveto\n", EpsBoxPlace::None, {}},
        FigureCase{"empty", "", EpsBoxPlace::None, {}}),
    [](const auto& row) { return std::string(row.param.label); });

// --- only the ends are read, and a line cut at either end is not taken for whole

TEST(FigureEnds, ALineCutAtTheEndOfTheHeadIsNotRead) {
    const std::string whole = kHeader + "%%BoundingBox: 0 0 96 96\n";
    const std::string head = whole.substr(0, whole.size() - 3);  // "...0 0 96 9"
    EXPECT_EQ(epsFigure(FileEnds{head, whole}, head.size(), whole.size()).place, EpsBoxPlace::None);
    EXPECT_EQ(epsFigure(FileEnds{whole, whole}, whole.size() + 1, whole.size()).place, EpsBoxPlace::Header);
}

TEST(FigureEnds, ALineCutAtTheStartOfTheTailIsNotRead) {
    const std::string head = kHeader + "%%BoundingBox: (atend)\n%%EndComments\n";
    const std::string tail = "%%Trailer\n%%BoundingBox: 0 0 96 96\n";
    EXPECT_EQ(epsFigure(FileEnds{head, tail}, 1024, tail.size() + 1).place, EpsBoxPlace::Trailer);
    EXPECT_EQ(epsFigure(FileEnds{head, tail}, 1024, tail.size()).place, EpsBoxPlace::None)
        << "the tail may have begun inside the line";
}

TEST(FigureEnds, AreReadAFewKilobytesEach) {
    const std::string body(200000, '\n');
    FakePlatform platform;
    platform.addFile(R"(C:\f\trailer.eps)", kHeader + "%%BoundingBox: (atend)\n" + body +
                                                 "%%Trailer\n%%BoundingBox: 0 0 96 96\n");
    platform.addFile(R"(C:\f\header.eps)", kHeader + body + "%%BoundingBox: 0 0 96 96\n");
    platform.addFile(R"(C:\f\distant trailer.eps)", kHeader + "%%BoundingBox: (atend)\n%%Trailer\n" +
                                                        "%%BoundingBox: 0 0 96 96\n" + body);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\trailer.eps)").place, EpsBoxPlace::Trailer);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\header.eps)").place, EpsBoxPlace::None);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\distant trailer.eps)").place, EpsBoxPlace::None);
    EXPECT_EQ(epsFigureOf(platform, R"(C:\f\missing.eps)").place, EpsBoxPlace::None);
}

}  // namespace
}  // namespace orvane
