#pragma once
// The scheduler's spill on Linux (OutputSpill, processes.h): a file in the program's
// cache folder that no name points at from the moment it exists, so that nothing of it
// is left behind however the program ends (kill -9 included): the system frees it
// with its last descriptor.

#include <memory>
#include <string>

#include "platform/processes.h"

namespace orvane::posix {

// Nothing when no file can be made there.
std::unique_ptr<OutputSpill> makeSpillFile(const std::string& folder);

}  // namespace orvane::posix
