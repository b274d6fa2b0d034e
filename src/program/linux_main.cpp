// The Linux program: the conversion run (or the settings window) over the Linux platform.
// The entry points are the composition root, in a folder of their own: only here may a
// file know both the run and a backend, so that no backend includes the core and the
// core includes no backend (tests/folder_layering.cmake).

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/command_line.h"
#include "platform/linux/linux_platform.h"
#include "run/modOrvane.h"

int main(int argc, char** argv) {
    orvane::LinuxPlatform platform(argc, argv);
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
