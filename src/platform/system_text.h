#pragma once
// The check every backend makes before a text reaches the operating system. The system
// takes texts as C strings (or their UTF-16 kind), which end at the first NUL: a path
// holding a NUL byte would arrive cut short and name another file than the one meant,
// and a Ghostscript argument would name another output file. Such a text is refused,
// as a failure of the operation, before anything happens.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace orvane {

inline bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A failure naming the operation when any of the texts holds a NUL byte.
inline Status refuseNul(std::string_view operation, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) {
        if (holdsNul(text)) return Failure{std::string(operation) + ": a text holds a NUL byte"};
    }
    return succeeded();
}

inline Status refuseNul(std::string_view operation, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        if (auto checked = refuseNul(operation, {text}); !checked) return checked;
    }
    return succeeded();
}

}  // namespace orvane
