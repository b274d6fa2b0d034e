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

#include "filename/clsNewFileManage.h"
#include "platform/fake/fake_platform.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    }
    return 0;
}
