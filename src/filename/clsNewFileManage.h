#pragma once
// A file path kept split into folder, base name and extension, which also reads and
// writes single keys of the INI file its full path names.
//
// Properties are pairs of a write and a read of the same name: a write may normalise
// or split, a read may assemble. The folder separator is the platform's ("\" on
// Windows, "/" on Linux); everything below says "separator" for it.

#include <string>

#include "platform/platform.h"

namespace orvane {

class clsNewFileManage {
public:
    // Class_Initialize: the executable's folder, "Data" and ".ini"; section
    // "Application", key "Name", data the executable's name without its extension.
    explicit clsNewFileManage(Platform& platform);

    // Removes enclosing quotes, stores the full path and splits it.
    void FileName(const std::string& NewFileName);
    // Path & Name & Extension, assembled afresh.
    std::string FileName() const;

    // The text of the latest FileName write after quote removal: the file the INI
    // operations act on, and the file a conversion reads.
    const std::string& FullPath() const { return fullPath_; }

    void Path(const std::string& NewPath);  // appends the separator when missing
    const std::string& Path() const { return path_; }

    void Name(const std::string& NewName);  // splits at the first dot into Name and Extension
    const std::string& Name() const { return name_; }

    void Extension(const std::string& NewExtension) { extension_ = NewExtension; }
    const std::string& Extension() const { return extension_; }

    // Writes one key of the full path's file; false when it could not be stored.
    bool WriteINI(const std::string& WriteSection, const std::string& WriteEntry, const std::string& WriteData);
    // Reads one key of the full path's file, whole; "" when the file, section or key is missing.
    std::string ReadINI(const std::string& ReadSection, const std::string& ReadEntry);

    void iniSection(const std::string& Section) { section_ = Section; }
    const std::string& iniSection() const { return section_; }
    void iniEntry(const std::string& Entry) { entry_ = Entry; }
    const std::string& iniEntry() const { return entry_; }
    // Stores the value, then writes it under iniSection / iniEntry.
    void iniData(const std::string& Data);
    // Reads the file under iniSection / iniEntry, stores and returns the value.
    std::string iniData();

private:
    void SplitFileName(const std::string& text);

    Platform& platform_;
    char separator_;
    std::string fullPath_;
    std::string path_;
    std::string name_;
    std::string extension_;
    std::string section_;
    std::string entry_;
    std::string data_;
};

}  // namespace orvane
