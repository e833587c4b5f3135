#include "files/ExclusiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace cambiora {

namespace {

// A file that a copy renamed over it would not keep as it is: one with other names (hard
// links), which would keep the old bytes, or one of another user, which would become the
// writer's (only root can give a file back to its owner).
bool KeptOnlyInPlace(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 &&
           (st.st_nlink > 1 || (::geteuid() != 0 && st.st_uid != ::geteuid()));
}

} // namespace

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

ExclusiveWrite WriteFileExclusive(const std::string& path, const void* data, std::size_t size,
                                  platform::LinkRule links) {
    CExclusiveFile existing;
    // Opened for reading too: a file rewritten in place is read first, to be put back.
    if (!existing.Open(path, O_RDWR, links) && existing.Error() == EACCES) {
        (void)existing.Open(path, O_WRONLY, links); // replaced whole, never rewritten in place
    }
    if (!existing.IsOpen() && existing.Error() != ENOENT) {
        return {false, existing.Error(), false, true};
    }
    // The lock on an existing file is held until its replacement is in place.
    const std::string_view bytes(static_cast<const char*>(data), size);
    if (existing.IsOpen() && KeptOnlyInPlace(existing.Fd())) {
        const platform::InPlaceOutcome inPlace = platform::RewriteInPlace(existing.Fd(), bytes);
        if (inPlace.error != EINVAL) {
            return {inPlace.written, inPlace.error, platform::LacksRoom(inPlace.error),
                    inPlace.oldKept};
        }
        // Of another size: it is replaced, as a file of one name is.
    }
    platform::CAtomicFile copy;
    if (copy.Create(path, links) && copy.Write(bytes.data(), bytes.size()) && copy.Commit()) {
        return {true, 0, false, true};
    }
    const bool lacksRoom = copy.LacksRoom();
    const bool folderRefused = copy.FailedStep() == platform::CAtomicFile::Step::Create &&
                               (copy.ErrorNumber() == EACCES || copy.ErrorNumber() == EPERM);
    if (!existing.IsOpen() || !(lacksRoom || folderRefused)) {
        return {false, copy.ErrorNumber(), lacksRoom, true};
    }
    const platform::InPlaceOutcome inPlace = platform::RewriteInPlace(existing.Fd(), bytes);
    if (inPlace.written) {
        return {true, 0, false, true};
    }
    return {false, inPlace.error == EINVAL ? copy.ErrorNumber() : inPlace.error,
            lacksRoom || platform::LacksRoom(inPlace.error), inPlace.oldKept};
}

} // namespace cambiora
