#pragma once
// How long one name in a folder may be. Both systems allow 255 of their units: ext4
// and most Linux file systems count bytes, NTFS counts UTF-16 units.

#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "platform/utf8.h"

namespace orvane {

inline constexpr std::size_t kNameLimit = 255;

// How much of a name a text takes: bytes on POSIX, UTF-16 units on Windows, where a
// character of four UTF-8 bytes is a surrogate pair.
inline std::size_t nameUnitsOf(std::string_view text, PathStyle style) {
    if (style == PathStyle::Posix) return text.size();
    std::size_t units = 0;
    for (char c : text)
        if (!utf8::isContinuationByte(c)) units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    return units;
}

}  // namespace orvane
