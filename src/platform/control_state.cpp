/*
 * Keeps one State per layout row in states_, in the layout's order. A control's State is found by
 * locating its row with controlRow and using that row's position in layout.controls as the index.
 * The user actions click, type and userChoice apply the toolkit rules: enabled checks, option
 * groups and check-box toggles. The plain setters such as setText, choose and setEnabled change
 * state without them. Only a reference to the layout is kept, so the layout must outlive the
 * object.
 */
#include "platform/control_state.h"

#include <stdexcept>
#include <utility>

namespace orvane {

const ControlLayout& controlRow(const WindowLayout& layout, std::string_view control) {
    const auto row = rowNamed(layout, control);
    if (!row) throw std::out_of_range("no control \"" + std::string(control) + "\" in " + std::string(layout.name));
    return layout.controls[*row];
}

ControlStates::ControlStates(const WindowLayout& layout) : layout_(layout), caption_(layout.caption) {
    states_.reserve(layout.controls.size());
    for (const ControlLayout& row : layout.controls) {
        // Underlined only when the row has a font that is underlined; a list with items starts on
        // the first one, and a list without items on -1.
        State state{std::string(row.caption), row.enabled, row.checked, row.font && row.font->underline, {}, -1};
        state.items.assign(row.items.begin(), row.items.end());
        if (!state.items.empty()) state.chosen = 0;
        states_.push_back(std::move(state));
    }
}

ControlStates::State& ControlStates::state(std::string_view control) {
    // The pointer difference is the row's index, and it is valid for states_ because the
    // constructor pushed one State per row in order.
    return states_[static_cast<std::size_t>(&controlRow(layout_, control) - layout_.controls.data())];
}

const ControlStates::State& ControlStates::state(std::string_view control) const {
    return const_cast<ControlStates*>(this)->state(control);
}

const std::string& ControlStates::text(std::string_view control) const {
    static const std::string kNothingChosen;
    if (control.empty()) return caption_;
    const State& row = state(control);
    // A list's text comes from its chosen item, so setText on a list is stored but never read back
    // here.
    if (controlRow(layout_, control).kind != ControlKind::DropDownList) return row.text;
    return row.chosen >= 0 ? row.items[static_cast<std::size_t>(row.chosen)] : kNothingChosen;
}

void ControlStates::setText(std::string_view control, std::string_view text) {
    (control.empty() ? caption_ : state(control).text) = std::string(text);
}

void ControlStates::choose(std::string_view control, int index) {
    State& row = state(control);
    // With three items, 2 chooses the third, while 3 or -1 chooses none.
    row.chosen = index >= 0 && static_cast<std::size_t>(index) < row.items.size() ? index : -1;
}

bool ControlStates::userChoice(std::string_view control, int index) {
    State& row = state(control);
    if (controlRow(layout_, control).kind != ControlKind::DropDownList || !row.enabled) return false;
    if (index < 0 || static_cast<std::size_t>(index) >= row.items.size() || index == row.chosen) return false;
    row.chosen = index;
    return true;
}

void ControlStates::setChecked(std::string_view control, bool checked) {
    const std::size_t row = static_cast<std::size_t>(&controlRow(layout_, control) - layout_.controls.data());
    // Unchecking an option button only clears its own flag, which leaves its group without a
    // checked one.
    if (checked && layout_.controls[row].kind == ControlKind::OptionButton)
        selectOption(row);
    else
        states_[row].checked = checked;
}

void ControlStates::selectOption(std::size_t row) {
    const ControlLayout& chosen = layout_.controls[row];
    for (std::size_t other = 0; other < states_.size(); ++other) {
        const ControlLayout& option = layout_.controls[other];
        // The chosen row belongs to its own group, so it ends checked and every other option of
        // that container ends unchecked.
        if (option.kind == ControlKind::OptionButton && option.container == chosen.container)
            states_[other].checked = other == row;
    }
}

bool ControlStates::click(std::string_view control) {
    const ControlLayout& row = controlRow(layout_, control);
    if (!state(control).enabled) return false;
    switch (row.kind) {
    case ControlKind::OptionButton:
        setChecked(control, true);
        return true;
    case ControlKind::CheckBox:
        setChecked(control, !isChecked(control));
        return true;
    case ControlKind::PushButton:
        return true;
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::TextBox:
    case ControlKind::DropDownList:  // a click opens the list; only a choice changes it
        return false;
    }
    return false;
}

bool ControlStates::type(std::string_view control, std::string_view text) {
    if (controlRow(layout_, control).kind != ControlKind::TextBox || !isEnabled(control)) return false;
    setText(control, text);
    return true;
}

}  // namespace orvane
