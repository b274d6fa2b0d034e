#pragma once
// Where a path leads. Two paths of one run may name one file in many spellings: a
// relative and an absolute path, a symbolic or a hard link, a folder reached through a
// link, other letter case on Windows. Before anything is written, the run compares
// files by what the system says they are, never by how their paths are spelt.

#include <string>

#include "platform/platform.h"

namespace orvane {

// A key that two paths share exactly when they lead to the same file: the file's
// identity when something is there; otherwise its folder's identity and its name
// (case folded where the system ignores case); otherwise the whole path so folded.
std::string placeKey(FileSystem& files, const std::string& path);

// A key that two paths share exactly when they are the same name in the same folder,
// however the folder is spelt or reached: its folder's identity and its name (case
// folded where the system ignores case); without a folder, the whole path so folded.
// Two links to one file have two keys.
std::string nameKey(FileSystem& files, const std::string& path);

}  // namespace orvane
