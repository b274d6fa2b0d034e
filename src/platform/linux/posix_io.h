#pragma once
// Writing to a POSIX descriptor, shared by the settings file and the clipboard.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace orvane::posix {

// Writes all of the data, through interruptions and partial writes. False on error.
inline bool writeAll(int fd, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace orvane::posix
