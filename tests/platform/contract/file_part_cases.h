#pragma once
// The parts of one file that every platform's readFilePart reads alike: a file that
// begins like a DOS EPS header (NUL bytes, a CR LF) and runs on for 100 KB; a part
// that runs past the file's end is cut there, one beyond it is empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::contract {

struct FilePartCase {
    std::uint64_t offset;
    std::size_t count;
    std::string expected;
};

inline std::string filePartBytes() {
    std::string bytes("\xC5\xD0\xD3\xC6\0\r\n", 7);
    for (int i = 0; bytes.size() < 100000; ++i) bytes += std::to_string(i) + ' ';
    return bytes;
}

inline std::vector<FilePartCase> filePartCases(const std::string& bytes) {
    const std::uint64_t size = bytes.size();
    return {
        {0, 7, bytes.substr(0, 7)},
        {30, 65536, bytes.substr(30, 65536)},
        {size - 8192, 8192, bytes.substr(bytes.size() - 8192)},
        {size - 10, 100, bytes.substr(bytes.size() - 10)},
        {5, 0, ""},
        {size, 10, ""},
        {std::uint64_t{1} << 62, 10, ""},
    };
}

}  // namespace orvane::contract
