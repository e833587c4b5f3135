/*
 * Wraps the platform file classes: reads are capped at a caller's size and taken in 4 KiB chunks,
 * and writes go through an atomic file that is created, written and then committed.
 */
#include "files/FileIo.h"

#include <platform/file_replace.h>
#include <platform/regular_file.h>

#include <algorithm>
#include <fcntl.h>

namespace qv4hd {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::size_t maxSize) {
    platform::CRegularFile file;
    if (!file.Open(path, O_RDONLY, platform::LinkRule::Follow)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (bytes.size() < maxSize) {
        const std::size_t want = std::min(sizeof chunk, maxSize - bytes.size());
        const long n = file.ReadUpTo(chunk, want);
        if (n < 0) {
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short read is taken as the end of the file, so no further read is made.
        if (static_cast<std::size_t>(n) < want) {
            break;
        }
    }
    return bytes;
}

bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
    platform::CAtomicFile file;
    // Because && short-circuits, Commit runs only after Create and Write have both succeeded.
    return file.Create(path, platform::LinkRule::Follow) &&
           file.Write(bytes.data(), bytes.size()) && file.Commit();
}

} // namespace qv4hd
