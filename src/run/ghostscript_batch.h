#pragma once
// The files of a drop that go to Ghostscript, handed to the platform as one batch,
// several of them converted at once. A file's previous PDF is kept aside just before
// its Ghostscript starts and is put back, or let go, as soon as that Ghostscript has
// ended: only the conversions running at a moment have a PDF aside. Nobody is told
// anything here; the run tells each file's outcome afterwards, in the order of the files.

#include <map>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "run/conversion.h"
#include "run/ghostscript_command.h"
#include "run/previous_pdf.h"
#include "windows/frmProgress.h"

namespace orvane {

// The call that makes a merge's PDF of the files it joins, each EPS figure among them
// read for its box.
ProgramCall mergeCallOf(FileSystem& files, const GhostscriptProgram& ghostscript, const PdfKindFiles& kind,
                        const Conversion& merge);

class GhostscriptBatch final : public ProgramBatch {
public:
    // `drop`: its files not refused are converted, each into the PDF `kind` names, and
    // get their outcome. No file starts once `process` has had a stop signal.
    GhostscriptBatch(const ProcessContext& process, FileSystem& files, Diagnostics& diagnostics, Drop& drop,
                     GhostscriptProgram ghostscript, PdfKindFiles kind, frmProgress& progress);
    GhostscriptBatch(const GhostscriptBatch&) = delete;
    GhostscriptBatch& operator=(const GhostscriptBatch&) = delete;

    // How many files the batch converts.
    static int sizeOf(const Drop& drop);

    std::optional<ProgramCall> next() override;
    void ended(const ProgramCall& call, const Outcome<ProgramExit>& exit) override;
    // Another conversion makes the next file's PDF: its name, under a line that says so.
    std::optional<std::string> waitingFor() const override { return waitingFor_; }
    void giveUpWaiting() override;
    void waitStopped(int signal) override;

private:
    // A file that started: its PDF locked against other conversions, and the PDF that
    // was there kept aside, until its Ghostscript has ended.
    struct Started {
        std::unique_ptr<FileSystem::PdfLock> lock;  // none where no lock could be had
        std::unique_ptr<PreviousPdf> previous;
    };

    ProgramCall callFor(const Conversion& conversion, int index) const;
    // The PDF's lock: held (none where the system gives no lock), or nothing while
    // another conversion holds it.
    std::optional<std::unique_ptr<FileSystem::PdfLock>> lockOf(const std::string& pdf);
    // The file whose PDF the batch waited for, now settled without a start; nothing
    // when the batch did not wait.
    Conversion* endWait();
    // Ghostscript reported success: whether the PDF has its end, as a PDF must.
    bool pdfComplete(const std::string& pdf);
    void settled();

    const ProcessContext& process_;
    FileSystem& files_;
    Diagnostics& diagnostics_;
    Drop& drop_;
    GhostscriptProgram ghostscript_;
    PdfKindFiles kind_;
    frmProgress& progress_;
    std::size_t nextFile_ = 0;
    bool startFailed_ = false;
    std::map<int, Started> started_;  // by the file's index, while its Ghostscript runs
    std::optional<std::string> waitingFor_;
    int finished_ = 0;
    int total_ = 0;
};

}  // namespace orvane
