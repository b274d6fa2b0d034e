#pragma once
// How every platform operation reports that it could not be carried out at all.
// A result code a routine hands back (a shell error, a non-zero exit status) is a
// value, not a failure: only "the operation did not happen" travels as Failure.

#include <string>
#include <utility>
#include <variant>

namespace orvane {

struct Failure {
    std::string reason;  // for diagnostics only; the user sees the run's own messages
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
