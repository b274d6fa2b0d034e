#include "platform/latest_lines.h"

#include <algorithm>

namespace orvane {

void LatestLines::add(int stream, std::string_view piece) {
    std::string& partial = partial_[stream];
    for (;;) {
        const std::size_t end = piece.find('\n');
        const std::size_t from = partial.size();
        partial += piece.substr(0, end);
        partial.erase(std::remove(partial.begin() + static_cast<std::ptrdiff_t>(from), partial.end(), '\r'),
                      partial.end());
        keepTail(partial);
        if (end == std::string_view::npos) break;
        complete_.push_back(std::move(partial));
        partial.clear();
        if (complete_.size() > keep_) complete_.erase(complete_.begin());
        piece.remove_prefix(end + 1);
    }
    ++version_;
}

void LatestLines::keepTail(std::string& line) const {
    if (line.size() <= lineBytes_) return;
    std::size_t cut = line.size() - lineBytes_;
    // A UTF-8 character's continuation bytes (10xxxxxx) go with the character's start.
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
    line.erase(0, cut);
    // A piece of megabytes leaves no buffer of megabytes behind in the line it ended.
    if (line.capacity() > 2 * lineBytes_) line.shrink_to_fit();
}

std::vector<std::string> LatestLines::lines() const {
    std::vector<std::string> all = complete_;
    for (const std::string& partial : partial_)
        if (!partial.empty()) all.push_back(partial);
    return all;
}

}  // namespace orvane
