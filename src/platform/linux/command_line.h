#pragma once
// The two questions a Linux user asks any program on the command line, answered
// before the conversion run sees its argument: `orvane --help` and `orvane --version`.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// When the arguments are exactly "--help" or "--version", prints the answer to out and
// returns the exit status (0). A file of that very name in the current folder stays a
// file to convert, as it always was: then, and for any other arguments, nothing is
// printed and the result is empty. The help names the platform's settings file.
std::optional<int> answerInformationOption(const std::vector<std::string>& arguments, const Platform& platform,
                                           std::ostream& out);

}  // namespace orvane
