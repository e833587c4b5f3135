// Reading a file whole, with a bound on its size. Every loader of the system's files reads
// through here: a file larger than its bound is refused from its size alone, before a byte of
// it is read, so a wrong or hostile file cannot take the memory and time of a whole read.
#pragma once

#include "platform/regular_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Why a whole read gave nothing.
enum class WholeFileError {
    CannotOpen, // missing, no access, not a regular file, or a link not followed
    TooLarge,   // larger than the bound the caller gave
    ReadFailed, // the system failed during the read
};

struct WholeFileResult {
    std::optional<std::string> bytes; // the file's bytes when the read succeeded
    WholeFileError error{};           // why not, when `bytes` is empty
    int errorNumber = 0;              // the errno value of the failure (EFBIG when too large)
    std::uint64_t size = 0;           // the size seen, for a message on a file too large
};

// The bytes of the regular file `path` when it holds at most `maxBytes`, opened as every
// loader opens (platform/regular_file.h): folders, FIFOs and devices are refused at once, and a
// link unless `links` follows it (errorNumber EISDIR, EINVAL or ELOOP). A file that grows past
// the bound while it is read is refused as well.
WholeFileResult ReadWholeFile(const std::string& path, std::uint64_t maxBytes,
                              LinkRule links = LinkRule::Refuse);
// The same from an open descriptor, read from its current position; the descriptor stays open.
WholeFileResult ReadWholeFd(int fd, std::uint64_t maxBytes);

// "12 MB" style text of a bound for messages: whole megabytes when it is one, else bytes.
std::string SizeBoundText(std::uint64_t maxBytes);

} // namespace platform
