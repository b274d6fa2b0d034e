#pragma once
// What the user is told of a run goes through one door. A drop tells it in message
// boxes, as the program always did; a program that stays running may tell it another
// way (a notification, a log line) behind the same door.

#include <string>

#include "platform/platform.h"

namespace orvane {

class Notices {
public:
    virtual ~Notices() = default;
    // Tells the user the text; a failure when it could not be told, which the run
    // then follows like any other.
    virtual Status tell(const std::string& text) = 0;
};

// A message box for each notice: OK only, no icon, the program's title, no owner.
class MessageBoxNotices final : public Notices {
public:
    explicit MessageBoxNotices(Dialogs& dialogs) : dialogs_(dialogs) {}
    Status tell(const std::string& text) override;

private:
    Dialogs& dialogs_;
};

}  // namespace orvane
