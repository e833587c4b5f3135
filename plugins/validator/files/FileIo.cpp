#include "files/FileIo.h"

#include <platform/file_replace.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qv4hd {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path,
                                                       std::size_t maxSize) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (bytes.size() < maxSize) {
        const std::size_t want = std::min(sizeof chunk, maxSize - bytes.size());
        const std::size_t n = std::fread(chunk, 1, want, file.get());
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
    platform::CAtomicFile file;
    return file.Create(path) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

} // namespace qv4hd
