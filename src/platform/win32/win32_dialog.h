#pragma once
// The dialog keys of the rendered windows. The system's dialog manager does most of it:
// the windows are of a class with DLGWINDOWEXTRA whose messages end in DefDlgProcW, and
// the message loop hands keys to IsDialogMessageW (Tab and Shift+Tab in creation order,
// the text of an edit selected when reached, Enter for the default button, Esc as
// IDCANCEL, the focus kept while the window is inactive). What it cannot give for
// these layouts is here: the option buttons of one frame form a group although other
// controls lie between them in the tab order, and a push button reached by the mouse
// becomes the one Enter presses.

#include <windows.h>

#include <span>
#include <string_view>

#include "platform/window_layout.h"

namespace orvane::win32 {

// A control of a rendered window: its row of the layout and its native window.
struct RenderedControl {
    const ControlLayout* layout = nullptr;
    HWND window = nullptr;
    int id = 0;
    bool underlined = false;
    int chosen = -1;  // a drop-down list's choice as last reported, so that only a change is
};

// Selects the option button and clears the others of its frame.
void selectOption(std::span<const RenderedControl> controls, const RenderedControl& option);
// Of a frame's option buttons only the selected one is a tab stop (all, when none is).
void updateOptionTabStops(std::span<const RenderedControl> controls, std::string_view container);
// An arrow key on an option button moves to the next enabled one of its frame, wrapping
// around, and selects it. True when the key was taken.
bool moveInOptionGroup(std::span<const RenderedControl> controls, const MSG& message);
// The push button with the focus is drawn as the default and is the one Enter presses;
// with the focus elsewhere the window's own default button is.
void defaultFollowsFocus(std::span<const RenderedControl> controls, HWND focus, HWND defaultButton);

}  // namespace orvane::win32
