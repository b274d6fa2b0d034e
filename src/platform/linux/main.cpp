// The Linux program: the conversion run (or the settings window) over the Linux platform.

#include "platform/linux/linux_platform.h"
#include "run/modOrvane.h"

int main(int argc, char** argv) {
    orvane::LinuxPlatform platform(argc, argv);
    orvane::RunProgram(platform);
}
