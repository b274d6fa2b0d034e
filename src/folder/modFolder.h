#pragma once
// The folder chooser: the shell's folder dialog, opened with a start folder selected,
// answering the chosen folder's path or "" when the user cancels.

#include <string>

#include "platform/platform.h"

namespace orvane {

class modFolder {
public:
    explicit modFolder(Dialogs& dialogs) : dialogs_(dialogs) {}

    // The chosen folder's path; "" on cancel or for an item without a file-system path.
    std::string BrowseForFolder(WindowHandle owner, const std::string& title, const std::string& startFolder);

    // The start folder of the latest call; kept after the call ends.
    const std::string& BrowseStartPath() const { return browseStartPath_; }

private:
    Dialogs& dialogs_;
    std::string browseStartPath_;
};

}  // namespace orvane
