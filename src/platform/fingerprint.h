#pragma once
// A name made from a text that is the same on every system and in every run (FNV-1a,
// 64 bits, as sixteen hexadecimal digits): two runs that name one thing meet at one
// file. Not a secret and not proof against a chosen collision.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

inline std::string fingerprint64(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    std::string digits(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 0xF];
    return digits;
}

}  // namespace orvane
