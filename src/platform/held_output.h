#pragma once
// The output of the programs waiting for their turn to be passed on (program_scheduler.h),
// kept for the whole batch within a fixed amount of memory: what goes beyond it goes to
// a spill the backend provides (processes.h), and comes back from there in its turn.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/processes.h"

namespace orvane {

// What one program wrote while it waited for its turn, in the order written.
class HeldOutput {
public:
    std::size_t bytes() const { return bytes_; }
    bool empty() const { return pieces_.empty(); }

private:
    friend class OutputStore;
    struct Piece {
        int stream = 0;
        std::string bytes{};     // in memory, or
        std::uint64_t at = 0;    // in the spill, from `at`,
        std::size_t size = 0;    // this many
        bool spilled = false;
    };
    std::deque<Piece> pieces_;
    std::size_t bytes_ = 0;
};

// The batch's held output: in memory up to `inMemory` bytes for all the programs
// together, beyond that in the spill, made on first need.
class OutputStore {
public:
    using MakeSpill = std::function<std::unique_ptr<OutputSpill>()>;
    using PassOn = std::function<void(int stream, std::string_view bytes)>;

    OutputStore(std::size_t inMemory, MakeSpill makeSpill);
    ~OutputStore();
    OutputStore(const OutputStore&) = delete;
    OutputStore& operator=(const OutputStore&) = delete;

    void hold(HeldOutput& held, int stream, std::string_view bytes);
    // Passes on all that `held` holds, in the order written, and forgets it.
    void release(HeldOutput& held, const PassOn& passOn);

    // A spill takes what memory cannot: a waiting program may be read without bound.
    bool spilling() const { return spill_ && !spillFailed_; }
    // Whether memory holds less than its bound.
    bool memoryLeft() const { return inMemory_ < limit_; }
    // Whether no spill could be made or it failed: each waiting program only gets its share.
    bool withoutSpill() const { return spillRefused_ || spillFailed_; }
    std::size_t inMemory() const { return inMemory_; }

private:
    bool spillable();
    void keepInMemory(HeldOutput& held, int stream, std::string_view bytes);
    bool spill(HeldOutput& held, int stream, std::string_view bytes);
    void readBack(const HeldOutput::Piece& piece, const PassOn& passOn);

    const std::size_t limit_;
    MakeSpill makeSpill_;
    std::unique_ptr<OutputSpill> spill_;
    bool spillRefused_ = false;  // asked, and none could be made
    bool spillFailed_ = false;   // a write failed: nothing more goes there
    std::size_t inMemory_ = 0;
    std::uint64_t spillEnd_ = 0;      // where the next spilled piece goes
    std::size_t piecesSpilled_ = 0;   // still to be read back
};

}  // namespace orvane
