/*
 * Pins down how splitCommandLineArguments cuts a command line into words, row by row, following
 * the CommandLineToArgvW rules.
 */
#include "platform/command_line_words.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// label names the generated test; words is the exact word list expected, where an empty list means
// no words at all.
struct SplitCase {
    const char* label;
    const char* text;
    std::vector<std::string> words;
};

class CommandLineWords : public testing::TestWithParam<SplitCase> {};

// The same table runs against CommandLineToArgvW itself in the Windows platform's
// tests under Wine.
TEST_P(CommandLineWords, SplitAsCommandLineToArgvW) {
    EXPECT_EQ(splitCommandLineArguments(GetParam().text), GetParam().words);
}

// Backslashes are literal unless a quote follows. Before a quote, 2n backslashes give n and the
// quote opens or closes, while 2n+1 give n and a literal quote. In "C:\dir\" x, that one backslash
// keeps the quote literal, so the word runs on to the end.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineWords,
    testing::Values(
        SplitCase{"empty", "", {}},
        SplitCase{"blanksOnly", " \t ", {}},
        SplitCase{"explorerDrop", R"("C:\My Files\a b.ps" C:\Work\日本語.ps "D:\x y\表.ps")",
                  {R"(C:\My Files\a b.ps)", R"(C:\Work\日本語.ps)", R"(D:\x y\表.ps)"}},
        SplitCase{"blanksAndTabsBetween", "  a \t b  ", {"a", "b"}},
        SplitCase{"emptyQuotes", R"("" a)", {"", "a"}},
        SplitCase{"backslashesStayWithoutQuote", R"(C:\a\\b\ c)", {R"(C:\a\\b\)", "c"}},
        SplitCase{"evenBackslashesBeforeQuote", R"(a\\\\"b c")", {R"(a\\b c)"}},
        SplitCase{"oddBackslashesBeforeQuote", R"(a\\\"b c)", {R"(a\"b)", "c"}},
        SplitCase{"trailingBackslashInQuotes", R"("C:\dir\" x)", {R"(C:\dir" x)"}},
        SplitCase{"doubledQuoteInsideQuotes", R"("a""b" c)", {R"(a"b c)"}},
        SplitCase{"tripleQuote", R"("""a""" b)", {R"("a")", "b"}},
        SplitCase{"quoteInTheMiddle", R"(a"b c"d e)", {"ab cd", "e"}},
        SplitCase{"unclosedQuote", R"("a b)", {"a b"}}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace orvane
