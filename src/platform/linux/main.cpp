// The Linux program: the conversion run (or the settings window) over the Linux platform.

#include <iostream>

#include "platform/linux/command_line.h"
#include "platform/linux/linux_platform.h"
#include "run/modOrvane.h"

int main(int argc, char** argv) {
    orvane::LinuxPlatform platform(argc, argv);
    if (const auto status = orvane::answerInformationOption(std::vector<std::string>(argv + 1, argv + argc),
                                                            platform, std::cout))
        return *status;
    orvane::RunProgram(platform);
}
