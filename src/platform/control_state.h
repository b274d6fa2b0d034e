#pragma once
// What the real toolkits keep for a window's controls, kept as data for a window
// that has no toolkit controls holding it: the fake platform's windows and Qt's
// windows without a display. It follows the toolkits' rules, so that a window of
// either answers as a drawn one would:
//   - a disabled control takes no click and no typing;
//   - a click on a label, a frame or a text box is no click for the window's reactions;
//   - selecting an option button clears the other option buttons of its container
//     (one group per frame, and one for the window's own);
//   - a check box's click toggles it;
//   - a drop-down list holds its layout's items and one chosen (the first at the
//     start); its text is the chosen item's; the user's choice of another item of
//     an enabled list is a change the window hears of.
// Every backend names the controls by their layout names and treats a name the
// layout does not have as a mistake in the program (controlRow).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_layout.h"

namespace orvane {

// The layout's row of the control; throws std::out_of_range, naming the control and
// the window, when the layout has none. The core names its controls through each
// window's enum, so only a mistake in a backend or a test gets here.
const ControlLayout& controlRow(const WindowLayout& layout, std::string_view control);

// Where an auto-sized label's left edge lies once it is sized to its text, in the
// units of the arguments: a left-aligned label keeps its left edge, a centred one its
// centre (the version line stays centred over the button below it, whatever the
// length of the version).
constexpr int anchoredLeft(TextAlign align, int tableLeft, int tableWidth, int fittedWidth) {
    return align == TextAlign::Centre ? tableLeft + (tableWidth - fittedWidth) / 2 : tableLeft;
}

class ControlStates {
public:
    // Every control as its row starts it; the caption as the layout's.
    explicit ControlStates(const WindowLayout& layout);

    const WindowLayout& layout() const { return layout_; }

    // "" addresses the window itself: its caption.
    const std::string& text(std::string_view control) const;
    void setText(std::string_view control, std::string_view text);
    bool isEnabled(std::string_view control) const { return state(control).enabled; }
    void setEnabled(std::string_view control, bool enabled) { state(control).enabled = enabled; }
    bool isChecked(std::string_view control) const { return state(control).checked; }
    void setChecked(std::string_view control, bool checked);
    bool isUnderlined(std::string_view control) const { return state(control).underlined; }
    void setUnderlined(std::string_view control, bool underlined) { state(control).underlined = underlined; }

    const std::vector<std::string>& items(std::string_view control) const { return state(control).items; }
    int chosenIndex(std::string_view control) const { return state(control).chosen; }
    // An index out of the items' range chooses none (-1).
    void choose(std::string_view control, int index);
    // The user's choice of an item: true when the list takes it (enabled, an item it
    // has) and it differs from the chosen one, which is then a change to report.
    bool userChoice(std::string_view control, int index);

    // The user's click on the control: the state it changes is in place afterwards.
    // True when the window's reactions hear of it as a click.
    bool click(std::string_view control);
    // The user's typing into a text box, replacing its text; false when the box takes
    // no typing (disabled, or no text box).
    bool type(std::string_view control, std::string_view text);

private:
    struct State {
        std::string text;
        bool enabled = true;
        bool checked = false;
        bool underlined = false;
        std::vector<std::string> items;  // a drop-down list's
        int chosen = -1;
    };
    State& state(std::string_view control);
    const State& state(std::string_view control) const;
    void selectOption(std::size_t row);

    const WindowLayout& layout_;
    std::string caption_;
    std::vector<State> states_;  // one per row of the layout, in its order
};

}  // namespace orvane
