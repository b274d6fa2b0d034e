#pragma once
// What every Linux test program shares, with nothing of Qt or of the program in it: a
// temporary folder of the test's own, files read and written whole, an environment
// variable set for one test, and a wait on a condition with a bound.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards with everything in it, also
// what the test made unreadable or unwritable.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "orvane-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::string readFile(const fs::path& path);  // "" when missing
void writeFile(const fs::path& path, const std::string& content);
void makeExecutable(const fs::path& path);

// Polls until the condition holds (true) or the limit passes (false): another process
// is never waited for with a fixed sleep.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Sets (or, with nullptr, unsets) a variable for the object's life.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace testsupport
