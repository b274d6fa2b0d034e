// The Linux program: the conversion run (or the settings window) over the Linux platform.

#include <cstdio>

#include "platform/linux/command_line.h"
#include "platform/linux/linux_platform.h"
#include "run/modOrvane.h"

int main(int argc, char** argv) {
    orvane::LinuxPlatform platform(argc, argv);
    if (const auto answer =
            orvane::informationOptionAnswer(std::vector<std::string>(argv + 1, argv + argc), platform)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    orvane::RunProgram(platform);
}
