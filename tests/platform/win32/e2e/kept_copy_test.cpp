// The previous PDF kept aside while Ghostscript writes the new one. Explorer shows a
// name that begins with a dot, so the kept copy carries the hidden attribute while it
// exists; what a failed conversion puts back has exactly the attributes the PDF had,
// and a new PDF those of any new file.
//
// Under Wine a file whose name begins with a dot reads as hidden whatever its
// attributes, unless the prefix sets ShowDotFiles (this test program's prefix does: see
// CMakeLists.txt). Wine keeps the hidden and system attributes in the file's
// user.DOSATTRIB extended attribute, reports archive for every file and read-only
// from the permission bits: the rows give the attributes it can keep.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver.h"
#include "e2e_support.h"
#include "run/run_messages.h"

namespace {

using namespace driver;
using namespace e2e;

const std::string kPreviousPdf = "%PDF-1.4\n% the previous PDF\ntrailer\n%%EOF\n";

// Set for the program started while the object lives (a started program inherits it).
class EnvironmentFor {
public:
    EnvironmentFor(const wchar_t* name, const std::wstring& value) : name_(name) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvironmentFor() { SetEnvironmentVariableW(name_, nullptr); }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    const wchar_t* name_;
};

struct KeptCase {
    const char* label;
    DWORD attributes;  // the PDF's before the run, set by its user
    bool fails;        // Ghostscript fails, after making its output as the real one does
    friend std::ostream& operator<<(std::ostream& out, const KeptCase& row) { return out << row.label; }
};

const KeptCase kKeptCases[] = {
    {"plainReplaced", FILE_ATTRIBUTE_ARCHIVE, false},
    {"plainPutBack", FILE_ATTRIBUTE_ARCHIVE, true},
    {"hiddenByItsUserReplaced", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, false},
    {"hiddenByItsUserPutBack", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, true},
    {"systemPutBack", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM, true},
    {"hiddenSystemPutBack", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
};

DWORD attributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// A file made now, as Ghostscript makes its output: the attributes of any new file.
DWORD newFileAttributes(const std::wstring& folder) {
    const std::wstring probe = folder + L"a new file";
    writeFile(probe, "new");
    const DWORD attributes = attributesOf(probe);
    DeleteFileW(probe.c_str());
    return attributes;
}

class KeptCopy : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptCopy, IsHiddenWhileItExistsAndThePdfEndsWithItsOwnAttributes) {
    const KeptCase& row = GetParam();
    Sandbox sandbox(std::wstring(L"kept-") + wide(row.label));
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"No");
    const std::wstring input = sandbox.makePostScript(L"kept\\report.ps");
    const std::wstring folder = folderOf(input);
    const std::wstring pdf = folder + L"report.pdf";
    const std::wstring kept = folder + L".report.pdf.orvane-kept";

    // Without these the test could not tell a hidden copy from a dot file.
    const std::wstring dotFile = folder + L".a dot file";
    ASSERT_TRUE(writeFile(dotFile, "dot"));
    ASSERT_FALSE(attributesOf(dotFile) & FILE_ATTRIBUTE_HIDDEN) << "the prefix hides dot files: ShowDotFiles is not Y";
    DeleteFileW(dotFile.c_str());
    ASSERT_TRUE(writeFile(pdf, kPreviousPdf));
    ASSERT_TRUE(SetFileAttributesW(pdf.c_str(), row.attributes));
    ASSERT_EQ(attributesOf(pdf), row.attributes) << "the folder keeps no DOS attributes (user extended attributes)";
    const DWORD ofANewFile = newFileAttributes(folder);

    const std::wstring goOn = sandbox.folder() + L"\\go on";
    Program program = [&] {
        EnvironmentFor waiting(L"ORVANE_GS_WAIT_FOR", goOn);
        EnvironmentFor failing(L"ORVANE_GS_FAIL_AFTER_OUTPUT", row.fails ? L"1" : L"");
        return Program::start(sandbox, dropped(input));
    }();

    ASSERT_TRUE(eventually([&] { return sandbox.ghostscriptCalls().size() == 1; })) << "Ghostscript never started";
    const DWORD whileRunning = attributesOf(kept);
    ASSERT_NE(whileRunning, INVALID_FILE_ATTRIBUTES) << "no kept copy while Ghostscript runs";
    EXPECT_EQ(whileRunning, row.attributes | FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(writeFile(goOn, ""));

    if (row.fails)
        expectMessage(program, std::string(orvane::message::kConversionFailed) + "（Ghostscript の終了コード 1）");
    expectNoMoreWindowsAndExit(program, !row.fails);
    EXPECT_EQ(attributesOf(kept), INVALID_FILE_ATTRIBUTES) << "the kept copy is gone";
    if (row.fails) {
        EXPECT_EQ(readFile(pdf), kPreviousPdf);
        EXPECT_EQ(attributesOf(pdf), row.attributes) << "put back with exactly its own attributes";
    } else {
        EXPECT_TRUE(isPdf(pdf));
        EXPECT_EQ(attributesOf(pdf), ofANewFile) << "the new PDF is a new file";
    }
}

// A run killed while Ghostscript wrote left the previous PDF hidden aside; the next run
// puts it back before it converts. What the user's own attributes were beside the
// hidden one the killed run gave is no longer known: the PDF comes back shown, with
// the others.
TEST(LeftKeptCopy, ComesBackShownWithItsOtherAttributes) {
    Sandbox sandbox(L"kept-left-by-a-killed-run");
    sandbox.writeSettings(L"Default", L"No", L"No", L"No", L"No");
    const std::wstring input = sandbox.makePostScript(L"kept\\report.ps");
    const std::wstring folder = folderOf(input);
    const std::wstring pdf = folder + L"report.pdf";
    const std::wstring kept = folder + L".report.pdf.orvane-kept";
    ASSERT_TRUE(writeFile(kept, kPreviousPdf));
    const DWORD left = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;
    ASSERT_TRUE(SetFileAttributesW(kept.c_str(), left));
    ASSERT_EQ(attributesOf(kept), left) << "the folder keeps no DOS attributes (user extended attributes)";

    Program program = [&] {
        EnvironmentFor failing(L"ORVANE_GS_FAIL_AFTER_OUTPUT", L"1");
        return Program::start(sandbox, dropped(input));
    }();

    expectMessage(program, std::string(orvane::message::kConversionFailed) + "（Ghostscript の終了コード 1）");
    expectNoMoreWindowsAndExit(program, false);
    EXPECT_EQ(readFile(pdf), kPreviousPdf);
    EXPECT_EQ(attributesOf(pdf), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(attributesOf(kept), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(Attributes, KeptCopy, testing::ValuesIn(kKeptCases),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
