#pragma once
// The real Windows program's platform: every operation of the seam over Win32.
// Texts cross as UTF-16 through the W functions; Setting.ini keeps the encoding it
// was found in (UTF-8, UTF-16 or the system's ANSI code page), and a new one is made
// in the ANSI code page, as the profile functions make it.

#include "platform/platform.h"

namespace orvane::win32 {

class Win32Platform : public Platform {
public:
    Win32Platform();
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    PathStyle pathStyle() const override { return PathStyle::Windows; }

    std::string executablePath() const override;
    std::string argumentText() const override;
    std::vector<std::string> argumentList() const override;
    std::string settingsFilePath() const override;
    std::string absolutePath(const std::string& path) const override;

    // Setting.ini (win32_profile.cpp).
    ProfileFile readProfileFile(const std::string& file) override;
    std::string readProfileString(const std::string& file, const std::string& section,
                                  const std::string& key) override;
    Status writeProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& value) override;
    bool profileCanHold(const std::string& file, const std::string& value) override;
    void pauseBeforeRereading(std::chrono::milliseconds pause) override;

    PathKind pathKind(const std::string& path) override;
    bool canWriteFile(const std::string& path) override;
    Status moveFile(const std::string& from, const std::string& to) override;
    Status deleteFile(const std::string& path) override;
    Status copyFile(const std::string& from, const std::string& to) override;
    Status writeNewFile(const std::string& path, const std::string& bytes) override;
    Status setPermissions(const std::string& path, unsigned permissions) override;
    Status setHidden(const std::string& path, bool hidden) override;
    Status setAttributes(const std::string& path, unsigned attributes) override;
    std::optional<std::string> finalPath(const std::string& path) override;
    Outcome<std::string> temporaryFolder() override;
    std::optional<std::string> existingTemporaryFolder() override;
    std::optional<FileFacts> fileFacts(const std::string& path) override;
    std::string pathKey(const std::string& path) const override;
    Outcome<std::unique_ptr<PdfLock>> lockPdf(const std::string& pdf) override;
    Outcome<FileEnds> readFileEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes) override;
    Outcome<std::string> readFilePart(const std::string& path, std::uint64_t offset, std::size_t bytes) override;

    Outcome<GhostscriptProgram> findGhostscript() override;
    // Beside orvane.exe: the installer, the zip and the build tree put them there.
    std::vector<std::string> programFileFolders() const override;
    std::string srgbProfilePath() const override;

    unsigned processorCount() const override;
    // Ghostscript shows its progress in a console window of its own, which the person
    // can close: the progress sink is never told anything.
    void runPrograms(ProgramBatch& batch, unsigned atOnce, ProgressSink& progress) override;

    Status shellOpen(WindowHandle owner, const std::string& target) override;
    Outcome<int> moveToRecycleBin(WindowHandle owner, const std::string& path) override;

    Status clearClipboard() override;
    Status setClipboardText(const std::string& text) override;

    Status messageBox(const std::string& caption, const std::string& text, WindowHandle owner = 0) override;
    void reportFailure(const std::string& reason) override;

    // The shell's folder dialog (win32_folder_dialog.cpp).
    Outcome<std::optional<std::string>> chooseFolder(WindowHandle owner, const std::string& title,
                                                     const std::string& startFolder) override;

    Outcome<std::unique_ptr<NativeWindow>> createWindow(const WindowLayout& layout,
                                                        WindowEventSink& events) override;
    int runEventLoop() override;

    [[noreturn]] void endProcess(int status) override;

private:
    bool comReady_ = false;
    mutable std::wstring settingsFile_;          // chosen at the first ask, then kept
    mutable std::wstring settingsFolderToMake_;  // the per-user folder, when Setting.ini lives there
    void ensureCom();
};

// The command line after the program's own name (quoted or not) and the blanks that
// follow it, as one text. Exposed for its tests.
std::wstring argumentTextOf(std::wstring_view commandLine);

}  // namespace orvane::win32
