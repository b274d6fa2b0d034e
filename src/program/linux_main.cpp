// The Linux program: the conversion run (or the settings window) over the Linux platform.
// The entry points are the composition root, in a folder of their own: only here may a
// file know both the run and a backend, so that no backend includes the core and the
// core includes no backend (tests/folder_layering.cmake).

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <string_view>

#include "platform/linux/command_line.h"
#include "platform/linux/display_process.h"
#include "platform/linux/linux_platform.h"
#include "run/modOrvane.h"
#include "windows/frmProgress_layout.h"

namespace {

// The windows a display process of the program may be asked to show.
const orvane::WindowLayout* layoutNamed(std::string_view name) {
    return name == orvane::kfrmProgressLayout.name ? &orvane::kfrmProgressLayout : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::LinuxPlatform platform(argc, argv);
    // Started again by itself to show the progress window while Ghostscript runs.
    if (argc == 2 && argv[1] == orvane::kDisplayProcessArgument)
        return orvane::serveAsDisplayProcess(platform, layoutNamed);
    platform.showProgressApart();
    if (const auto answer =
            orvane::informationOptionAnswer(std::vector<std::string>(argv + 1, argv + argc), platform)) {
        // Written through before the status is given: a full disk or a closed pipe
        // is a failure, as for any command-line tool.
        if (std::fputs(answer->c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
        std::fprintf(stderr, "orvane: cannot write the answer: %s\n", std::strerror(errno));
        return 1;
    }
    orvane::RunProgram(platform);
}
