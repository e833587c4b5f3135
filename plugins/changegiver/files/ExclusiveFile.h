// Files opened exclusively, as the change-giver's files are: an open that another holder of
// the file would share fails at once (flock, LOCK_EX | LOCK_NB) instead of waiting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/regular_file.h"

namespace cambiora {

// An open file descriptor holding an exclusive lock, closed with the object.
class CExclusiveFile {
public:
    CExclusiveFile() = default;
    ~CExclusiveFile() { Close(); }
    CExclusiveFile(const CExclusiveFile&) = delete;
    CExclusiveFile& operator=(const CExclusiveFile&) = delete;

    // Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR; never creates) and locks it.
    // Only a regular file opens, at once (platform/regular_file.h): a FIFO, a device or a
    // folder is refused, and so is a link unless `links` follows it. False with Error() set:
    // the open's errno (ELOOP for a link, EISDIR or EINVAL for what is no regular file), or
    // EWOULDBLOCK when someone else holds it.
    bool Open(const std::string& path, int flags,
              platform::LinkRule links = platform::LinkRule::Refuse);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    int Fd() const { return file_.Fd(); }
    int Error() const { return error_; }

    // Reads until `size` bytes or the end of the file; the number read, or -1 on an error.
    long ReadUpTo(void* buffer, std::size_t size);
    // Drops the file's cached pages, so that the next read comes from the disk.
    void DropCachedPages();

private:
    platform::CRegularFile file_;
    int error_ = 0;
};

// What a write of a whole file did.
struct ExclusiveWrite {
    bool written = false;
    int error = 0;          // errno of what failed
    bool lacksRoom = false; // the disk had no room for what the write needed
    bool oldKept = true;    // a failed write left the file as it was (or made none)
};

// Replaces `path` with `size` bytes, whole or not at all (temporary file, fsync, rename). An
// existing file must be open-able for writing exclusively first, so a write-protected file
// or one held by someone else is left alone. A link in its place is refused, or, with
// LinkRule::Follow, the regular file it points at is replaced and the link stays.
// The copy is used wherever it can be made and keeps the file as it is (its owner, group and
// permissions as the disk shows them, and no other name), so a write cut part way leaves the
// old file whole. An existing file the writer may read, of the same size, is rewritten in
// place (platform::RewriteInPlace) only where the copy cannot serve: it cannot be made for
// want of room on its disk (a device's disk nearly full) or its folder refuses a new file, or
// the rename would lose what the file has: other names (hard links), which would keep the old
// bytes, or an owner, group or permissions the copy could not be given (another user's file
// on a disk that shows each file's owner). Every old byte is put back when a write in place
// fails. A file the writer may write but not read is only ever replaced through the copy.
ExclusiveWrite WriteFileExclusive(const std::string& path, const void* data, std::size_t size,
                                  platform::LinkRule links = platform::LinkRule::Refuse);

} // namespace cambiora
