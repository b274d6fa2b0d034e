/*
 * Reads Setting.ini's text, trying again while the platform reports it unreadable, and turns such
 * a text into RunSettings. readSettingsText times its tries from the first one on the profile
 * clock; runSettingsFrom reads each key on its own, so a key missing from the text leaves its
 * field empty.
 */
#include "settings/settings_file.h"

#include "platform/profile_text.h"

namespace orvane {

SettingsText readSettingsText(Profiles& profiles, const std::string& file) {
    const auto start = profiles.profileClock();
    for (;;) {
        Profiles::ProfileFile read = profiles.readProfileFile(file);
        if (read.state != Profiles::ProfileFile::State::Unreadable) return {true, std::move(read.text), {}};
        if (profiles.profileClock() - start >= kSettingsPatience)
            return {false, {}, std::string(kSettingsUnreadable) + "\n" + file + "\n" + read.reason};
        profiles.pauseBeforeRereading(kSettingsRetryPause);
    }
}

RunSettings runSettingsFrom(std::string_view text) {
    RunSettings settings;
    settings.OutPath = profile::readValue(text, kSectionPdfOut, kKeyPath);
    // An absent or empty Path becomes Default, so the settings window then selects its default
    // option.
    if (settings.OutPath.empty()) settings.OutPath = kModeDefault;
    settings.CmdCopy = profile::readValue(text, kSectionCommand, kKeyCopy);
    settings.CmdOpen = profile::readValue(text, kSectionCommand, kKeyOpen);
    settings.CmdPDFOpen = profile::readValue(text, kSectionCommand, kKeyPdfOpen);
    settings.CmdPSKill = profile::readValue(text, kSectionCommand, kKeyPsKill);
    settings.Kind = pdfKindFromIni(profile::readValue(text, kSectionPdfOut, kKeyKind));
    return settings;
}

}  // namespace orvane
