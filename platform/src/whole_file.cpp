/*
 * Reads a whole regular file into memory up to a byte limit, either from an open descriptor or
 * from a path. Each failure is reported as a WholeFileError together with an errno value.
 * SizeBoundText formats the limit for messages.
 */
#include "platform/whole_file.h"

#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

WholeFileResult Failure(WholeFileError error, int errorNumber, std::uint64_t size = 0) {
    WholeFileResult r;
    r.error = error;
    r.errorNumber = errorNumber;
    r.size = size;
    return r;
}

} // namespace

WholeFileResult ReadWholeFd(int fd, std::uint64_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return Failure(WholeFileError::ReadFailed, errno);
    }
    // Refusing anything but a regular file before reading keeps a FIFO from blocking and a device
    // such as /dev/zero from being read without end. A directory gives EISDIR and anything else
    // gives EINVAL.
    if (!S_ISREG(st.st_mode)) {
        return Failure(WholeFileError::CannotOpen, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    const auto statSize = static_cast<std::uint64_t>(st.st_size);
    // The stat size is only a first check. The file may grow while it is read, so the bytes
    // actually read are checked again below.
    if (statSize > maxBytes) {
        return Failure(WholeFileError::TooLarge, EFBIG, statSize);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(statSize));
    char chunk[65536];
    while (true) {
        // Reading starts at the descriptor's current offset and runs until read returns 0.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failure(WholeFileError::ReadFailed, errno);
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return Failure(WholeFileError::TooLarge, EFBIG,
                           bytes.size() + static_cast<std::size_t>(n));
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    WholeFileResult r;
    r.size = bytes.size();
    r.bytes = std::move(bytes);
    return r;
}

WholeFileResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes, LinkRule links) {
    CRegularFile file;
    if (!file.Open(path, O_RDONLY, links)) {
        return Failure(WholeFileError::CannotOpen, file.ErrorNumber());
    }
    return ReadWholeFd(file.Fd(), maxBytes);
}

std::string SizeBoundText(std::uint64_t maxBytes) {
    constexpr std::uint64_t kMega = 1024 * 1024;
    // For example, 1048576 gives "1 MB", 1572864 gives "1572864 bytes" and 0 gives "0 bytes".
    if (maxBytes >= kMega && maxBytes % kMega == 0) {
        return std::to_string(maxBytes / kMega) + " MB";
    }
    return std::to_string(maxBytes) + " bytes";
}

} // namespace platform
