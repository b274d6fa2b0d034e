/*
 * Gives the scheduler a spill store backed by a file that has no name. unnamedFile opens it,
 * SpillFile reads and writes it at absolute offsets through the descriptor held in file_, and
 * makeSpillFile joins the two, returning null when no file could be made.
 */
#include "platform/linux/spill_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/posix_io.h"

namespace orvane::posix {

namespace {

// Made without a name where the file system can (O_TMPFILE); elsewhere made and its
// name taken away at once, which leaves a crash only that instant to leave it behind.
int unnamedFile(const std::string& folder) {
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    std::string path = folder + "/held-output-XXXXXX";
    // mkostemp replaces the six X's in place, so path then holds the real name that unlink
    // removes.
    const int named = ::mkostemp(path.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(path.c_str());
    return named;
}

class SpillFile final : public OutputSpill {
public:
    explicit SpillFile(int fd) : file_(fd) {}

    // Loops over short writes: for 10 bytes where pwrite first takes 4, the next call writes the
    // other 6 at offset+4; EINTR retries, and a zero or an error gives false.
    bool write(std::uint64_t offset, std::string_view bytes) override {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::pwrite(file_.get(), bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // A read that reaches the end of the file gets 0 and returns false, with into already resized
    // and only partly filled.
    bool read(std::uint64_t offset, std::size_t size, std::string& into) override {
        into.resize(size);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::pread(file_.get(), into.data() + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The file shrinks to nothing; a failure is ignored.
    void clear() override { (void)::ftruncate(file_.get(), 0); }

private:
    Descriptor file_;
};

}  // namespace

std::unique_ptr<OutputSpill> makeSpillFile(const std::string& folder) {
    const int fd = unnamedFile(folder);
    if (fd < 0) return nullptr;
    return std::make_unique<SpillFile>(fd);
}

}  // namespace orvane::posix
