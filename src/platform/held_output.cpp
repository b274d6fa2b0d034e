#include "platform/held_output.h"

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// A piece in memory grows by the next of its stream until it is this large: a program
// writing a line at a time costs a few pieces, not one for each line.
constexpr std::size_t kJoinedPiece = std::size_t{64} << 10;
// What is read back from the spill at once, so that passing on a large piece costs no
// more memory than this.
constexpr std::size_t kReadBackAtOnce = std::size_t{1} << 20;

}  // namespace

OutputStore::OutputStore(std::size_t inMemory, MakeSpill makeSpill)
    : limit_(inMemory), makeSpill_(std::move(makeSpill)) {}

OutputStore::~OutputStore() = default;

void OutputStore::hold(HeldOutput& held, int stream, std::string_view bytes) {
    if (bytes.empty()) return;
    held.bytes_ += bytes.size();
    if (inMemory_ + bytes.size() >= limit_ && spillable() && spill(held, stream, bytes)) return;
    keepInMemory(held, stream, bytes);
}

// The spill is asked for the first time memory does not suffice; once refused, or once
// it failed, memory takes the rest (the scheduler then reads no further than a share).
bool OutputStore::spillable() {
    if (spill_ || spillRefused_) return spilling();
    spill_ = makeSpill_ ? makeSpill_() : nullptr;
    spillRefused_ = spill_ == nullptr;
    return spilling();
}

void OutputStore::keepInMemory(HeldOutput& held, int stream, std::string_view bytes) {
    inMemory_ += bytes.size();
    auto& pieces = held.pieces_;
    const bool joins = !pieces.empty() && !pieces.back().spilled && pieces.back().stream == stream &&
                       pieces.back().bytes.size() < kJoinedPiece;
    if (joins) pieces.back().bytes += bytes;
    else pieces.push_back({stream, std::string(bytes)});
}

bool OutputStore::spill(HeldOutput& held, int stream, std::string_view bytes) {
    if (!spill_->write(spillEnd_, bytes)) {
        spillFailed_ = true;
        return false;
    }
    auto& pieces = held.pieces_;
    const bool follows = !pieces.empty() && pieces.back().spilled && pieces.back().stream == stream &&
                         pieces.back().at + pieces.back().size == spillEnd_;
    if (follows) {
        pieces.back().size += bytes.size();
    } else {
        pieces.push_back({stream, {}, spillEnd_, bytes.size(), true});
        ++piecesSpilled_;
    }
    spillEnd_ += bytes.size();
    return true;
}

void OutputStore::release(HeldOutput& held, const PassOn& passOn) {
    for (const HeldOutput::Piece& piece : held.pieces_) {
        if (!piece.spilled) {
            passOn(piece.stream, piece.bytes);
            inMemory_ -= piece.bytes.size();
            continue;
        }
        readBack(piece, passOn);
        --piecesSpilled_;
    }
    held.pieces_.clear();
    held.bytes_ = 0;
    // Everything spilled has been passed on: the spill starts over, its space given back.
    if (spill_ && piecesSpilled_ == 0 && spillEnd_ > 0) {
        spill_->clear();
        spillEnd_ = 0;
    }
}

// A piece that cannot be read back is lost; the rest still comes in its order.
void OutputStore::readBack(const HeldOutput::Piece& piece, const PassOn& passOn) {
    std::string bytes;
    for (std::size_t done = 0; done < piece.size;) {
        const std::size_t size = std::min(kReadBackAtOnce, piece.size - done);
        if (!spill_->read(piece.at + done, size, bytes)) return;
        passOn(piece.stream, bytes);
        done += size;
    }
}

}  // namespace orvane
