#pragma once
// A name made from a text that is the same on every system and in every run (FNV-1a,
// as hexadecimal digits): two runs that name one thing meet at one file. Not a secret
// and not proof against a chosen collision.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// FNV-1a over the text's bytes with the given width's constants, as hexadecimal digits.
template <class Hash, Hash kOffset, Hash kPrime>
std::string fnv1a(std::string_view text) {
    Hash hash = kOffset;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    std::string digits(2 * sizeof(Hash), '0');
    for (std::size_t i = digits.size(); i-- > 0; hash >>= 4) digits[i] = "0123456789abcdef"[hash & 0xF];
    return digits;
}

// Eight hexadecimal digits: short enough for a file name that must fit beside another.
inline std::string fingerprint32(std::string_view text) {
    return fnv1a<std::uint32_t, 2166136261u, 16777619u>(text);
}

inline std::string fingerprint64(std::string_view text) {
    return fnv1a<std::uint64_t, 14695981039346656037ull, 1099511628211ull>(text);
}

}  // namespace orvane
