#pragma once
// One contract for the scheduler over every backend's processes: the same cases run
// against the fake platform, Linux (POSIX processes) and Win32 (under Wine). Each test
// program links scheduler_contract.cpp and defines makeSchedulerBackend() for its
// backend: how it makes the processes of a batch, and how it calls the contract's
// child program (contract_child.cpp, or the fake's play of it) with some words.

#include <memory>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace orvane::contract {

class SchedulerBackend {
public:
    virtual ~SchedulerBackend() = default;

    // The processes of one batch.
    virtual std::unique_ptr<Processes> processes() = 0;
    // The child program called with these words (see contract_child.cpp).
    virtual ProgramCall child(const std::vector<std::string>& words) = 0;
    // A program that is not there.
    virtual ProgramCall missingProgram() = 0;
    // The ways of starting a program whose output this backend reads.
    virtual bool readsOutput(ProgramWindow window) const = 0;
    // Whether a program can refuse the polite stop (POSIX's SIGTERM), so that the
    // stop must insist.
    virtual bool hasPoliteStop() const = 0;
};

// Defined once by each test program.
std::unique_ptr<SchedulerBackend> makeSchedulerBackend();

// The bytes contract_child's fill:N writes.
std::string contractFill(std::size_t bytes);

}  // namespace orvane::contract
