#pragma once
// The order in which several PostScript files are joined into one PDF: the order of
// their names, as a person reads them, whatever order the desktop handed them over in.
//
// 1. The file names (the last part of each path, extension included: "a.eps" comes
//    before "a.ps") are compared after folding:
//    - letter case: A-Z, the full-width Ａ-Ｚ and ａ-ｚ fold to a-z; À-Þ (not ×),
//      Greek Α-Ω and Cyrillic А-Я, Ѐ-Џ fold to their small letters;
//    - the full-width digits ０-９ fold to 0-9;
//    then a run of digits compares as the number it writes ("p2" before "p10",
//    "第２章" before "第１０章"; leading zeros do not change it, so "p02" and "p2" are
//    equal here), and every other character by its code point (met against another
//    character, a number compares as a digit does: after "-" and ".", before "a").
//    A name that is the beginning of another comes first.
// 2. Names still equal (the same name in two folders, or "P2.ps" and "p2.ps"): the
//    whole paths, compared by the same rule.
// 3. Still equal: the paths' bytes, which order UTF-8 text by code point.
//
// Windows paths separate their folders with "\" or "/", POSIX paths with "/". A Linux
// name may hold bytes that are not UTF-8: each such byte compares as one character
// U+FFFD (the replacement character) in steps 1 and 2; step 3 still tells it apart.

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace orvane {

// True when the file at `a` comes before the file at `b` in a merge: a strict weak
// ordering over full paths (in fact total, as step 3 leaves only equal paths equal).
bool mergesBefore(PathStyle style, std::string_view a, std::string_view b);

// Puts full paths into merge order.
void sortForMerge(PathStyle style, std::vector<std::string>& paths);

}  // namespace orvane
