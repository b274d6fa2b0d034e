#include "run/notices.h"

#include "build_settings.h"

namespace orvane {

Status MessageBoxNotices::tell(const std::string& text) { return platform_.messageBox(build::kApplicationTitle, text); }

}  // namespace orvane
