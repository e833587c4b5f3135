#include "files/ExclusiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

#include "platform/file_replace.h"

namespace cambiora {

bool CExclusiveFile::Open(const std::string& path, int flags) {
    Close();
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    error_ = 0;
    return true;
}

void CExclusiveFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_); // the lock goes with the descriptor
        fd_ = -1;
    }
}

long CExclusiveFile::ReadUpTo(void* buffer, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

void CExclusiveFile::DropCachedPages() {
    if (fd_ >= 0) {
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
    }
}

bool WriteFileExclusive(const std::string& path, const void* data, std::size_t size, int& error) {
    CExclusiveFile existing;
    if (!existing.Open(path, O_WRONLY) && existing.Error() != ENOENT) {
        error = existing.Error();
        return false;
    }
    // The lock on an existing file is held until its replacement is in place.
    const std::string_view bytes(static_cast<const char*>(data), size);
    if (!platform::ReplaceFileContents(path, bytes, &error)) {
        return false;
    }
    error = 0;
    return true;
}

} // namespace cambiora
