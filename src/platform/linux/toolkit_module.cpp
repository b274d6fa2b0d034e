#include "platform/linux/toolkit_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/linux/gui_toolkit.h"

namespace orvane {

namespace {

// The toolkit module lives beside the program in a portable folder, so that folder is
// complete in itself wherever it is copied; an installation under a prefix keeps it
// in <prefix>/lib/orvane/modules/ beside <prefix>/bin/, in the private library folder
// Linux distributions give a program (a folder below it: packaging tools take a file
// directly in lib/<name>/ for a shared library the system's loader must be told
// about, which a module the program loads by its path is not). Both are found from the program's own place, so an
// installation can be moved. Failing those, it is looked for where the dynamic loader
// looks for libraries: a program that links the module (the platform's tests) finds
// it through its run path. Never closed: Qt, once started, stays until the process ends.
std::array<std::string, 3> modulePlaces(const std::string& programFolder) {
    return {programFolder + "/" ORVANE_QT_MODULE_NAME, programFolder + "/../lib/orvane/modules/" ORVANE_QT_MODULE_NAME,
            ORVANE_QT_MODULE_NAME};
}

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<GuiToolkit> loadToolkit(const std::string& programFolder) {
    const std::array<std::string, 3> places = modulePlaces(programFolder);
    void* module = nullptr;
    std::string whyNot;
    for (const std::string& place : places) {
        module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr) {
            whyNot = place + ": not a module of this build";  // told only when it serves nothing
            break;
        }
        // The reason worth telling is the first one: beside the program, or else the
        // installed module that is there and did not load.
        const char* reason = ::dlerror();
        if (whyNot.empty() || (&place == &places[1] && ::access(place.c_str(), F_OK) == 0)) whyNot = reason;
    }
    void* factory = module != nullptr ? ::dlsym(module, kCreateGuiToolkitName) : nullptr;
    std::unique_ptr<GuiToolkit> toolkit(
        factory != nullptr ? reinterpret_cast<CreateGuiToolkit>(factory)(kGuiToolkitInterface) : nullptr);
    if (!toolkit) {
        // Without it the run has no windows: say why, once.
        std::fflush(stdout);
        std::fprintf(stderr, "orvane: %s\n", whyNot.c_str());
    }
    return toolkit;
}

std::shared_ptr<const std::atomic<bool>> preloadToolkitLibraries(const std::string& programFolder) {
    auto loaded = std::make_shared<std::atomic<bool>>(false);
    // Loading and relocating Qt and what it depends on is most of what the toolkit
    // costs at start; done beside the main thread, the run goes on watching
    // Ghostscript meanwhile. Nothing of Qt runs there (no object is made, no function
    // called): the module is only mapped, and the main thread's load later finds it.
    // Detached: a run that ends first does not wait for it.
    const std::array<const char*, 2> plugins{
        named("DISPLAY") ? ORVANE_QT_PLATFORM_PLUGINS "/libqxcb.so" : nullptr,
        named("WAYLAND_DISPLAY") ? ORVANE_QT_PLATFORM_PLUGINS "/libqwayland-generic.so" : nullptr};
    std::thread([places = modulePlaces(programFolder), plugins, loaded] {
        for (const std::string& place : places)
            if (::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) break;
        // And the platform plugin Qt will load for the display, with its own libraries
        // (where Qt was installed when the program was built; a guess that costs
        // nothing when wrong: Qt finds its plugin itself).
        for (const char* plugin : plugins)
            if (plugin != nullptr) ::dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
        *loaded = true;
    }).detach();
    return loaded;
}

bool displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

namespace {

// Whether the Qt platform of an entry of QT_QPA_PLATFORM ("xcb", "wayland-egl:option",
// ...) could start as far as the environment tells. Platforms without a display
// server (offscreen, vnc and the like) always could.
bool platformPossible(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "xcb") return named("DISPLAY");
    if (name.starts_with("wayland")) return named("WAYLAND_DISPLAY");
    return !name.empty();
}

}  // namespace

bool toolkitPlatformPossible() {
    // The platforms the module tries, as it lists them.
    const char* listed = std::getenv("QT_QPA_PLATFORM");
    std::string_view rest = listed != nullptr && *listed != '\0' ? listed : "xcb;wayland";
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        if (platformPossible(rest.substr(0, end))) return true;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

bool toolkitModuleBeside(const std::string& programFolder) {
    const std::array<std::string, 3> places = modulePlaces(programFolder);
    return ::access(places[0].c_str(), F_OK) == 0 || ::access(places[1].c_str(), F_OK) == 0;
}

}  // namespace orvane
