/*
 * Opens a path only when it names a regular file, and records why a path was refused along with an
 * errno-style number. RegularFileRefusal only classifies a path. CRegularFile::Open checks the
 * name, opens it without blocking, checks the opened descriptor again, and then switches it back
 * to blocking. Close resets both the descriptor and the refusal, ReadUpTo and ReadAt read from the
 * open descriptor, and Release hands the descriptor to the caller.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileRefusal RefusalOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileRefusal::None;
    }
    // A symbolic link can only be seen here when lstat was used, since stat follows the link.
    return S_ISLNK(mode) ? FileRefusal::SymbolicLink : FileRefusal::NotRegularFile;
}

int ErrorNumberOf(FileRefusal refusal, mode_t mode) {
    if (refusal == FileRefusal::SymbolicLink) {
        return ELOOP;
    }
    // For example, a link gives ELOOP, a directory EISDIR, and a FIFO or device EINVAL.
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

} // namespace

FileRefusal RegularFileRefusal(const std::string& path, LinkRule links) {
    struct stat st {};
    const int found =
        links == LinkRule::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    // A path that cannot be stat-ed is not refused here, so None does not promise that opening it
    // will succeed.
    return found == 0 ? RefusalOf(st.st_mode) : FileRefusal::None;
}

bool CRegularFile::Open(const std::string& path, int flags, LinkRule links) {
    Close();
    // Looked at first, so that a device named as a file is never opened at all; the check
    // that counts is the fstat below, on what was opened.
    struct stat named {};
    const int found =
        links == LinkRule::Follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named);
    if (found == 0 && !S_ISREG(named.st_mode)) {
        const FileRefusal refusal = RefusalOf(named.st_mode);
        return Refuse(refusal, ErrorNumberOf(refusal, named.st_mode));
    }
    // Only the access mode of flags is kept, so creation or truncation flags have no effect.
    // O_NONBLOCK keeps the open itself from waiting, for example on a FIFO that appeared after the
    // check.
    int openFlags = (flags & O_ACCMODE) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == LinkRule::Refuse) {
        openFlags |= O_NOFOLLOW;
    }
    const int fd = ::open(path.c_str(), openFlags);
    if (fd < 0) {
        const int error = errno;
        // O_NOFOLLOW fails with ELOOP on a link that appeared since the look above.
        return Refuse(error == ELOOP && links == LinkRule::Refuse ? FileRefusal::SymbolicLink
                                                                  : FileRefusal::CannotOpen,
                      error);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return Refuse(FileRefusal::CannotOpen, error);
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Refuse(FileRefusal::NotRegularFile,
                      ErrorNumberOf(FileRefusal::NotRegularFile, opened.st_mode));
    }
    const int status = ::fcntl(fd, F_GETFL);
    // The descriptor goes back to blocking so that later reads wait for data as usual.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        return Refuse(FileRefusal::CannotOpen, error);
    }
    // fd_ is set only on success; every refusal leaves it at -1, because Close ran first.
    fd_ = fd;
    return true;
}

bool CRegularFile::Refuse(FileRefusal refusal, int errorNumber) {
    refusal_ = refusal;
    errorNumber_ = errorNumber;
    return false;
}

void CRegularFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    refusal_ = FileRefusal::None;
    errorNumber_ = 0;
}

long CRegularFile::ReadUpTo(void* buffer, std::size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // Short reads and EINTR are retried until size bytes arrive or end of file, so a result below
    // size means end of file was reached.
    while (done < size) {
        const ssize_t n = ::read(fd_, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            errorNumber_ = errno;
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool CRegularFile::ReadAt(std::uint64_t offset, std::size_t count, void* buffer) const {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Stops before offset plus done would pass INT64_MAX and fail to fit in off_t.
        if (offset > static_cast<std::uint64_t>(INT64_MAX) - done) {
            return false;
        }
        const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file (0) before count bytes makes the whole read fail, even though part of buffer
        // may already be filled.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int CRegularFile::Release() {
    // After Release the object no longer closes the descriptor; the caller owns it.
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace platform
