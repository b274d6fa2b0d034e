// The encoding of Setting.ini told from its bytes, which both backends share: a
// byte-order mark decides; without one, valid UTF-8 that is not plain ASCII is UTF-8
// (Notepad's default), anything else the ANSI code page.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/profile_text.h"

namespace orvane::profile {
namespace {

struct EncodingCase {
    const char* label;
    std::string bytes;
    Encoding encoding;
    friend std::ostream& operator<<(std::ostream& out, const EncodingCase& c) { return out << c.label; }
};

class EncodingOf : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingOf, TellsTheFilesEncoding) { EXPECT_EQ(encodingOf(GetParam().bytes), GetParam().encoding); }

const std::string kUtf16Le("\xFF\xFE[\0P\0]\0", 8);
const std::string kUtf16Be("\xFE\xFF\0[\0P\0]", 8);

INSTANTIATE_TEST_SUITE_P(
    Files, EncodingOf,
    testing::Values(
        EncodingCase{"utf8_without_mark", "[PDFOUT]\r\nPath=C:\\\xE5\x87\xBA\xE5\x8A\x9B\r\n", Encoding::Utf8},
        EncodingCase{"utf8_latin", "[PDFOUT]\r\nPath=C:\\Caf\xC3\xA9\r\n", Encoding::Utf8},
        EncodingCase{"utf8_with_mark", "\xEF\xBB\xBF[PDFOUT]\r\nPath=C:\\\xE5\x87\xBA\xE5\x8A\x9B\r\n",
                     Encoding::Utf8Bom},
        EncodingCase{"utf8_mark_ascii_body", "\xEF\xBB\xBF[PDFOUT]\r\nPath=C:\\out\r\n", Encoding::Utf8Bom},
        EncodingCase{"utf16le_mark", kUtf16Le, Encoding::Utf16Le},
        EncodingCase{"utf16be_mark", kUtf16Be, Encoding::Utf16Be},
        // 出力 in CP932 (8F 6F 97 CD): not valid UTF-8.
        EncodingCase{"cp932", "[PDFOUT]\r\nPath=C:\\\x8F\x6F\x97\xCD\r\n", Encoding::Ansi},
        // Café in CP1252: a lone E9 is not UTF-8.
        EncodingCase{"cp1252", "[PDFOUT]\r\nPath=C:\\Caf\xE9\r\n", Encoding::Ansi},
        EncodingCase{"ascii", "[PDFOUT]\r\nPath=C:\\out\r\n", Encoding::Ansi},
        EncodingCase{"empty", "", Encoding::Ansi},
        // A cut UTF-8 sequence at the end is not UTF-8.
        EncodingCase{"cut_utf8", "Path=C:\\\xE5\x87", Encoding::Ansi}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Utf16, ReadsAsUtf8InBothByteOrders) {
    const std::string le("P\0=\0\xFA\x51\x9B\x52", 8);  // "P=出力" little-endian
    const std::string be("\0P\0=\x51\xFA\x52\x9B", 8);
    EXPECT_EQ(utf8FromUtf16(le, false), "P=\xE5\x87\xBA\xE5\x8A\x9B");
    EXPECT_EQ(utf8FromUtf16(be, true), "P=\xE5\x87\xBA\xE5\x8A\x9B");
    // A pair of surrogates is one character; a lone one is U+FFFD.
    EXPECT_EQ(utf8FromUtf16(std::string("\x3D\xD8\x00\xDE", 4), false), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8FromUtf16(std::string("\x3D\xD8", 2), false), "\xEF\xBF\xBD");
}

// The reader skips a UTF-8 mark at the start and the writer keeps it.
TEST(Utf8Mark, IsSkippedOnReadingAndKeptOnWriting) {
    const std::string file = "\xEF\xBB\xBF[PDFOUT]\r\nPath=C:\\\xE5\x87\xBA\xE5\x8A\x9B\r\n";
    EXPECT_EQ(readValue(file, "PDFOUT", "Path"), "C:\\\xE5\x87\xBA\xE5\x8A\x9B");
    const std::string changed = withValue(file, "PDFOUT", "Path", "D:\\out");
    EXPECT_EQ(changed, "\xEF\xBB\xBF[PDFOUT]\r\nPath=D:\\out\r\n");
    EXPECT_EQ(withValue("\xEF\xBB\xBF", "Command", "Copy", "Yes"), "\xEF\xBB\xBF[Command]\nCopy=Yes\n");
    // A first section right after the mark is found.
    EXPECT_EQ(readValue("\xEF\xBB\xBF[Command]\nCopy=Yes\n", "Command", "Copy"), "Yes");
}

}  // namespace
}  // namespace orvane::profile
