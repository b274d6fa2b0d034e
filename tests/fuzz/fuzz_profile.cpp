// Setting.ini engine under random input: any content, section, key and value.
//
// Input layout (so that seeds can be written as text): section, key, value, another
// section and another key, each ended by a backslash and one more byte ("\\" stands
// for a backslash inside them), then the file content up to the end.
//
// Checked: nothing crashes; storing a value again changes nothing; a stored value reads
// back as the Windows routines read it (for values without surrounding blanks or a pair
// of quotes around them, which a read does not give back); no other key of the file
// changes; a refused write changes nothing.

#include "platform/linux/profile_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace orvane::profile;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// ASCII white space and Ctrl-Z, as the Windows routines take them.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1a'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view upToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool sameName(std::string_view a, std::string_view b) {
    a = trimmed(upToNul(a));
    b = trimmed(upToNul(b));
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// A value that a read gives back as it was stored.
bool readsBackWhole(std::string_view value) {
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return value == trimmed(value) && value.find('\0') == std::string_view::npos && !quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(256);
    const std::string otherSection = input.ConsumeRandomLengthString(64);
    const std::string otherKey = input.ConsumeRandomLengthString(64);
    const std::string content = input.ConsumeRemainingBytesAsString();

    (void)readValue(content, section, key);
    const std::string written = withValue(content, section, key, value);

    if (!canStore(section, key, value)) {
        require(written == content, "a refused write changed the content");
        return 0;
    }
    // Storing the same value again finds nothing to change, whatever the value.
    require(withValue(written, section, key, value) == written, "storing the same value again changed the file");
    // Blanks around a value are not part of it (nor are a pair of quotes, nor what
    // follows a NUL), so only a value without them comes back exactly.
    if (readsBackWhole(value)) {
        require(readValue(written, section, key) == value, "the stored value does not read back");
    }

    // Every other key, in this section and in any other, reads as before.
    if (!sameName(otherKey, key)) {
        require(readValue(written, section, otherKey) == readValue(content, section, otherKey),
                "another key of the section changed");
    }
    if (!sameName(otherSection, section)) {
        require(readValue(written, otherSection, otherKey) == readValue(content, otherSection, otherKey),
                "a key of another section changed");
        require(readValue(written, otherSection, key) == readValue(content, otherSection, key),
                "the same key in another section changed");
    }
    return 0;
}
