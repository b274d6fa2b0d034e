#include "run/dropped_files.h"

#include <algorithm>
#include <string_view>

namespace orvane {

namespace {

constexpr std::string_view kWindowsMergeSwitch = "/merge";
constexpr std::string_view kPosixMergeSwitch = "--merge";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool sameLetters(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Windows: the switch is the text's first word, in any case, as switches are there.
bool takeWindowsSwitch(std::string& text) {
    const std::string_view word = std::string_view(text).substr(0, kWindowsMergeSwitch.size());
    if (!sameLetters(word, kWindowsMergeSwitch)) return false;
    std::size_t rest = word.size();
    if (rest < text.size() && !isBlank(text[rest])) return false;
    while (rest < text.size() && isBlank(text[rest])) ++rest;
    text.erase(0, rest);
    return true;
}

// POSIX: the words joined by blanks, the whole in a pair of quotes when a name holds
// one; the switch holds none, so it is the start of that text, after the opening quote.
void takePosixSwitch(std::string& text) {
    const std::size_t at = text.starts_with('"') ? 1 : 0;
    text.erase(at, std::min(text.size() - at, kPosixMergeSwitch.size() + 1));
}

}  // namespace

bool takeMergeSwitch(FileSystem& fileSystem, std::string& text, std::vector<std::string>& words) {
    if (fileSystem.pathStyle() == PathStyle::Windows) {
        if (words.empty() || !sameLetters(words.front(), kWindowsMergeSwitch) || !takeWindowsSwitch(text))
            return false;
    } else {
        if (words.empty() || words.front() != kPosixMergeSwitch) return false;
        if (fileSystem.pathKind(fileSystem.absolutePath(words.front())) != PathKind::Missing) return false;
        takePosixSwitch(text);
    }
    words.erase(words.begin());
    return true;
}

std::string asRecordArgument(const std::string& path) {
    return path.find('"') == std::string::npos ? path : '"' + path + '"';
}

std::vector<DroppedFile> droppedFiles(FileSystem& fileSystem, const std::string& given,
                                      const std::vector<std::string>& words) {
    // A relative path names a file in the current folder; taking it absolute now
    // means Ghostscript, the recycle bin and the output folder all see that file.
    const std::string whole = fileSystem.absolutePath(given);
    const std::vector<DroppedFile> single{{asRecordArgument(whole), given}};
    // One look at the disk for a single file: a drop of one file costs nothing more.
    if (fileSystem.pathKind(whole) == PathKind::File) return single;

    if (words.size() < 2) return single;
    // The joined text names no file: it was never one, however its parts look.
    std::vector<DroppedFile> files;
    for (const std::string& name : words)  // "" names nothing
        if (!name.empty()) files.push_back({asRecordArgument(fileSystem.absolutePath(name)), name});
    return files.empty() ? single : files;
}

}  // namespace orvane
