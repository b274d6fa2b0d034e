#pragma once
// The vocabulary in which a window is described as data. The windows of the program
// are tables of these (src/windows); each platform renders such a table with its own
// toolkit, and hands user actions back as WindowEvent values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// Positions and sizes are in twips: 1/1440 inch, 15 twips a pixel at 96 dpi.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A DropDownList is a closed list that shows its chosen item and opens to choose
// another; the user cannot type into it.
enum class ControlKind { Label, Frame, OptionButton, CheckBox, TextBox, PushButton, DropDownList };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct FontSpec {
    std::string_view face;
    double points = 9.0;
    int weight = 400;  // 700 is bold
    int charset = 1;   // 128 is the Japanese (Shift JIS) character set
    bool italic = false;
    bool underline = false;
};

enum class TextAlign { Left, Centre };

struct ControlLayout {
    std::string_view name;
    ControlKind kind = ControlKind::Label;
    std::string_view container;  // "" is the window itself, otherwise a frame's name
    std::string_view caption;
    TwipRect rect;
    const FontSpec* font = nullptr;  // nullptr: the toolkit's Japanese-capable default
    std::optional<Rgb> textColour{};
    TextAlign align = TextAlign::Left;
    bool autoSize = false;  // a label that sizes itself to its text
    bool enabled = true;
    bool checked = false;   // option button selected, check box checked
    int tabIndex = -1;      // -1: never takes the focus (labels, frames)
    std::span<const std::string_view> items{};  // a drop-down list's items, in its order; the first is chosen
};

enum class Border { FixedSingle, FixedDialog };

struct WindowLayout {
    std::string_view name;
    std::string_view caption;
    int clientWidth = 0;   // twips
    int clientHeight = 0;  // twips
    Border border = Border::FixedSingle;
    bool showInTaskbar = true;
    std::optional<TwipRect> fixedPosition{};  // client area's top-left on the screen; none: the system places it
    std::string_view defaultButton;         // "" when none
    std::string_view cancelButton;          // "" when none
    std::string_view initialFocus;
    std::span<const ControlLayout> controls;
};

// The row of the control named so, or nothing when the layout has none ("" names the
// window itself, never a row).
inline std::optional<std::size_t> rowNamed(const WindowLayout& layout, std::string_view name) {
    for (std::size_t row = 0; row < layout.controls.size(); ++row)
        if (!name.empty() && layout.controls[row].name == name) return row;
    return std::nullopt;
}

enum class MouseButton { Left, Right, Middle, Other };

enum class WindowEventKind {
    Click,           // a push button, option button or check box was activated (its new state is already in place)
    MouseMove,       // the pointer moved over a control, or over the background when control is ""
    MouseDown,       // a mouse button was pressed over a control (or the background)
    CloseRequested,  // the title bar's close box
    ChoiceChanged,   // the user chose another item of a drop-down list (it is already chosen)
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Click;
    std::string_view control;  // "" is the window's own background
    MouseButton button = MouseButton::Left;
};

class WindowEventSink {
public:
    virtual void onWindowEvent(const WindowEvent& event) = 0;

protected:
    ~WindowEventSink() = default;
};

}  // namespace orvane
