#include "run/ghostscript_batch.h"

#include <algorithm>

#include "run/eps_figure.h"
#include "run/ghostscript_command.h"
#include "run/left_copies.h"
#include "run/merge_command.h"
#include "run/run_messages.h"

namespace orvane {

namespace {

// A start that failed for another reason than a missing program: Ghostscript was there
// and could not be started, which its route's text alone would not say.
Failure startFailureOf(const Failure& failure) {
    if (failure.kind != FailureKind::Other) return failure;
    return Failure{failure.reason, FailureKind::GhostscriptFailed, failure.subject};
}

}  // namespace

ProgramCall mergeCallOf(FileSystem& files, const GhostscriptProgram& ghostscript, const PdfKindFiles& kind,
                        const Conversion& merge) {
    std::vector<MergeInput> inputs;
    for (const MergedFile& file : merge.merged) inputs.push_back({file.input, epsFigureOf(files, file.input)});
    ProgramCall call = composeMergeCall(files.pathStyle(), ghostscript, merge.pdf(), inputs, kind);
    // What it makes is the one thing to name while it runs.
    call.subject = merge.pdf();
    call.files = static_cast<int>(inputs.size());
    return call;
}

GhostscriptBatch::GhostscriptBatch(const ProcessContext& process, FileSystem& files, Diagnostics& diagnostics,
                                   Drop& drop, GhostscriptProgram ghostscript, PdfKindFiles kind,
                                   frmProgress& progress)
    : process_(process), files_(files), diagnostics_(diagnostics), drop_(drop), ghostscript_(std::move(ghostscript)),
      kind_(std::move(kind)), progress_(progress),
      total_(sizeOf(drop)) {
    progress_.ShowFinished(0, total_);
}

int GhostscriptBatch::sizeOf(const Drop& drop) {
    return static_cast<int>(
        std::count_if(drop.files.begin(), drop.files.end(), [](const Conversion& c) { return !c.refused; }));
}

std::optional<ProgramCall> GhostscriptBatch::next() {
    waitingFor_.reset();
    // Ghostscript that cannot be started ends the run there: the files after it wait
    // for another run, as they would have one after another.
    if (startFailed_) return std::nullopt;
    while (nextFile_ < drop_.files.size()) {
        // A stop signal that came between two files (while the previous PDF was put
        // back or the last one's output passed on) starts none: the files not started
        // are left as they were. One that comes after the check below finds the
        // program started, which the stop then ends, its previous PDF put back.
        if (process_.stopSignal() != 0) return std::nullopt;
        Conversion& conversion = drop_.files[nextFile_];
        if (conversion.refused) {
            ++nextFile_;
            continue;
        }
        std::optional<std::unique_ptr<FileSystem::PdfLock>> lock = lockOf(conversion.pdf());
        if (!lock) {
            // Another conversion makes this PDF now: this file waits its turn, and the
            // files after it theirs, as they would have one after another.
            waitingFor_ = std::string(message::kWaitingForSamePdf) + "\n" + conversion.pdf();
            return std::nullopt;
        }
        const int index = static_cast<int>(++nextFile_);
        // Under the lock, what a run killed outright left of this PDF is its own to mend.
        recoverLeftCopies(files_, diagnostics_, conversion.pdf());
        auto previous = std::make_unique<PreviousPdf>(files_, diagnostics_, conversion.pdf());
        if (!previous->keep()) {
            conversion.pdfNotKept = true;
            settled();
            continue;
        }
        if (process_.stopSignal() != 0) {
            previous->restore();  // the signal came while it was put aside
            return std::nullopt;
        }
        started_.emplace(index, Started{std::move(*lock), std::move(previous)});
        return callFor(conversion, index);
    }
    return std::nullopt;
}

void GhostscriptBatch::waitStopped(int signal) {
    // Told as a conversion stopped: "中止" says so, a signal ends the run silently.
    if (Conversion* conversion = endWait())
        conversion->ghostscript = GhostscriptOutcome{{}, ProgramExit{ProgramExit::Kind::Cancelled, 0, signal}, false};
}

Conversion* GhostscriptBatch::endWait() {
    if (!waitingFor_ || nextFile_ >= drop_.files.size()) return nullptr;
    waitingFor_.reset();
    settled();
    return &drop_.files[nextFile_++];
}

std::optional<std::unique_ptr<FileSystem::PdfLock>> GhostscriptBatch::lockOf(const std::string& pdf) {
    Outcome<std::unique_ptr<FileSystem::PdfLock>> lock = files_.lockPdf(pdf);
    if (!lock) {
        // Where no lock can be had the conversion goes on without, as alone.
        diagnostics_.reportFailure(lock.failure().reason);
        return std::unique_ptr<FileSystem::PdfLock>{};
    }
    if (!*lock) return std::nullopt;
    return std::move(lock).value();
}

void GhostscriptBatch::giveUpWaiting() {
    // As a start that failed: the file is told so, nothing of it was touched, and the
    // files after it wait for another run.
    Conversion* conversion = endWait();
    if (!conversion) return;
    conversion->startFailure = Failure{"the wait for another conversion of " + conversion->pdf() + " was given up"};
    startFailed_ = true;
}

ProgramCall GhostscriptBatch::callFor(const Conversion& conversion, int index) const {
    ProgramCall call = conversion.isMerge() ? mergeCallOf(files_, ghostscript_, kind_, conversion)
                                            : composeGhostscriptCall(files_.pathStyle(), ghostscript_, conversion.pdf(),
                                                                     conversion.input,
                                                                     epsFigureOf(files_, conversion.input), kind_);
    if (!conversion.isMerge()) call.subject = conversion.input;
    call.index = index;
    return call;
}

void GhostscriptBatch::ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) {
    Conversion& conversion = drop_.files.at(static_cast<std::size_t>(call.index) - 1);
    if (exit) {
        // Ghostscript reports success even when the disk filled up under it.
        conversion.ghostscript =
            GhostscriptOutcome{lineToPaste(files_.pathStyle(), ghostscript_, call.commandLine), *exit,
                               exit->succeeded() && pdfComplete(conversion.pdf())};
    } else {
        conversion.startFailure = startFailureOf(exit.failure());
        startFailed_ = true;
    }
    // Settled before anybody is told anything: the user may look at the PDF then;
    // then, and only then, another conversion may make it.
    if (const auto started = started_.find(call.index); started != started_.end()) {
        if (conversion.converted())
            started->second.previous->discard();
        else
            started->second.previous->restore();
        started_.erase(started);
    }
    settled();
}

bool GhostscriptBatch::pdfComplete(const std::string& pdf) {
    const Outcome<bool> whole = pdfIsWhole(files_, pdf);
    if (!whole) diagnostics_.reportFailure(whole.failure().reason);
    return whole && *whole;
}

void GhostscriptBatch::settled() { progress_.ShowFinished(++finished_, total_); }

}  // namespace orvane
