// The file name record under random writes, in both path styles.
//
// Input layout, all read from the front so that seeds can be written as text: one byte
// for the path style (odd: Windows, so "W"; even: POSIX, so "P"), the executable's path,
// then any number of operations: a byte ("0" FileName, "1" Path, "2" Name,
// "3" Extension, modulo 4) and its text. Texts end with a backslash and one more byte
// ("\\" stands for a backslash inside them).
//
// Checked after construction and after every write: nothing crashes, Path ends with
// the separator, Name holds no dot, and FileName() is Path() + Name() + Extension().
//
// Each text is also split as a Windows command line (several dropped files): the
// words, quoted again as a program quotes its arguments, split back into the same
// words; splitting never makes a word from blanks alone outside quotes; and each word
// goes into the record as a file name, with the record's invariants holding.

#include "filename/clsNewFileManage.h"
#include "platform/command_line_words.h"
#include "platform/fake/fake_platform.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void checkInvariants(const orvane::clsNewFileManage& record, char separator) {
    require(!record.Path().empty() && record.Path().back() == separator, "Path does not end with the separator");
    require(record.Name().find('.') == std::string::npos, "Name holds a dot");
    require(record.FileName() == record.Path() + record.Name() + record.Extension(),
            "FileName is not Path + Name + Extension");
}

// One byte from the front of the input; 0 when it is used up.
unsigned frontByte(FuzzedDataProvider& input) {
    const auto bytes = input.ConsumeBytes<std::uint8_t>(1);
    return bytes.empty() ? 0 : bytes.front();
}

// Quotes a word so that CommandLineToArgvW reads it back unchanged: in quotes, each
// run of backslashes doubled before a quote (and before the closing one), a quote
// escaped.
std::string quotedArgument(const std::string& word) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

void checkSplitting(const std::string& text, orvane::clsNewFileManage& record, char separator) {
    const std::vector<std::string> words = orvane::splitCommandLineArguments(text);
    std::string again;
    for (const std::string& word : words) {
        if (!again.empty()) again += ' ';
        again += quotedArgument(word);
    }
    require(orvane::splitCommandLineArguments(again) == words, "quoted words do not split back into themselves");
    if (text.find('"') == std::string::npos)
        for (const std::string& word : words)
            require(!word.empty() && word.find_first_of(" \t") == std::string::npos, "an unquoted word holds a blank");
    for (const std::string& word : words) {
        record.FileName(word);
        checkInvariants(record, separator);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool windows = frontByte(input) % 2 == 1;
    const char separator = windows ? '\\' : '/';
    orvane::FakePlatform platform(windows ? orvane::PathStyle::Windows : orvane::PathStyle::Posix);
    platform.executable = input.ConsumeRandomLengthString(512);

    orvane::clsNewFileManage record(platform);
    checkInvariants(record, separator);

    while (input.remaining_bytes() > 0) {
        const unsigned operation = frontByte(input) % 4;
        const std::string text = input.ConsumeRandomLengthString(1024);
        switch (operation) {
            case 0:
                record.FileName(text);
                break;
            case 1:
                record.Path(text);
                break;
            case 2:
                record.Name(text);
                break;
            default:
                record.Extension(text);
                break;
        }
        checkInvariants(record, separator);
        checkSplitting(text, record, separator);
    }
    return 0;
}
