#pragma once
// The clipboard of the Linux desktop. On X11 and on Wayland a copied text lives in
// the program that copied it: it is served by its owner and is gone when the owner
// ends. This program ends right after its last message, so it hands the text to a
// keeper that stays behind and serves it until another program takes the clipboard:
// xclip on X11, wl-copy (from wl-clipboard) on Wayland. A clipboard manager, where
// one runs, picks the text up from the keeper as from anyone.

#include <string>

#include "platform/outcome.h"

namespace orvane {

enum class DisplayServer { X11, Wayland };

// Puts the text on the clipboard through the display server's keeper; an empty text
// leaves the clipboard empty. Waits a few seconds at most for the keeper to take the
// text. Failure: the keeper is not on the search path (the reason names it and its
// package), or it did not take the text.
Status handToClipboardKeeper(DisplayServer server, const std::string& text);

}  // namespace orvane
