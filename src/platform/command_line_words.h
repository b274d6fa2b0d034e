#pragma once
// The arguments of a Windows command line, separated as CommandLineToArgvW separates
// the arguments after the program's name. Windows hands a program one text; Explorer
// puts every dropped file in it, quoting a name that holds a blank.

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// `text` is everything after the program's own name (UTF-8; the rules look only at
// blanks, tabs, double quotes and backslashes, which UTF-8 never uses inside another
// character). Blanks and tabs outside quotes separate words; a double quote toggles
// quoting; 2n backslashes before a quote are n backslashes and the quote acts,
// 2n+1 are n backslashes and a literal quote; backslashes elsewhere are themselves;
// inside quotes a doubled quote is a literal quote, as CommandLineToArgvW reads it.
std::vector<std::string> splitCommandLineArguments(std::string_view text);

}  // namespace orvane
