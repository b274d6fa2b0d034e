// Setting.ini as the Linux program reads it, held against the Windows profile routines
// on the very same files: the Linux reader (profile_text.cpp, compiled here) and
// GetPrivateProfileStringW and ...A must read the same value for every key asked, in
// hand-edited files and in files written by either program. Runs under Wine in one
// process, so all cases cost one start.
//
// A file without a byte-order mark is read by Windows in the ANSI code page and by
// Linux as UTF-8, so only ASCII is compared in those; other characters come in files
// with a UTF-8 byte-order mark, which both read as UTF-8.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_text.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

using testsupport::narrow;
using testsupport::wide;

bool fitsAnsi(std::string_view utf8) { return testsupport::fitsAnsi(wide(utf8)); }

// Bytes and NULs made visible, for the failure messages.
std::string shown(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

using testsupport::readFile;

void writeBytes(const fs::path& file, std::string_view bytes) {
    FILE* f = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Large enough for every value here, so no read is cut.
constexpr DWORD kBufferSize = 1 << 16;

std::string readWide(const fs::path& file, const std::string& section, const std::string& key) {
    std::vector<wchar_t> buffer(kBufferSize);
    DWORD size = GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), L"", buffer.data(), kBufferSize,
                                          file.c_str());
    return narrow(std::wstring_view(buffer.data(), size));
}

std::string readAnsi(const fs::path& file, const std::string& section, const std::string& key) {
    std::vector<char> buffer(kBufferSize);
    DWORD size = GetPrivateProfileStringA(narrow(wide(section), CP_ACP).c_str(), narrow(wide(key), CP_ACP).c_str(), "",
                                          buffer.data(), kBufferSize, narrow(file.wstring(), CP_ACP).c_str());
    return narrow(wide(std::string_view(buffer.data(), size), CP_ACP));
}

class ProfileDifferential : public testing::Test {
protected:

    // A new file name for every file: the profile routines keep a file they read in a
    // cache, and a rewrite within the same second might not be noticed.
    fs::path nextFile() { return folder_ / (L"case-" + std::to_wstring(++files_) + L".ini"); }

    // Every key asked reads the same on both sides; the file is the one on disk.
    void expectSameValues(const std::string& what, const fs::path& file,
                          const std::vector<std::pair<std::string, std::string>>& keys) {
        const std::string content = readFile(file);
        for (const auto& [section, key] : keys) {
            const std::string linux = orvane::profile::readValue(content, section, key);
            SCOPED_TRACE(what + ": [" + shown(section) + "] " + shown(key) + " in \"" + shown(content) + "\"");
            EXPECT_EQ(shown(readWide(file, section, key)), shown(linux)) << "GetPrivateProfileStringW";
            if (fitsAnsi(section + key + linux)) {
                EXPECT_EQ(shown(readAnsi(file, section, key)), shown(linux)) << "GetPrivateProfileStringA";
            }
        }
    }

    testsupport::TempFolder temp_{L"orvane-profile-differential"};
    fs::path folder_ = temp_.path();
    int files_ = 0;
};

using Keys = std::vector<std::pair<std::string, std::string>>;
const Keys kProgramKeys{{"PDFOUT", "Path"}, {"Command", "Copy"},    {"Command", "Open"},
                        {"Command", "PDFOpen"}, {"Command", "PSKill"}};

// A file as a person may leave it. Written with LF; each is also tried with CRLF, with
// lone CRs, and behind a UTF-8 byte-order mark, unless it holds line breaks of its own.
struct HandEdited {
    const char* name;
    std::string content;
    Keys keys = {{"PDFOUT", "Path"}};
    bool ownLineBreaks = false;  // tried as written only
    bool utf8 = false;           // holds other characters than ASCII: tried behind a byte-order mark only
};

std::string withLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += lineBreak;
        else
            out += c;
    }
    return out;
}

const std::string kLong255(255, 'x');
const std::string kLong1023 = "/" + std::string(1022, 'y');

const HandEdited kHandEdited[] = {
    // quotes around the value
    {"double quotes", "[PDFOUT]\nPath=\"/srv/out dir\"\n"},
    {"single quotes", "[PDFOUT]\nPath='/srv/out dir'\n"},
    {"Windows path in quotes", "[PDFOUT]\nPath=\"C:\\My Files\"\n"},
    {"mismatched quotes", "[PDFOUT]\nPath=\"/srv/x'\n"},
    {"mismatched quotes, other way", "[PDFOUT]\nPath='/srv/x\"\n"},
    {"opening quote only", "[PDFOUT]\nPath=\"/srv/x\n"},
    {"closing quote only", "[PDFOUT]\nPath=/srv/x\"\n"},
    {"a quote alone", "[PDFOUT]\nPath=\"\n[Command]\nCopy='\n", kProgramKeys},
    {"empty quotes", "[PDFOUT]\nPath=\"\"\n[Command]\nCopy=''\n", kProgramKeys},
    {"three quotes", "[PDFOUT]\nPath=\"\"\"\n"},
    {"quotes twice", "[PDFOUT]\nPath=\"\"/x\"\"\n"},
    {"quotes inside", "[PDFOUT]\nPath=/a\"b\"c\n[Command]\nCopy=\"Yes\" \"No\"\n", kProgramKeys},
    {"quoted word", "[Command]\nCopy=\"Yes\"\nOpen='Yes'\nPDFOpen=\"No'\n", kProgramKeys},
    // blanks inside and outside the quotes
    {"blanks outside quotes", "[PDFOUT]\nPath=   \"/srv/out dir\"   \n"},
    {"tabs outside quotes", "[PDFOUT]\nPath=\t\"/srv/out dir\"\t\n"},
    {"blanks inside quotes", "[PDFOUT]\nPath=\" /x y \"\n"},
    {"only blanks inside quotes", "[PDFOUT]\nPath=\"   \"\n"},
    {"blanks around the value", "[PDFOUT]\nPath=  /x y  \n"},
    {"tabs around the value", "[PDFOUT]\nPath=\t\t/x\ty\t\n"},
    {"other ASCII blanks around the value", "[PDFOUT]\nPath=\v\f\x1a/x\x1a\f\v\n"},
    {"blanks around names", "  [ PDFOUT ]  \n \t Path \t =x\n"},
    {"other ASCII blanks around names", "\v[\fPDFOUT\x1a]\v\n\fPath\v=x\n"},
    {"no-break space is not a blank", "[PDFOUT]\nPath=\xc2\xa0/x\xc2\xa0\n", {{"PDFOUT", "Path"}}, false, true},
    {"ideographic space is not a blank", "[PDFOUT]\nPath=\xe3\x80\x80/x\xe3\x80\x80\n", {{"PDFOUT", "Path"}}, false,
     true},
    // empty
    {"empty value", "[PDFOUT]\nPath=\n"},
    {"blank value", "[PDFOUT]\nPath=   \t \n"},
    {"empty file", ""},
    {"blank lines only", "\n \n\t\n"},
    // names
    {"names in other case", "[pdfout]\nPATH=/x\n[COMMAND]\ncopy=Yes\n", kProgramKeys},
    {"text after the section head", "[PDFOUT] ; where PDFs go\nPath=/x\n"},
    {"section head without ]", "[PDFOUT\nPath=/x\n", {{"PDFOUT", "Path"}, {"PDFOUT", "[PDFOUT"}}},
    {"] inside a section name", "[PDF]OUT]\nPath=/x\n", {{"PDF]OUT", "Path"}, {"PDF", "Path"}}},
    {"= inside the value", "[PDFOUT]\nPath==/a=b=\n"},
    {"key without a name", "[PDFOUT]\n=/a\n=/b\nPath=/c\n", {{"PDFOUT", ""}, {"PDFOUT", "Path"}}},
    {"key named like a section head", "[PDFOUT]\n[x=/a\n", {{"PDFOUT", "[x"}}},
    // twice
    {"section twice", "[PDFOUT]\nX=1\n[Command]\n[pdfout]\nPath=/second\n"},
    {"key twice", "[PDFOUT]\nPath=/first\npath=/second\n"},
    {"key first without =", "[PDFOUT]\nPath\nPath=/x\n"},
    {"lines without =", "[PDFOUT]\njunk\nPath=/x\nmore junk\n", {{"PDFOUT", "Path"}, {"PDFOUT", "junk"}}},
    // comments
    {"comment lines", "; Orvane\n[PDFOUT]\n; Path=/old\nPath=/new\n", {{"PDFOUT", "Path"}, {"PDFOUT", "; Path"}}},
    {"commented key only", "[PDFOUT]\n;Path=/x\n", {{"PDFOUT", "Path"}, {"PDFOUT", ";Path"}}},
    {"commented section head", ";[PDFOUT]\nPath=/x\n"},
    // outside any section
    {"keys before the first section", "Path=/top\n[PDFOUT]\n", {{"PDFOUT", "Path"}, {"", "Path"}}},
    {"an empty section name", "[]\nPath=/x\n", {{"", "Path"}}},
    // NUL bytes
    {"NUL in the value", "[PDFOUT]\nPath=/home/u/notes.txt\0more\n"s},
    {"NUL after a blank", "[PDFOUT]\nPath=/x \0more\n"s},
    {"NUL inside quotes", "[PDFOUT]\nPath=\"/x\0y\"\n"s},
    {"NUL after quotes", "[PDFOUT]\nPath=\"/x\"\0y\n"s},
    {"NUL in a quoted empty value", "[PDFOUT]\nPath='\0'\n"s},
    {"NUL in a key name", "[PDFOUT]\nPath\0junk=/x\nPath \0=/y\n"s, {{"PDFOUT", "Path"}}},
    {"NUL in a section name", "[PDFOUT\0junk]\nPath=/x\n[ Command \0]\nCopy=Yes\n"s, kProgramKeys},
    // long values
    {"255 characters", "[PDFOUT]\nPath=" + kLong255 + "\n"},
    {"255 characters in quotes", "[PDFOUT]\nPath=\"" + kLong255 + "\"\n"},
    {"1023 characters in quotes", "[PDFOUT]\nPath='" + kLong1023 + "'\n"},
    {"5000 characters", "[PDFOUT]\nPath=" + std::string(5000, 'z') + "\n"},
    // other characters
    {"Japanese folder", "[PDFOUT]\nPath=\"/home/u/出力 フォルダ\"\n", {{"PDFOUT", "Path"}}, false, true},
    {"curly quotes are not quotes", "[PDFOUT]\nPath=“/x”\n", {{"PDFOUT", "Path"}}, false, true},
    {"no ASCII case in other letters", "[Ä]\nk=1\n[é]\nK=2\n", {{"ä", "k"}, {"É", "k"}, {"é", "k"}}, false, true},
    // line breaks of their own
    {"CR inside a line", "[PDFOUT]\nPath=/a\rb\n", {{"PDFOUT", "Path"}, {"PDFOUT", "b"}}, true},
    {"lone CRs and LFs mixed", "[PDFOUT]\rX=1\nPath=/x\r\n\r\n[Command]\n\rCopy=Yes", kProgramKeys, true},
    {"form feed is no line break", "[PDFOUT]\fPath=/x\f\n", {{"PDFOUT", "Path"}}, true},
    {"no line break at the end", "[PDFOUT]\r\nPath=/x", {{"PDFOUT", "Path"}}, true},
};

TEST_F(ProfileDifferential, HandEditedFilesReadTheSame) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const HandEdited& c : kHandEdited) {
        std::vector<std::pair<std::string, std::string>> variants;
        if (c.ownLineBreaks) {
            variants.emplace_back("as written", c.content);
        } else if (!c.utf8) {
            variants.emplace_back("LF", c.content);
            variants.emplace_back("CRLF", withLineBreaks(c.content, "\r\n"));
            variants.emplace_back("CR", withLineBreaks(c.content, "\r"));
        }
        if (!c.ownLineBreaks) variants.emplace_back("byte-order mark, CRLF", bom + withLineBreaks(c.content, "\r\n"));
        for (const auto& [form, content] : variants) {
            const fs::path file = nextFile();
            writeBytes(file, content);
            expectSameValues(std::string(c.name) + " (" + form + ")", file, c.keys);
        }
    }
    // A missing file reads the same as well.
    expectSameValues("missing file", folder_ / L"none.ini", kProgramKeys);
}

// Values as the settings window and people type them.
const std::string kWrittenValues[] = {
    "Default", "Select", " /x y ", "/srv/out dir", "\"C:\\My Files\"", "'/srv/x'", "\"/srv/x'", "\"", "\"\"",
    "a=b", "tab\tinside", "", "  ", "Yes", "No", kLong255, "\"" + kLong255 + "\"", kLong1023,
};

TEST_F(ProfileDifferential, FilesTheWindowsRoutinesWroteReadTheSame) {
    const std::string starts[] = {"", "; notes\r\n[Command]\r\nCopy=No\r\n\r\n[pdfout]\r\n  path = Select  \r\n",
                                  "\xEF\xBB\xBF[PDFOUT]\r\nPath=Default\r\n"};
    for (const std::string& start : starts) {
        for (const std::string& value : kWrittenValues) {
            const fs::path file = nextFile();
            if (!start.empty()) writeBytes(file, start);
            for (const auto& [section, key] : kProgramKeys) {
                ASSERT_TRUE(WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(value).c_str(),
                                                       file.c_str()));
            }
            // Written into the file now, not at some later time.
            WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
            expectSameValues("written by Windows: " + shown(value), file, kProgramKeys);
        }
    }
    // Japanese text in a file that is UTF-8 by its byte-order mark.
    const fs::path file = nextFile();
    writeBytes(file, "\xEF\xBB\xBF[PDFOUT]\r\nPath=Default\r\n");
    ASSERT_TRUE(WritePrivateProfileStringW(L"PDFOUT", L"Path", wide("\"/home/u/出力\"").c_str(), file.c_str()));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    expectSameValues("written by Windows in UTF-8", file, kProgramKeys);
}

TEST_F(ProfileDifferential, FilesTheLinuxProgramWroteReadTheSame) {
    const std::string starts[] = {"", "; notes\n[Command]\nCopy=No\n\n[pdfout]\n  path = Select  \n",
                                  "[PDFOUT]\r\nPath\r\n[Command]\r\nCopy='No'\r\n", "[PDFOUT]\rPath=\"x\"\r",
                                  "\xEF\xBB\xBF[PDFOUT]\r\nPath=Default\r\n"};
    for (const std::string& start : starts) {
        for (const std::string& value : kWrittenValues) {
            std::string content = start;
            for (const auto& [section, key] : kProgramKeys) {
                ASSERT_TRUE(orvane::profile::canStore(section, key, value));
                content = orvane::profile::withValue(content, section, key, value);
            }
            // Saved twice, as a user pressing the button again does.
            for (const auto& [section, key] : kProgramKeys)
                content = orvane::profile::withValue(content, section, key, value);
            const fs::path file = nextFile();
            writeBytes(file, content);
            expectSameValues("written by Linux: " + shown(value), file, kProgramKeys);
        }
    }
}

}  // namespace
