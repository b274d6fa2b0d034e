#pragma once
// What the Linux platform's tests share: a temporary folder, files read and written
// whole, an environment variable set for one test, a platform as the program makes
// it, a program run nobody watches, and a modal dialog answered from the event loop
// that runs it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"

namespace orvane {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvane-platform-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The modal dialog the code under test opens is answered from the event loop it runs.
inline void whenModalOpens(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start(20);
}

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A run nobody watches: nothing is shown, nobody asks to stop.
class Unwatched final : public ProgressSink {
public:
    bool showNow(const ProgramCall&) override { return false; }
    void progressed(std::chrono::milliseconds, const std::vector<std::string>&) override {}
    bool stopRequested() const override { return false; }
    void ended() override {}
};

inline LinuxPlatform makePlatform() {
    static char name[] = "orvane";
    static char* argv[] = {name, nullptr};
    return LinuxPlatform(1, argv);
}

}  // namespace orvane
