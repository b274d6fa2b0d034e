#pragma once
// The files one start of the program names. The argument is first taken whole, as
// it always was: when it names an existing file, that file is all. Otherwise, when
// the system's separate arguments are two or more, each is a file of its own, in the
// order given (a drop of several files): one that is missing or a folder is refused
// by the run with its own path, and the others convert. One argument alone stays the
// whole text, so that a folder's path ending in a separator still opens the settings
// window.

#include <string>
#include <vector>

#include "platform/platform.h"

namespace orvane {

struct DroppedFile {
    // Absolute, as the text to hand to the file name record's FileName (in a pair of
    // quotes when it holds a quote of its own).
    std::string argument;
    std::string given;  // as the user gave it, before it was taken absolute
};

// `given` is the argument text after the file name record's quote rule; `words` the
// same arguments one by one, as the system separated them.
std::vector<DroppedFile> droppedFiles(FileSystem& fileSystem, const std::string& given,
                                      const std::vector<std::string>& words);

// "One PDF of all these files": the switch as the first argument (Windows "/merge",
// before the text the quote rule works on; POSIX "--merge", unless a file of that very
// name lies in the current folder, as for --help). Taken off both forms of the
// arguments when there; true then.
bool takeMergeSwitch(FileSystem& fileSystem, std::string& text, std::vector<std::string>& words);

// The file name record drops the first and the last character of a text that holds a
// double quote; a path that holds one itself (possible on Linux) goes in quoted.
std::string asRecordArgument(const std::string& path);

}  // namespace orvane
