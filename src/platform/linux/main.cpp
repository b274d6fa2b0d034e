// The Linux program: the conversion run (or the settings window) over the Linux platform.

// stdio, not iostreams: their static initialisation builds the whole classic locale
// at every start, a good part of what the program costs beyond starting Ghostscript.
#include <cstdio>

#include "platform/linux/command_line.h"
#include "platform/linux/linux_platform.h"
#include "run/modOrvane.h"

int main(int argc, char** argv) {
    orvane::LinuxPlatform platform(argc, argv);
    if (const auto status = orvane::answerInformationOption(std::vector<std::string>(argv + 1, argv + argc),
                                                            platform, stdout))
        return *status;
    orvane::RunProgram(platform);
}
