#include "folder/modFolder.h"

namespace orvane {

std::string modFolder::BrowseForFolder(WindowHandle owner, const std::string& title, const std::string& startFolder) {
    browseStartPath_ = startFolder;
    const Outcome<std::optional<std::string>> chosen = dialogs_.chooseFolder(owner, title, startFolder);
    // A dialog that cannot be shown answers like a cancelled one.
    if (!chosen || !*chosen) return {};
    return **chosen;
}

}  // namespace orvane
