#include "files/ExclusiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>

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

ExclusiveWrite WriteFileExclusive(const std::string& path, const void* data, std::size_t size,
                                  platform::LinkRule links) {
    CExclusiveFile existing;
    // Opened for reading too: a file rewritten in place is read first, to be put back. One the
    // writer may not read is never rewritten in place: it is replaced whole, as it always was.
    bool readable = true;
    if (!existing.Open(path, O_RDWR, links) && existing.Error() == EACCES) {
        readable = false;
        (void)existing.Open(path, O_WRONLY, links);
    }
    if (!existing.IsOpen() && existing.Error() != ENOENT) {
        return {false, existing.Error(), false, true};
    }
    // The lock on an existing file is held until its replacement is in place.
    const std::string_view bytes(static_cast<const char*>(data), size);
    const bool rewritable = existing.IsOpen() && readable;
    // Through a copy wherever it can be made and keeps the file as it is: a write cut part way
    // then leaves the old file whole. In place only where the copy would lose what the file
    // has beyond its bytes: other names (hard links), which would keep the old bytes, or an
    // owner, group or permissions the copy did not get (another user's file; not on a disk
    // that shows one owner for every file, as FAT mounted for every user does).
    platform::CAtomicFile copy;
    if (copy.Create(path, links)) {
        if (rewritable && !copy.WouldKeep(existing.Fd())) {
            const platform::InPlaceOutcome inPlace = platform::RewriteInPlace(existing.Fd(), bytes);
            if (inPlace.error != EINVAL) {
                return {inPlace.written, inPlace.error, platform::LacksRoom(inPlace.error),
                        inPlace.oldKept};
            }
            // Of another size: it is replaced, as a file of one name is.
        }
        if (copy.Write(bytes.data(), bytes.size()) && copy.Commit()) {
            return {true, 0, false, true};
        }
    }
    // No copy: in place only for want of room (a device's disk nearly full) or a folder that
    // refuses a new file.
    const bool lacksRoom = copy.LacksRoom();
    const bool folderRefused = copy.FailedStep() == platform::CAtomicFile::Step::Create &&
                               (copy.ErrorNumber() == EACCES || copy.ErrorNumber() == EPERM);
    if (!rewritable || !(lacksRoom || folderRefused)) {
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
