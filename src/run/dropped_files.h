#pragma once
// The files one start of the program names. The argument is first taken whole, as
// it always was: when it names an existing file, that file is all. Otherwise, when
// the system's separate arguments are two or more and each names an existing file,
// those are the files, in the order given (a drop of several files). Otherwise the
// whole argument stays the one file, and the run tells what is wrong with it; but a
// whole text with no name part (the quote rule took the first and the last character
// of `a.ps "b c.ps"`) can be no file, so then the separate arguments are the files,
// each looked at by the run.

#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// `whole` is the argument text after the file name record's quote rule, taken
// absolute; `wholeHasName` whether the record found a name in it. Each file comes
// back absolute, as the text to hand to the file name record's FileName (in a pair of
// quotes when it holds a quote of its own).
std::vector<std::string> droppedFiles(Platform& platform, const std::string& whole, bool wholeHasName);

// The file name record drops the first and the last character of a text that holds a
// double quote; a path that holds one itself (possible on Linux) goes in quoted.
std::string asRecordArgument(const std::string& path);

}  // namespace orvane
