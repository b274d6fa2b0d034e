#pragma once
// The completion actions the user chose once for all the files, in their fixed
// order: open the PDFs, put the Ghostscript commands on the clipboard, move the
// PostScript files to the recycle bin, open the output folders.

#include <string>

#include "platform/platform.h"
#include "run/conversion.h"
#include "run/failure_routes.h"
#include "settings/run_settings.h"
#include "windows/forms.h"

namespace orvane {

class CompletionSteps {
public:
    CompletionSteps(Desktop& desktop, FileSystem& files, Diagnostics& diagnostics, Forms& forms, FailureRoutes& routes, const Drop& drop);

    // The steps the settings switch on; Ended when a failure's route ended the run.
    Next run(const RunSettings& settings);

private:
    Next stopped() const;
    Next openPdfs();
    Next copyCommands();
    Next recycleInputs();
    // Moves `input` to the recycle bin; a failure names `file` (nothing: the file alone).
    Next recycle(const std::string& input, const std::string& file);
    // Whether the path is a symbolic link, asked only among `inputs` files.
    bool isLink(const std::string& path, std::size_t inputs);
    Next openFolders();
    // Hands the target to the shell, with the hidden settings window as owner.
    Status shellOpen(const std::string& target);

    Desktop& desktop_;
    FileSystem& files_;
    Diagnostics& diagnostics_;
    Forms& forms_;
    FailureRoutes& routes_;
    const Drop& drop_;
};

}  // namespace orvane
