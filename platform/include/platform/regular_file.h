// Opening a file that a loader reads: at once, and only a regular file. Every loader opens
// through here, so that a FIFO, a device, a folder or a link typed as a file name is refused
// the same way everywhere:
// - the open never waits: O_NONBLOCK, so a FIFO without a writer or a device that is slow to
//   answer cannot hold the reader (the descriptor is made blocking again for the reads);
// - a symbolic link as the last part of the path is refused (O_NOFOLLOW), unless the caller
//   follows it on purpose: a link the program finds by itself on a device's disk must not send
//   the bytes of some other file into an image, while a file the user chose or typed may be a
//   link to one, as in any desktop program;
// - what fstat does not call a regular file is refused before a byte is read; a path that
//   names no regular file is not even opened, so a device file is left untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Whether a symbolic link as the last part of the path is followed.
enum class LinkRule {
    Refuse, // files the program finds by itself on a device's disk, and its temporaries
    Follow, // files the user chose or typed, and the program's own settings and installed files
};

// Why a file was not opened.
enum class FileRefusal {
    None,
    CannotOpen,     // the system's open failed; ErrorNumber() says why (ENOENT, EACCES, ...)
    SymbolicLink,   // a link where a file was asked for (ErrorNumber() ELOOP)
    NotRegularFile, // a folder (EISDIR), a FIFO, a device or a socket (EINVAL)
};

// Why `path` would be refused, found without opening it: None for a regular file (or, with
// LinkRule::Follow, a link to one) and for a path that does not exist (the open reports that).
FileRefusal RegularFileRefusal(const std::string& path, LinkRule links = LinkRule::Refuse);

// An open regular file, closed with the object.
class CRegularFile {
public:
    CRegularFile() = default;
    ~CRegularFile() { Close(); }
    CRegularFile(const CRegularFile&) = delete;
    CRegularFile& operator=(const CRegularFile&) = delete;

    // Opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR and nothing that creates or
    // truncates). False, with Refusal() and ErrorNumber() set, when it is no regular file or
    // cannot be opened.
    bool Open(const std::string& path, int flags, LinkRule links = LinkRule::Refuse);
    void Close();
    // Gives the descriptor to the caller, who closes it.
    int Release();
    // Reads until `size` bytes or the end of the file: the number read, or -1 on an error
    // (ErrorNumber() then says which).
    long ReadUpTo(void* buffer, std::size_t size);
    // Reads exactly `count` bytes at `offset`, whatever the position; false when they are not all
    // there or a read fails.
    bool ReadAt(std::uint64_t offset, std::size_t count, void* buffer) const;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    FileRefusal Refusal() const { return refusal_; }
    int ErrorNumber() const { return errorNumber_; }

private:
    bool Refuse(FileRefusal refusal, int errorNumber);

    int fd_ = -1;
    FileRefusal refusal_ = FileRefusal::None;
    int errorNumber_ = 0;
};

} // namespace platform
