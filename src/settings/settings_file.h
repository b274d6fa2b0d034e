#pragma once
// Setting.ini read whole, once, for a run or for the settings window: its text, or,
// when the file is there but cannot be read (a sync or backup tool, an editor holding
// it open; no read permission), the message that says so. Such a file is waited for
// a little first, since a sync tool holds a file only for a moment.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/run_settings.h"

namespace orvane {

// Followed by a line break, the file's path, a line break and the system's reason.
inline constexpr const char* kSettingsUnreadable = "設定ファイルを読めませんでした。";

// How long an unreadable settings file is waited for, and how often it is tried again.
inline constexpr std::chrono::milliseconds kSettingsPatience{2000};
inline constexpr std::chrono::milliseconds kSettingsRetryPause{100};

struct SettingsText {
    bool readable = true;  // read, or missing (then every key reads as "")
    std::string text;      // the file's text in UTF-8 when read
    std::string message;   // when not readable: what the user is told
};

// Reads the file; while it cannot be read, tries again every kSettingsRetryPause until
// kSettingsPatience has passed on the platform's clock.
SettingsText readSettingsText(Profiles& profiles, const std::string& file);

// The run settings a settings text holds ("" and a missing file: every key missing).
RunSettings runSettingsFrom(std::string_view text);

}  // namespace orvane
