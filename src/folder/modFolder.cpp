#include "folder/modFolder.h"

namespace orvane {

std::string modFolder::BrowseForFolder(WindowHandle owner, const std::string& title, const std::string& startFolder) {
    // Stored before the dialog exists: the callback selects it once the dialog is up.
    browseStartPath_ = startFolder;

    BrowseInfo info;
    info.owner = owner;
    info.root = 0;
    info.title = title;
    info.flags = kBifReturnOnlyFsDirs;
    info.callback = &modFolder::BrowseCallbackProc;
    info.callbackData = reinterpret_cast<std::intptr_t>(this);

    // A dialog that cannot be shown answers like a cancelled one.
    const Outcome<ItemList> chosen = platform_.browseForFolder(info);
    const ItemList items = chosen ? *chosen : ItemList{0};

    std::string result;
    if (items != 0) {
        if (auto path = platform_.pathFromItemList(items)) result = *path;
    }
    platform_.freeItemList(items);  // also when nothing came back
    return result;
}

int modFolder::BrowseCallbackProc(WindowHandle dialog, unsigned message, std::intptr_t, std::intptr_t data) {
    if (message == kBffmInitialized) {
        const auto* self = reinterpret_cast<const modFolder*>(data);
        // wParam 1: lParam is a path, not an item list.
        self->platform_.sendMessage(dialog, kBffmSetSelection, 1, self->browseStartPath_);
    }
    return 0;
}

}  // namespace orvane
