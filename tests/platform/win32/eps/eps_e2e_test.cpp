// EPS figures dropped on orvane.exe under Wine: the command line gswin32c.exe receives
// (the double writes it down, then has the real Ghostscript do the work), and the
// page of the PDF that comes back; a PostScript file keeps the plain command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "eps_fixtures.h"

namespace {

using namespace driver;

struct DropCase {
    const char* label;  // a fixture's, or "postScript" for a file that is none
};

// Searches eps_fixtures::all() for the fixture with this label and returns the address of that
// entry, or nullptr when none has it, as for "postScript", which the test then drops as a plain
// PostScript file.
const eps_fixtures::Fixture* fixtureNamed(const std::string& label) {
    for (const eps_fixtures::Fixture& fixture : eps_fixtures::all())
        if (label == fixture.label) return &fixture;
    return nullptr;
}

// Adds a separating blank only to nonempty words, so an absent option or placement leaves single
// blanks in the expected command: "" stays "", while "a b" becomes "a b ".
std::string withBlank(const std::string& words) { return words.empty() ? words : words + " "; }

// The first page's size, from the PDF's own MediaBox (Ghostscript writes it in clear).
std::optional<eps_fixtures::PageSize> firstPage(const std::string& pdf) {
    // Only the first MediaBox is read, and all four numbers must parse; the size is right minus
    // left and top minus bottom, so [10 20 110 220] gives a page of 100 by 200.
    const std::size_t at = pdf.find("/MediaBox [");
    if (at == std::string::npos) return std::nullopt;
    double left = 0, bottom = 0, right = 0, top = 0;
    if (std::sscanf(pdf.c_str() + at, "/MediaBox [%lf %lf %lf %lf]", &left, &bottom, &right, &top) != 4)
        return std::nullopt;
    return eps_fixtures::PageSize{right - left, top - bottom};
}

class DroppedFigure : public testing::TestWithParam<DropCase> {};

TEST_P(DroppedFigure, GetsItsCommandAndPage) {
    const std::string label = GetParam().label;
    const eps_fixtures::Fixture* fixture = fixtureNamed(label);
    Sandbox sandbox(L"eps-" + wide(label));
    const std::wstring folder = sandbox.makeFolder(L"図面");
    std::wstring input;
    if (fixture) {
        input = folder + L"\\" + wide(fixture->fileName);
        ASSERT_TRUE(writeFile(input, fixture->content));
    } else {
        input = sandbox.makePostScript(L"図面\\report.ps");
    }
    const std::wstring name = input.substr(input.rfind(L'\\') + 1);
    // The PDF goes beside the input, named by the input's name up to its first dot: "report.ps"
    // gives "report.pdf", and "a.b.eps" gives "a.pdf".
    const std::wstring pdf = folder + L"\\" + name.substr(0, name.find(L'.')) + L".pdf";

    Program program = Program::start(sandbox, L"\"" + input + L"\"");

    auto code = program.waitForExit();
    ASSERT_TRUE(code) << "orvane.exe did not end";
    EXPECT_EQ(*code, 0u);
    const std::string options = fixture ? fixture->options : "";
    const std::string placement = fixture ? fixture->placement : "";
    // Exactly one logged call: a fixture's options sit between -dBATCH and -sDEVICE, its placement
    // between "save pop" and -f.
    EXPECT_EQ(sandbox.ghostscriptCalls(),
              std::vector<std::string>{"gswin32c.exe -dSAFER -dNOPAUSE -dBATCH " + withBlank(options) +
                                       "-sDEVICE=pdfwrite -sOutputFile=\"" + utf8(pdf) +
                                       "\" -c 300000 setvmthreshold save pop " + withBlank(placement) + "-f \"" +
                                       utf8(input) + "\""});
    const std::optional<eps_fixtures::PageSize> page = firstPage(readFile(pdf));
    ASSERT_TRUE(page) << "no page in " << utf8(pdf);
    // A fixture that lists pages must match the first one within a point; any other case is only
    // checked to be wider than 500 points.
    if (fixture && !fixture->pages.empty()) {
        EXPECT_NEAR(page->width, fixture->pages.front().width, 1.0);
        EXPECT_NEAR(page->height, fixture->pages.front().height, 1.0);
    } else {
        EXPECT_GT(page->width, 500.0) << "a paper page, as for any PostScript file";
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, DroppedFigure,
                         testing::Values(DropCase{"atEnd"}, DropCase{"offOrigin"}, DropCase{"hiResFractions"},
                                         DropCase{"psThatIsEps"}, DropCase{"zeroBox"}, DropCase{"epsThatIsNot"},
                                         DropCase{"dosWithTiff"}, DropCase{"dosWithWmfAtEnd"},
                                         DropCase{"hiResNeverAtEnd"}, DropCase{"longHeader"},
                                         DropCase{"postScript"}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
