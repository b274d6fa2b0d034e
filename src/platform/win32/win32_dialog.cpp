/*
 * Adds to the system's dialog keys what they lack for these layouts, working on the span of
 * rendered controls that the window holds. Option buttons belong together by their layout
 * container and are found by scanning the span, not by creation order. Check state lives only in
 * the native windows and is read back with BM_GETCHECK. selectOption sets the checks before it
 * recomputes the tab stops, since the tab stops are derived from those checks. Arrow keys move
 * within such a group, and default-button styling follows the focus.
 */
#include "platform/win32/win32_dialog.h"

#include <algorithm>
#include <vector>

namespace orvane::win32 {

namespace {

bool isOptionOf(const RenderedControl& control, std::string_view container) {
    return control.layout->kind == ControlKind::OptionButton && control.layout->container == container;
}

bool isSelected(const RenderedControl& control) {
    return SendMessageW(control.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace

// Identity is by address, so `option` must be an element of `controls`, not a copy, or every
// option of the frame ends up unchecked.
void selectOption(std::span<const RenderedControl> controls, const RenderedControl& option) {
    for (const RenderedControl& other : controls)
        if (isOptionOf(other, option.layout->container))
            SendMessageW(other.window, BM_SETCHECK, &other == &option ? BST_CHECKED : BST_UNCHECKED, 0);
    updateOptionTabStops(controls, option.layout->container);
}

void updateOptionTabStops(std::span<const RenderedControl> controls, std::string_view container) {
    const bool anySelected = std::any_of(controls.begin(), controls.end(), [&](const RenderedControl& control) {
        return isOptionOf(control, container) && isSelected(control);
    });
    for (const RenderedControl& control : controls) {
        if (!isOptionOf(control, container)) continue;
        // For example, three options with none checked are all tab stops; once the second is
        // checked, only it stays one.
        const bool stop = !anySelected || isSelected(control);
        const LONG_PTR style = GetWindowLongPtrW(control.window, GWL_STYLE);
        SetWindowLongPtrW(control.window, GWL_STYLE, stop ? (style | WS_TABSTOP) : (style & ~LONG_PTR{WS_TABSTOP}));
    }
}

// The system's dialog manager moves among the controls between two WS_GROUP controls
// of the creation order; here a frame's option buttons are a group wherever they lie.
bool moveInOptionGroup(std::span<const RenderedControl> controls, const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    int step = 0;
    if (message.wParam == VK_DOWN || message.wParam == VK_RIGHT) step = 1;
    if (message.wParam == VK_UP || message.wParam == VK_LEFT) step = -1;
    if (step == 0) return false;
    const auto current = std::find_if(controls.begin(), controls.end(),
                                      [&](const RenderedControl& control) { return control.window == message.hwnd; });
    // Keys on anything else, or on a window not in the span, go on to the dialog manager.
    if (current == controls.end() || current->layout->kind != ControlKind::OptionButton) return false;
    // The group's option buttons in tab order; the next enabled one, wrapping around.
    std::vector<const RenderedControl*> group;
    for (const RenderedControl& control : controls)
        if (isOptionOf(control, current->layout->container)) group.push_back(&control);
    // Stable, so options with equal tabIndex keep their order in the span.
    std::stable_sort(group.begin(), group.end(), [](const RenderedControl* a, const RenderedControl* b) {
        return a->layout->tabIndex < b->layout->tabIndex;
    });
    const auto at = std::find(group.begin(), group.end(), &*current) - group.begin();
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    for (std::ptrdiff_t i = 1; i < count; ++i) {
        // In C++, % keeps the sign, so the second modulo is needed. For example, at 0, step -1,
        // count 3: (-1 % 3 + 3) % 3 = 2, the last one.
        const RenderedControl* next = group[static_cast<size_t>(((at + step * i) % count + count) % count)];
        if (!IsWindowEnabled(next->window)) continue;
        SetFocus(next->window);
        // As in a dialog, moving onto an option button selects it, like a click.
        SendMessageW(next->window, BM_CLICK, 0, 0);
        return true;
    }
    // When no other option is enabled, or the frame has only one, the key is still taken, so the
    // focus stays put.
    return true;
}

// The dialog manager does this for moves by key; a click moves the focus past it.
void defaultFollowsFocus(std::span<const RenderedControl> controls, HWND focus, HWND defaultButton) {
    const auto focused = std::find_if(controls.begin(), controls.end(),
                                      [&](const RenderedControl& control) { return control.window == focus; });
    // A focused push button overrides the window's default; otherwise the given button stays, and
    // if that is nullptr, every push button is drawn plain.
    if (focused != controls.end() && focused->layout->kind == ControlKind::PushButton) defaultButton = focus;
    for (const RenderedControl& control : controls) {
        if (control.layout->kind != ControlKind::PushButton) continue;
        const LONG_PTR style = GetWindowLongPtrW(control.window, GWL_STYLE);
        const LONG_PTR wanted = control.window == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Only the type bits are swapped, and only on a change, so other style bits survive and
        // unchanged buttons are not redrawn.
        if ((style & BS_TYPEMASK) != wanted)
            SendMessageW(control.window, BM_SETSTYLE, static_cast<WPARAM>((style & ~LONG_PTR{BS_TYPEMASK}) | wanted),
                         TRUE);
    }
}

}  // namespace orvane::win32
