#pragma once
// The latest lines of a program's output, for whoever shows its progress.

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Keeps the latest lines of text that arrives in pieces, from one or more streams.
// Of a line longer than `lineBytes` only its last bytes are kept (from a character's
// start): a program that writes megabytes without a line break must not make every
// look at the lines cost megabytes.
class LatestLines {
public:
    static constexpr std::size_t kLineBytes = 1024;
    explicit LatestLines(std::size_t keep, std::size_t lineBytes = kLineBytes) : keep_(keep), lineBytes_(lineBytes) {}

    // A piece of a stream (0 or 1); a line ends at '\n', and '\r' is dropped.
    void add(int stream, std::string_view piece);
    // The complete lines kept, then each stream's line in progress, oldest first.
    std::vector<std::string> lines() const;
    // Changes whenever lines() would give something else.
    unsigned version() const { return version_; }

private:
    void keepTail(std::string& line) const;

    std::size_t keep_;
    std::size_t lineBytes_;
    std::vector<std::string> complete_;
    std::string partial_[2];
    unsigned version_ = 0;
};

}  // namespace orvane
