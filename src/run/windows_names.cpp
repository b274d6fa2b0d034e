#include "run/windows_names.h"

#include <array>
#include <string>

#include "run/run_messages.h"

namespace orvane {

namespace {

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The digits Windows accepts after COM and LPT: 1 to 9, and the superscripts
// ¹ ² ³ (in UTF-8), which it also reads as those ports.
bool isPortDigit(std::string_view rest) {
    if (rest.size() == 1) return rest[0] >= '1' && rest[0] <= '9';
    static constexpr std::array<std::string_view, 3> kSuperscripts{"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    for (std::string_view superscript : kSuperscripts)
        if (rest == superscript) return true;
    return false;
}

}  // namespace

bool endsInDotOrBlank(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.back() == '.' || name.back() == ' ';
}

bool namesAWindowsDevice(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    while (base.ends_with(' ')) base.remove_suffix(1);
    const std::string upper = upperAscii(base);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == device) return true;
    const std::string_view port(upper);
    return (port.starts_with("COM") || port.starts_with("LPT")) && isPortDigit(port.substr(3));
}

const char* windowsNameFault(std::string_view path) {
    const char* fault = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        // A shortened name reads another file: said first, before a device's name.
        if (endsInDotOrBlank(name)) return message::kNameEndsInDotOrBlank;
        if (!fault && namesAWindowsDevice(name)) fault = message::kNameReservedByWindows;
        start = end + 1;
    }
    return fault;
}

}  // namespace orvane
