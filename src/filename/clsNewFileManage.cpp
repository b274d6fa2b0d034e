/*
 * Keeps a file path as folder, base name and extension, and reads or writes one INI key through
 * the platform in the file that fullPath_ names. The constructor seeds defaults from the
 * executable's location. A FileName write strips quotes, stores fullPath_ and splits it, while the
 * FileName read reassembles path_, name_ and extension_. The INI calls use fullPath_ alone, so a
 * later Path, Name or Extension write changes the assembled name but not the file they touch.
 */
#include "filename/clsNewFileManage.h"

namespace orvane {

namespace {

// Continuation bytes have the pattern 10xxxxxx; skipping them keeps each cut on a character
// boundary.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Drops the first and the last character of a UTF-8 text. A text of fewer than two
// characters (a lone quote, say) becomes empty.
std::string withoutFirstAndLastCharacter(const std::string& text) {
    // For "a b" in quotes (five bytes) begin ends at 1 and end at 4, giving a b; a lone quote
    // gives begin 1 and end 0, and so empty text.
    std::size_t begin = 1;
    while (begin < text.size() && isContinuationByte(text[begin])) ++begin;
    std::size_t end = text.size();
    if (end > 0) --end;
    while (end > 0 && isContinuationByte(text[end])) --end;
    if (begin >= end) return {};
    return text.substr(begin, end - begin);
}

}  // namespace

clsNewFileManage::clsNewFileManage(Platform& platform)
    : platform_(platform), separator_(separatorOf(platform.pathStyle())) {
    const std::string executable = platform_.executablePath();
    const std::size_t lastSeparator = executable.rfind(separator_);
    const std::string folder = lastSeparator == std::string::npos ? std::string() : executable.substr(0, lastSeparator);
    std::string executableName = executable.substr(lastSeparator == std::string::npos ? 0 : lastSeparator + 1);
    // rfind runs on the name alone, so C:\Apps\tool.v2.exe yields tool.v2; a name without a dot is
    // kept whole.
    executableName = executableName.substr(0, executableName.rfind('.'));

    Path(folder);
    name_ = "Data";
    extension_ = ".ini";
    fullPath_ = path_ + name_ + extension_;
    section_ = "Application";
    entry_ = "Name";
    data_ = executableName;
}

void clsNewFileManage::FileName(const std::string& NewFileName) {
    // A quote anywhere means the text arrived in quotes: the enclosing pair goes,
    // whatever the two outer characters are.
    fullPath_ = NewFileName.find('"') == std::string::npos ? NewFileName : withoutFirstAndLastCharacter(NewFileName);
    SplitFileName(fullPath_);
}

std::string clsNewFileManage::FileName() const { return path_ + name_ + extension_; }

void clsNewFileManage::SplitFileName(const std::string& text) {
    const std::size_t lastSeparator = text.rfind(separator_);
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    Path(text.substr(0, nameStart));
    Name(text.substr(nameStart));
}

void clsNewFileManage::Path(const std::string& NewPath) {
    path_ = NewPath;
    if (path_.empty() || path_.back() != separator_) path_ += separator_;
}

void clsNewFileManage::Name(const std::string& NewName) {
    // A name without a dot keeps the previous extension_.
    const std::size_t dot = NewName.find('.');
    if (dot == std::string::npos) {
        name_ = NewName;
        return;
    }
    extension_ = NewName.substr(dot);
    name_ = NewName.substr(0, dot);
}

bool clsNewFileManage::WriteINI(const std::string& WriteSection, const std::string& WriteEntry,
                                const std::string& WriteData) {
    return platform_.writeProfileString(fullPath_, WriteSection, WriteEntry, WriteData).ok();
}

std::string clsNewFileManage::ReadINI(const std::string& ReadSection, const std::string& ReadEntry) {
    return platform_.readProfileString(fullPath_, ReadSection, ReadEntry);
}

void clsNewFileManage::iniData(const std::string& Data) {
    data_ = Data;
    // data_ keeps the value even when the write fails.
    WriteINI(section_, entry_, data_);
}

std::string clsNewFileManage::iniData() {
    data_ = ReadINI(section_, entry_);
    return data_;
}

}  // namespace orvane
