#pragma once
// Setting.ini as the platform keeps it: where it is, how it is read whole and key by
// key, and how a key is written back. A part of the seam (platform.h).

#include <chrono>
#include <string>

#include "platform/outcome.h"

namespace orvane {

// Setting.ini: where it is, and its keys (a profile, or INI, file); a missing file,
// section or key reads as "".
class Profiles {
public:
    // Full path of Setting.ini, the one file the conversion reads and the settings
    // window writes. The file need not exist yet; its folder neither (writeProfileString
    // then makes it). Linux: beside the executable only when it exists there (a portable
    // folder), else in the user's configuration folder, since an installed program's
    // folder is not the user's to write. Windows: beside the executable, or
    // %APPDATA%\Orvane\Setting.ini when none is there and the user cannot write the
    // executable's folder (Program Files).
    virtual std::string settingsFilePath() const = 0;
    // The folder the settings window's fixed-folder box offers before one is stored:
    // one that exists for every user. The drive root "C:\" unless a platform names a
    // better one (Linux: the user's home folder, since "C:\" names nothing there).
    virtual std::string defaultFixedFolder() const { return "C:\\"; }

    // A settings file read whole, once: missing (read as all keys missing), read (its
    // text in UTF-8, whatever the file's encoding: see profile::encodingOf), or there
    // but unreadable (held open without sharing by another program on Windows, without
    // read permission on Linux), with the system's words for why.
    struct ProfileFile {
        enum class State { Missing, Read, Unreadable };
        State state = State::Missing;
        std::string text;    // Read: the keys as profile::readValue finds them
        std::string reason;  // Unreadable: the system's reason text
    };
    virtual ProfileFile readProfileFile(const std::string& file) = 0;

    // One key of the file; "" also when the file cannot be read.
    virtual std::string readProfileString(const std::string& file, const std::string& section,
                                          const std::string& key) = 0;
    // Returns a failure when the value could not be stored (the caller may ignore it),
    // and without writing anything when the file cannot hold the value exactly. The
    // file keeps its encoding; a new one is made as profileCanHold says. A write puts
    // a new file in place of the old one, never leaving half of it.
    virtual Status writeProfileString(const std::string& file, const std::string& section,
                                      const std::string& key, const std::string& value) = 0;
    // Whether the profile file holds the value exactly, so that it reads back unchanged.
    // Windows keeps a new file, and one it found in it, in the system's ANSI code page,
    // which lacks most of Unicode, and a UTF-8 or UTF-16 file in its own encoding;
    // Linux keeps them in UTF-8 and holds any text.
    virtual bool profileCanHold(const std::string& file, const std::string& value) = 0;

    // The clock a wait for the settings file measures against, and the wait itself
    // (the fake's clock is virtual and a pause moves it on).
    virtual std::chrono::steady_clock::time_point profileClock() const { return std::chrono::steady_clock::now(); }
    virtual void pauseBeforeRereading(std::chrono::milliseconds pause) = 0;

protected:
    ~Profiles() = default;
};

}  // namespace orvane
