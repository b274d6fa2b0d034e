/*
 * Writes each record as a head line of verb, control and the text's byte count, followed by the
 * raw text, and reads such records back out of a buffer that grows piece by piece, one whole
 * record at a time; the first head that does not parse stops all further reading.
 */
#include "platform/linux/display_records.h"

#include <charconv>

namespace orvane::display {

std::string encode(const Record& record) {
    return record.verb + '\t' + record.control + '\t' + std::to_string(record.text.size()) + '\n' + record.text;
}

std::optional<Record> RecordReader::next() {
    if (broken_) return std::nullopt;
    const std::size_t lineEnd = pending_.find('\n');
    if (lineEnd == std::string::npos) {
        // A head is a few dozen bytes; far more without its end is not ours.
        broken_ = pending_.size() > 4096;
        return std::nullopt;
    }
    const std::size_t firstTab = pending_.find('\t');
    const std::size_t secondTab = firstTab == std::string::npos ? firstTab : pending_.find('\t', firstTab + 1);
    std::size_t length = 0;
    const char* const lengthEnd = pending_.data() + lineEnd;
    // A second tab past the line feed means the head line lacks its two tabs. The length must be
    // only digits up to the line feed, so an empty or signed length breaks the stream.
    if (secondTab == std::string::npos || secondTab > lineEnd ||
        std::from_chars(pending_.data() + secondTab + 1, lengthEnd, length).ptr != lengthEnd) {
        broken_ = true;
        return std::nullopt;
    }
    // The head stays buffered until all of the text's bytes have come. For example,
    // "text\tlabel\t5\n" followed by only three bytes returns nothing for now.
    if (pending_.size() - lineEnd - 1 < length) return std::nullopt;
    Record record{pending_.substr(0, firstTab), pending_.substr(firstTab + 1, secondTab - firstTab - 1),
                  pending_.substr(lineEnd + 1, length)};
    pending_.erase(0, lineEnd + 1 + length);
    return record;
}

}  // namespace orvane::display
