#pragma once
// The lock that keeps two conversions of one user from making the same PDF at once:
// flock on a file in the user's cache folder. The file's name is made from the
// identity of the PDF's folder (device and inode, whatever path names it) and the
// PDF's name, so that two spellings of one PDF meet at one lock. The system lets go of
// the lock when its holder dies; the holder removes the file when it lets go, and a
// conversion that locked a file removed meanwhile locks the new one instead.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace orvane::posix {

// nullptr: another conversion holds it now.
Outcome<std::unique_ptr<FileSystem::PdfLock>> lockPdf(const std::string& lockFolder, const std::string& pdf);

}  // namespace orvane::posix
