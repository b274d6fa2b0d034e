/*
 * Shows each notice in a message box under the program's title.
 */
#include "run/notices.h"

#include "build_settings.h"

namespace orvane {

Status MessageBoxNotices::tell(const std::string& text) { return dialogs_.messageBox(build::kApplicationTitle, text); }

}  // namespace orvane
