#pragma once
// The message box of the Linux program under Qt: OK only, no icon, the text fitted to
// the screen it shows on, and on Wayland the program's own title bar.

#include <string>

class QWidget;

namespace orvane {

// Blocks until the box is answered, or `closeWhenReadable` (-1: none) can be read; an
// owner (nullptr: none) is blocked meanwhile.
void showMessageBox(const std::string& caption, const std::string& text, QWidget* owner, int closeWhenReadable = -1);

}  // namespace orvane
