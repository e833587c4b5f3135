#include "files/ExclusiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace cambiora {

bool CExclusiveFile::Open(const std::string& path, int flags, platform::LinkRule links) {
    Close();
    if (!file_.Open(path, flags, links)) {
        error_ = file_.ErrorNumber();
        return false;
    }
    if (::flock(file_.Fd(), LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EINTR ? EWOULDBLOCK : errno;
        file_.Close();
        return false;
    }
    error_ = 0;
    return true;
}

void CExclusiveFile::Close() {
    file_.Close(); // the lock goes with the descriptor
}

long CExclusiveFile::ReadUpTo(void* buffer, std::size_t size) {
    const long n = file_.ReadUpTo(buffer, size);
    if (n < 0) {
        error_ = file_.ErrorNumber();
    }
    return n;
}

void CExclusiveFile::DropCachedPages() {
    if (file_.IsOpen()) {
        ::posix_fadvise(file_.Fd(), 0, 0, POSIX_FADV_DONTNEED);
    }
}

bool WriteFileExclusive(const std::string& path, const void* data, std::size_t size, int& error,
                        platform::LinkRule links) {
    CExclusiveFile existing;
    if (!existing.Open(path, O_WRONLY, links) && existing.Error() != ENOENT) {
        error = existing.Error();
        return false;
    }
    // The lock on an existing file is held until its replacement is in place.
    const std::string_view bytes(static_cast<const char*>(data), size);
    if (!platform::ReplaceFileContents(path, bytes, &error, links)) {
        return false;
    }
    error = 0;
    return true;
}

} // namespace cambiora
