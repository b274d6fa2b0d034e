#pragma once
// The PDF that was there before a conversion, kept until the new one is complete.
//
// Ghostscript opens its output file before it reads the first line of PostScript, so
// a failed run would leave half a PDF where a good one was. Before Ghostscript starts,
// an existing PDF is kept under a hidden name; after a successful run that copy is
// deleted, after a failed one it comes back. The previous PDF is never deleted before
// the new one is complete: a run killed in between leaves it under the hidden name,
// which the README names, until the next run of the file puts it back (left_copies.h).
//
// How it is kept depends on what stands at the PDF's path. A plain file with one name
// in a folder that takes a new name is renamed aside, and the new PDF gets its
// permission bits. A symbolic link, a file with other hard links, a file whose folder
// cannot take the hidden name, or one its folder does not let us rename (another
// user's file in a shared sticky folder) stays where it is: a copy of its bytes is kept
// (beside it, else in the user's temporary folder), Ghostscript writes through the
// path as it would alone, and on failure the bytes are copied back through the path.
// Either way the name stays the kind of thing it was, with the bits it had.
//
// The kept copy is hidden while it exists: its leading dot hides it from a POSIX file
// browser, and Windows' Explorer, which shows dot files, hides it by the hidden
// attribute the platform gives it (FileSystem::setHidden). A PDF renamed back gets
// exactly the attributes it had before the run; a new PDF is a new file, with a new
// file's attributes.

#include <optional>
#include <string>

#include "platform/platform.h"

namespace orvane {

class PreviousPdf {
public:
    PreviousPdf(FileSystem& files, Diagnostics& diagnostics, std::string pdf);

    // Keeps an existing PDF; false when it is there and cannot be kept (the conversion
    // must then not start). Nothing to keep is no failure.
    bool keep();
    // The conversion succeeded: the kept copy goes.
    void discard();
    // The conversion failed: the path holds again what it held before, the kept PDF
    // or no file at all.
    void restore();

    // The hidden name of a copy of the PDF in its own folder: "." + the PDF's file name
    // + ".orvane-kept", with "-2", "-3"... after it when an earlier, interrupted run
    // left one behind. A file name too long for that within the 255 characters a name
    // may have (bytes on POSIX, UTF-16 units on Windows) keeps its first characters,
    // then "~" and eight hexadecimal digits computed from the whole name, so that two
    // long names with the same beginning keep apart.
    static std::string keptName(const std::string& pdf, PathStyle style, int attempt);
    // How many kept names there are for one PDF: enough for any number of runs killed
    // midway; a name beyond them is not tried.
    static constexpr int kNameAttempts = 100;
    // The record beside a copy in the temporary folder, which holds the PDF's full path
    // (UTF-8), so that a run after a killed one puts it back only where it came from:
    // the copy's name with ".orvane-from" for ".orvane-kept", as long as it.
    static std::string recordName(const std::string& keptCopy);

private:
    enum class Kept {
        Nothing,  // no PDF was there
        Moved,    // the PDF itself was renamed to kept_
        Copied,   // kept_ holds a copy of its bytes; the PDF stayed where it is
    };

    // The first kept name for a PDF at `pdf` that nothing stands at (nor at its record's
    // name, for a copy that will have one).
    std::optional<std::string> freeKeptName(const std::string& pdf, bool withRecord = false);
    bool moveAside(const std::string& kept);
    bool copyAside(const std::string& kept);
    // The copy just made aside is hidden; where it cannot be, it stays all the same.
    void hideKept();
    // The copy in the temporary folder gets its record; without one it is no copy.
    bool recordWhence();
    // The copy went: its record follows.
    void removeRecord();
    // Where a copy goes when the PDF's own folder cannot take one.
    std::optional<std::string> keptNameInTemporaryFolder();
    // What Ghostscript made where no PDF was goes.
    void removeWhatGhostscriptMade();
    void copyBack();

    FileSystem& files_;
    Diagnostics& diagnostics_;
    std::string pdf_;
    std::string kept_;  // "" when nothing was kept
    std::string record_;  // kept_'s record; "" when it has none
    Kept how_ = Kept::Nothing;
    unsigned permissions_ = 0;  // the previous PDF's
    unsigned attributes_ = 0;   // the previous PDF's (Windows), given back with it
};

}  // namespace orvane
