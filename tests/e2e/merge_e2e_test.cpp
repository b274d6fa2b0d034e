// Several files merged into one PDF by the real Ghostscript: every file's pages in the
// order of the names, each figure on a page of its box and nothing of it on the next,
// every other file's pages the size they have alone, a bookmark for each file read back
// with a library made for PDF structure (pikepdf, by Debian's Python), and the copied
// line making the same PDF when pasted into a shell.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

// Pages of text, each saying which file and page it is.
std::string pages(const std::string& name, int count) {
    std::string text = "%!PS\n/Helvetica findfont 20 scalefont setfont\n";
    for (int page = 1; page <= count; ++page)
        text += "72 700 moveto (" + name + " page " + std::to_string(page) + ") show showpage\n";
    return text;
}

// A figure whose header states its box, with a showpage of its own.
const char* const kFigureWithBox = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 100 100 300 200
%%EndComments
0 0 1 setrgbcolor 100 100 200 100 rectfill
0 setgray /Helvetica findfont 12 scalefont setfont 110 150 moveto (FIGONE) show
showpage
)";

// A figure whose box is in its trailer, without a showpage: its marks must not reach
// the next file's page.
const char* const kFigureAtEnd = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: (atend)
%%EndComments
1 0 0 setrgbcolor 50 50 100 300 rectfill
0 setgray /Helvetica findfont 12 scalefont setfont 60 200 moveto (FIGTHREE) show
%%Trailer
%%BoundingBox: 50 50 150 350
)";

// The page count, each page's size, and each bookmark's title and page, one a line.
const char* const kStructure = R"(
import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
print(len(pdf.pages))
for page in pdf.pages:
    box = [float(v) for v in page.mediabox]
    print('%g x %g' % (box[2] - box[0], box[3] - box[1]))
where = {page.objgen: index for index, page in enumerate(pdf.pages)}
with pdf.open_outline() as outline:
    for item in outline.root:
        print('%s -> %d' % (str(item.title), where[item.destination[0].objgen]))
)";

std::vector<std::string> structureOf(const fs::path& pdf) {
    const Finished read =
        runProcess({{"/usr/bin/python3", "-c", kStructure, pdf.string()}, {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                    fs::current_path()});
    EXPECT_EQ(read.status, 0) << read.err;
    return lines(read.out);
}

std::string pageText(const fs::path& pdf, int page) {
    const std::string number = std::to_string(page);
    return runProcess({{"pdftotext", "-f", number, "-l", number, pdf.string(), "-"}, {"PATH=/usr/bin:/bin"},
                       fs::current_path()})
        .out;
}

class Merge : public Orvane {
protected:
    void SetUp() override {
        Orvane::SetUp();
        writeFile(work() / "第1章 図.eps", kFigureWithBox);
        writeFile(work() / "第2章 a)b\\c.ps", pages("two", 1));
        writeFile(work() / "第３章 図.eps", kFigureAtEnd);
        writeFile(work() / "第4章.ps", pages("four", 2));
        writeFile(work() / "第10章.ps", pages("ten", 3));
    }

    // Handed over in no useful order, as a file manager may.
    std::vector<std::string> dropped() const {
        std::vector<std::string> words{"--merge"};
        for (const char* name : {"第10章.ps", "第３章 図.eps", "第1章 図.eps", "第4章.ps", "第2章 a)b\\c.ps"})
            words.push_back((work() / name).string());
        return words;
    }

    fs::path joined() const { return work() / "第1章 図_結合.pdf"; }

    // The page size a PostScript file gets converted alone, with no action after.
    std::string sizeAlone() {
        settings("");
        const fs::path alone = root_ / "alone.ps";
        writeFile(alone, pages("alone", 1));
        const Finished run = orvane({alone.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> read = structureOf(root_ / "alone.pdf");
        return read.size() > 1 ? read[1] : std::string();
    }

    void expectTheWholeMerge(const fs::path& pdf) {
        const std::string a4 = sizeAlone();
        EXPECT_EQ(structureOf(pdf),
                  (std::vector<std::string>{"8", "200 x 100", a4, "100 x 300", a4, a4, a4, a4, a4,
                                            "第1章 図 -> 0", "第2章 a)b\\c -> 1", "第３章 図 -> 2", "第4章 -> 3",
                                            "第10章 -> 5"}));
        EXPECT_NE(pageText(pdf, 1).find("FIGONE"), std::string::npos);
        EXPECT_NE(pageText(pdf, 2).find("two page 1"), std::string::npos);
        EXPECT_EQ(pageText(pdf, 2).find("FIGONE"), std::string::npos);
        EXPECT_NE(pageText(pdf, 3).find("FIGTHREE"), std::string::npos);
        EXPECT_EQ(pageText(pdf, 4).find("FIGTHREE"), std::string::npos) << "the figure had no showpage";
        EXPECT_NE(pageText(pdf, 4).find("four page 1"), std::string::npos);
        EXPECT_NE(pageText(pdf, 8).find("ten page 3"), std::string::npos);
    }
};

TEST_F(Merge, EveryFileInTheOrderOfTheNamesWithABookmarkEach) {
    settings("[Command]\nPSKill=Yes\n");
    const Finished run = orvane(dropped());
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(joined())) << testing::PrintToString(namesIn(work()));
    expectTheWholeMerge(joined());
    // Only the joined PDF is made, and every file went to the trash once it was.
    EXPECT_EQ(namesIn(work()), std::set<std::string>{joined().filename().string()});
    const std::set<std::string> trashed = namesIn(trash() / "files");
    for (const char* name : {"第1章 図.eps", "第2章 a)b\\c.ps", "第３章 図.eps", "第4章.ps", "第10章.ps"})
        EXPECT_EQ(trashed.count(name), 1u) << name;
}

// The line the clipboard got, pasted into a shell as it is, makes the same PDF.
TEST_F(Merge, TheCopiedLineRunsAsPasted) {
    settings("[Command]\nCopy=Yes\n");
    const Finished run = orvane(dropped(), true);
    keeperLeftOnX_ = true;
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> display = environment(true, standardPath());
    const std::string clipboard = runProcess({{"xclip", "-o", "-selection", "clipboard"}, display, work()}).out;
    EXPECT_NE(clipboard.find("'[/Title <FEFF7B2C00317AE0002056F3> /OUT pdfmark'"), std::string::npos) << clipboard;
    fs::remove(joined());
    const Finished pasted = runProcess({{"sh", "-c", clipboard}, display, root_});
    EXPECT_EQ(pasted.status, 0) << pasted.err;
    expectTheWholeMerge(joined());
}

// One file refused refuses the merge: no PDF, and every file stays where it was.
TEST_F(Merge, AFigureWithoutAUsableBoxRefusesTheMerge) {
    writeFile(work() / "第5章.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 0\nshowpage\n");
    std::vector<std::string> words = dropped();
    words.push_back((work() / "第5章.eps").string());
    settings("[Command]\nPSKill=Yes\n");
    const Finished run = orvane(words);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find((work() / "第5章.eps").string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(joined()));
    EXPECT_TRUE(trashIsEmpty());
}

}  // namespace
