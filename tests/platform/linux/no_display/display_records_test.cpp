// The records between the program and its display process: whatever a text holds
// (line breaks, tabs, Japanese, nothing at all) comes out as it went in, in whatever
// pieces the pipe hands it over, and bytes that are no record are taken as a broken
// line, never as a record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/display_records.h"

namespace orvane::display {
namespace {

struct RecordCase {
    const char* label;
    Record record;
};

const RecordCase kRecords[] = {
    {"nothingButAVerb", {"ready"}},
    {"theWindowItself", {"text", "", "変換中"}},
    {"labelWithLineBreaks", {"text", "lblOutput", "gs: page 1\n\tgs: page 2\n\n"}},
    {"textThatLooksLikeARecord", {"text", "lblFile", "text\tlblFile\t3\nabc"}},
    {"flag", {"enabled", "cmdCancel", "0"}},
};

std::vector<Record> readInPiecesOf(const std::string& bytes, std::size_t piece) {
    RecordReader reader;
    std::vector<Record> records;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
        while (std::optional<Record> record = reader.next()) records.push_back(*record);
    }
    EXPECT_FALSE(reader.broken());
    return records;
}

TEST(DisplayRecords, ComeOutAsTheyWentInWhateverThePieces) {
    std::string bytes;
    std::vector<Record> sent;
    for (const RecordCase& row : kRecords) {
        bytes += encode(row.record);
        sent.push_back(row.record);
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, bytes.size()})
        EXPECT_EQ(readInPiecesOf(bytes, piece), sent) << "pieces of " << piece;
}

TEST(DisplayRecords, ARecordIsTakenOnlyOnceAllOfItCame) {
    const std::string bytes = encode({"text", "lblFile", "abcdef"});
    RecordReader reader;
    reader.feed(std::string_view(bytes).substr(0, bytes.size() - 1));
    EXPECT_FALSE(reader.next());
    reader.feed(std::string_view(bytes).substr(bytes.size() - 1));
    EXPECT_EQ(reader.next(), (Record{"text", "lblFile", "abcdef"}));
}

struct BrokenCase {
    const char* label;
    std::string bytes;
};

TEST(DisplayRecords, BytesThatAreNoRecordBreakTheLine) {
    const BrokenCase cases[] = {
        {"noTabs", "hello\n"},
        {"lengthNotANumber", "text\tlblFile\tten\nabc"},
        {"lengthWithGarbage", "text\tlblFile\t3x\nabc"},
        {"headWithoutEnd", std::string(5000, 'a')},
    };
    for (const BrokenCase& row : cases) {
        RecordReader reader;
        reader.feed(row.bytes);
        EXPECT_FALSE(reader.next()) << row.label;
        EXPECT_TRUE(reader.broken()) << row.label;
    }
}

}  // namespace
}  // namespace orvane::display
