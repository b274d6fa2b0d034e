// The program the scheduler contract starts, built for Linux and for Windows: it does
// what its words say, one after another.
//   out:TEXT     writes TEXT and a line break to standard output
//   err:TEXT     the same to standard error
//   fill:N       writes N bytes to standard output (see contract_fill in the contract)
//   sleep:MS     waits MS milliseconds
//   ignore-stop  lives through the polite stop (POSIX: SIGTERM ignored)
//   exit:N       ends with status N, any 32-bit value (without it: 0 after the last word)

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

char fillByte(std::size_t at) { return static_cast<char>('a' + at % 26); }

void fill(std::size_t bytes) {
    std::string chunk;
    for (std::size_t at = 0; at < bytes; at += chunk.size()) {
        chunk.clear();
        for (std::size_t i = at; i < bytes && chunk.size() < 65536; ++i) chunk += fillByte(i);
        std::fwrite(chunk.data(), 1, chunk.size(), stdout);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The bytes as written: no line break becomes CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        const auto value = [&](std::string_view key) { return std::string(word.substr(key.size())); };
        if (word.starts_with("out:")) {
            std::printf("%s\n", value("out:").c_str());
            std::fflush(stdout);
        } else if (word.starts_with("err:")) {
            std::fprintf(stderr, "%s\n", value("err:").c_str());
            std::fflush(stderr);
        } else if (word.starts_with("fill:")) {
            fill(std::strtoull(value("fill:").c_str(), nullptr, 10));
        } else if (word.starts_with("sleep:")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value("sleep:").c_str())));
        } else if (word == "ignore-stop") {
#ifdef SIGTERM
            std::signal(SIGTERM, SIG_IGN);
#endif
        } else if (word.starts_with("exit:")) {
            // Any 32-bit status, also those above INT_MAX (a Windows error status).
            return static_cast<int>(std::strtoll(value("exit:").c_str(), nullptr, 10));
        }
    }
    return 0;
}
