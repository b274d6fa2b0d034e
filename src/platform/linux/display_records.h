#pragma once
// What the program and its display process (display_process.h) tell each other
// through their pipes: records of a verb, a control's name and a text of any bytes
// (a label's text holds line breaks), written as
//     verb TAB control TAB length LF text
// so that neither side ever has to guess where a text ends.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::display {

struct Record {
    std::string verb;
    std::string control{};  // "" is the window itself
    std::string text{};
    friend bool operator==(const Record&, const Record&) = default;
};

std::string encode(const Record& record);

// Bytes as they come from a pipe, in pieces of any size; whole records out.
class RecordReader {
public:
    void feed(std::string_view bytes) { pending_.append(bytes); }
    // The next whole record; nothing while it has not all come yet, or after bytes
    // that are no record (broken() then says so: the other side is not ours).
    std::optional<Record> next();
    bool broken() const { return broken_; }

private:
    std::string pending_;
    bool broken_ = false;
};

// The verbs. To the display process:
inline constexpr std::string_view kCreate = "create";        // control: the layout's name
inline constexpr std::string_view kShow = "show";
inline constexpr std::string_view kClose = "close";
inline constexpr std::string_view kText = "text";            // control, its new text
inline constexpr std::string_view kEnabled = "enabled";      // control, "1" or "0"
inline constexpr std::string_view kChecked = "checked";      // control, "1" or "0"
inline constexpr std::string_view kUnderlined = "underlined";  // control, "1" or "0"
inline constexpr std::string_view kChoose = "choose";        // control, the chosen index
// From it:
inline constexpr std::string_view kReady = "ready";          // its toolkit runs on the display
inline constexpr std::string_view kClick = "click";          // control
inline constexpr std::string_view kMouseDown = "mouse-down";  // control
inline constexpr std::string_view kCloseRequested = "close-requested";

}  // namespace orvane::display
