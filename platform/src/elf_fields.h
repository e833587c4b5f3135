// The fields of a 64-bit little-endian ELF file that the library checks read, by offset and
// width, and the reading of one field in the file's byte order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::elf {

constexpr std::size_t kFileHeaderBytes = 64;
constexpr std::size_t kPhOffAt = 32;     // 8 bytes
constexpr std::size_t kPhEntSizeAt = 54; // 2 bytes
constexpr std::size_t kPhNumAt = 56;     // 2 bytes

constexpr std::size_t kProgramHeaderBytes = 56;
constexpr std::size_t kSegmentTypeAt = 0;      // 4 bytes
constexpr std::size_t kSegmentOffsetAt = 8;    // 8 bytes
constexpr std::size_t kSegmentAddressAt = 16;  // 8 bytes: the virtual address
constexpr std::size_t kSegmentFileSizeAt = 32; // 8 bytes
constexpr std::size_t kSegmentMemSizeAt = 40;  // 8 bytes
constexpr std::uint32_t kLoadableSegment = 1;
constexpr std::uint32_t kDynamicSegment = 2;

inline std::uint64_t LittleEndian(const std::uint8_t* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i > 0; --i) {
        v = (v << 8) | p[i - 1];
    }
    return v;
}

// Whether `count` entries of `entryBytes` bytes from `offset` lie in a file of `fileSize`
// bytes (without overflow, whatever the values).
inline bool TableInFile(std::uint64_t offset, std::uint64_t count, std::uint64_t entryBytes,
                        std::uint64_t fileSize) {
    return offset <= fileSize && count <= (fileSize - offset) / entryBytes;
}

} // namespace platform::elf
