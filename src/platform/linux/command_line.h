#pragma once
// The two questions a Linux user asks any program on the command line, answered
// before the conversion run sees its argument: `orvane --help` and `orvane --version`.

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// When the arguments are exactly "--help" or "--version", the text to print before
// ending with status 0. A file of that very name in the current folder stays a file
// to convert, as it always was: then, and for any other arguments, the result is
// empty. The help names the platform's settings file.
std::optional<std::string> informationOptionAnswer(const std::vector<std::string>& arguments,
                                                   const Platform& platform);

}  // namespace orvane
