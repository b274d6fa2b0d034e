#include "platform/command_line_words.h"

namespace orvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandLineArguments(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at == text.size()) return words;

    std::string word;
    // The quotes of the word so far as CommandLineToArgvW counts them: 1 while
    // inside quotes; the third in a row is a literal quote, and two end the quoting.
    int quotes = 0;
    std::size_t backslashes = 0;  // directly before the current character
    while (at < text.size()) {
        const char c = text[at];
        if (isBlank(c) && quotes == 0) {
            words.push_back(std::move(word));
            word.clear();
            while (at < text.size() && isBlank(text[at])) ++at;
            if (at == text.size()) return words;
            backslashes = 0;
            continue;
        }
        ++at;
        if (c != '"') {
            word += c;
            backslashes = c == '\\' ? backslashes + 1 : 0;
            continue;
        }
        // Half of the backslashes before a quote stay; an odd one out makes the quote
        // a literal one instead of a quoting one.
        word.erase(word.size() - (backslashes + 1) / 2);
        if (backslashes % 2 == 1)
            word += '"';
        else
            ++quotes;
        backslashes = 0;
        for (; at < text.size() && text[at] == '"'; ++at) {
            if (++quotes == 3) {
                word += '"';
                quotes = 0;
            }
        }
        if (quotes == 2) quotes = 0;
    }
    words.push_back(std::move(word));
    return words;
}

}  // namespace orvane
