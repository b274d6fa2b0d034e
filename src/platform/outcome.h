#pragma once
// How every platform operation reports that it could not be carried out at all.
// A result code a routine hands back (a shell error, a non-zero exit status) is a
// value, not a failure: only "the operation did not happen" travels as Failure.

#include <string>
#include <utility>
#include <variant>

namespace orvane {

// What failed, as far as the platform can tell: the run decides by it whether its
// message names what really went wrong.
enum class FailureKind {
    Other,                   // nothing more precise is known
    FileMissing,             // the file or folder is not there
    NoProgramForType,        // the desktop has no program for the file's type
    ClipboardKeeperMissing,  // the program that keeps the clipboard's text (`subject`) is not installed
    NoDisplay,               // no display answers, or it went away
    TrashNotWritable,        // the trash cannot be made or written
    GhostscriptNotFound,
    GhostscriptFailed,       // Ghostscript was found but could not be started
    Declined,                // the person said no to the system's own question: a choice, not a fault
};

struct Failure {
    std::string reason;  // for diagnostics; the user sees the run's own messages
    FailureKind kind = FailureKind::Other;
    // What the kind concerns, where it names something (a program's name); for a program
    // that could not be started, the system's words for why ("Too many open files").
    std::string subject{};
};

struct Done {};

template <class T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : state_(std::move(value)) {}
    Outcome(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Failure& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

// An operation that yields nothing but may fail.
using Status = Outcome<Done>;

inline Status succeeded() { return Done{}; }

}  // namespace orvane
