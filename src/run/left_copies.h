#pragma once
// What a run killed outright left of a PDF, settled by the next run of that file.
//
// A run killed while Ghostscript wrote (kill -9, the OOM killer, a logout that does not
// wait, Task Manager's "end task") could neither put the previous PDF back nor discard
// its copy: the copy stays under its hidden name (previous_pdf.h), and the PDF's path
// holds half a PDF or nothing. The next run of the same file, before it keeps anything
// aside itself, puts the latest whole copy back, so that a failure of its own cannot
// bury the previous PDF under a second hidden name.

#include <string>

#include "platform/platform.h"

namespace orvane {

// Whether the file ends as a whole PDF does: its end-of-file marker in its last
// kilobyte. Failure: it cannot be read.
Outcome<bool> pdfIsWhole(FileSystem& files, const std::string& pdf);

// When nothing stands at `pdf`, or a file that can be read and is no whole PDF, the
// latest kept copy of it that is whole comes back to it: first among those beside it
// (renamed back; bytes copied back through a link or a name with other names), else
// among those in the user's temporary folder whose record names this very path
// (copied back, then the copy and its record go). Anything else stays as it is: a
// whole PDF, one that cannot be read, the other copies, and copies that are no whole
// PDF themselves. What cannot be done is reported, and the run goes on.
void recoverLeftCopies(FileSystem& files, Diagnostics& diagnostics, const std::string& pdf);

}  // namespace orvane
