// EPS figures through the real Ghostscript: the PDF's page is the figure's box (read
// back with pdfinfo), a box in the trailer included, and a DOS EPS file's (a binary
// header, the PostScript, a preview), while every other file keeps the plain command
// and Ghostscript's own page; and the copied line makes the same PDF.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "eps_fixtures.h"

namespace eps_fixtures {
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.fileName; }
}  // namespace eps_fixtures

namespace {

using namespace e2e;
using eps_fixtures::Fixture;
using eps_fixtures::PageSize;

// The page sizes pdfinfo reports, one per page.
std::vector<PageSize> pageSizes(const fs::path& pdf) {
    const Finished info =
        runProcess({{"pdfinfo", "-f", "1", "-l", "100", pdf.string()}, {"PATH=/usr/bin:/bin"}, pdf.parent_path()});
    std::vector<PageSize> pages;
    for (const std::string& line : lines(info.out)) {
        std::istringstream words(line);
        std::string page, number, size, by;
        PageSize measured;
        if (words >> page >> number >> size >> measured.width >> by >> measured.height && page == "Page" &&
            size == "size:")
            pages.push_back(measured);
    }
    return pages;
}

void expectPages(const std::vector<PageSize>& got, const std::vector<PageSize>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].width, expected[i].width, 1.0) << "page " << i + 1;
        EXPECT_NEAR(got[i].height, expected[i].height, 1.0) << "page " << i + 1;
    }
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> split;
    std::istringstream in(text);
    for (std::string word; in >> word;) split.push_back(word);
    return split;
}

class EpsFigureRun : public Orvane, public testing::WithParamInterface<Fixture> {
protected:
    // Ghostscript's page for a file that is no figure: what it makes of plain PostScript.
    std::vector<PageSize> defaultPage() {
        writePostScript(root_ / "plain.ps", "plain");
        const Finished gs = runProcess({{realGs(), "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                         "-sOutputFile=" + (root_ / "plain.pdf").string(), (root_ / "plain.ps").string()},
                                        environment(false, standardPath()), root_});
        EXPECT_EQ(gs.status, 0) << gs.err;
        return pageSizes(root_ / "plain.pdf");
    }

    static std::string realGs() { return searchPath("gs"); }

    // The real Ghostscript, behind a script that first writes down its arguments.
    void recordGhostscriptArguments() {
        ASSERT_FALSE(realGs().empty());
        tool("gs", "#!/bin/sh\nprintf '%s\\0' gs \"$@\" > '" + (root_ / "gs-arguments").string() + "'\nexec '" +
                       realGs() + "' \"$@\"\n");
    }

    std::vector<std::string> ghostscriptArguments() const {
        std::vector<std::string> arguments;
        std::istringstream in(readFile(root_ / "gs-arguments"));
        for (std::string word; std::getline(in, word, '\0');) arguments.push_back(word);
        return arguments;
    }
};

TEST_P(EpsFigureRun, GetsThePageOfItsBox) {
    const Fixture& f = GetParam();
    writeFile(work() / f.fileName, f.content);
    recordGhostscriptArguments();

    const Finished run = orvane({(work() / f.fileName).string()});

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string name(f.fileName);
    const fs::path pdf = work() / (name.substr(0, name.find('.')) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    expectPages(pageSizes(pdf), f.pages.empty() ? defaultPage() : f.pages);

    std::vector<std::string> expected{"gs", "-dSAFER", "-dNOPAUSE", "-dBATCH"};
    for (const std::string& word : words(f.options)) expected.push_back(word);
    expected.insert(expected.end(), {"-sDEVICE=pdfwrite", "-sOutputFile=" + pdf.string(), "-c", "300000",
                                     "setvmthreshold", "save", "pop"});
    for (const std::string& word : words(f.placement)) expected.push_back(word);
    expected.push_back("-f");
    expected.push_back((work() / f.fileName).string());
    EXPECT_EQ(ghostscriptArguments(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EpsFigureRun, testing::ValuesIn(eps_fixtures::all()),
                         [](const auto& row) { return std::string(row.param.label); });

// Ghostscript 10.0 on its own fails on a box left to the trailer unless quiet: the
// figure converting at all is the mend.
TEST_F(Orvane, TheCopiedLineOfAFigureWithItsBoxAtTheEndMakesTheSamePage) {
    const Fixture& atEnd = eps_fixtures::all()[2];
    ASSERT_EQ(std::string(atEnd.label), "atEnd");
    settings("[Command]\nCopy=Yes\n");
    writeFile(work() / atEnd.fileName, atEnd.content);

    const Finished run = orvane({(work() / atEnd.fileName).string()}, true);
    keeperLeftOnX_ = true;

    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path pdf = work() / "diagram.pdf";
    expectPages(pageSizes(pdf), atEnd.pages);

    const std::vector<std::string> display = environment(true, standardPath());
    const std::string clipboard = runProcess({{"xclip", "-o", "-selection", "clipboard"}, display, work()}).out;
    EXPECT_NE(clipboard.find(" -dQUIET "), std::string::npos) << clipboard;
    fs::remove(pdf);
    const Finished pasted = runProcess({{"sh", "-c", clipboard}, display, work()});
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    expectPages(pageSizes(pdf), atEnd.pages);
}

}  // namespace
