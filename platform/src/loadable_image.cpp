#include "platform/loadable_image.h"

#include <array>

#include "elf_fields.h"

namespace platform {

namespace {

using namespace elf;

// The identification bytes and the fields of the file header, the program header and the
// section header of a 64-bit ELF file, by offset and width.
constexpr std::uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t kClassAt = 4;
constexpr std::uint8_t kClass64 = 2;
constexpr std::size_t kDataAt = 5;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::size_t kIdentVersionAt = 6;
constexpr std::uint8_t kCurrentVersion = 1;

constexpr std::size_t kTypeAt = 16;      // 2 bytes
constexpr std::size_t kMachineAt = 18;   // 2 bytes
constexpr std::size_t kShOffAt = 40;     // 8 bytes
constexpr std::size_t kShEntSizeAt = 58; // 2 bytes
constexpr std::size_t kShNumAt = 60;     // 2 bytes
constexpr std::uint16_t kSharedObject = 3;
// A program header count of 0xFFFF means "see section 0", which the system's loader does not
// follow: such a file is not loaded.
constexpr std::uint16_t kManyProgramHeaders = 0xFFFF;

constexpr std::size_t kSectionHeaderBytes = 64;
constexpr std::size_t kSectionSizeAt = 32; // 8 bytes: in section 0, the count of many sections

// The processor this build runs on, as the file header names it.
#if defined(__x86_64__)
constexpr std::uint16_t kOwnMachine = 62;
#elif defined(__aarch64__)
constexpr std::uint16_t kOwnMachine = 183;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint16_t kOwnMachine = 243;
#else
#error "the processor of this build has no ELF machine number here"
#endif
static_assert(sizeof(void*) == 8, "the libraries loaded are 64-bit ELF files");

// Whether the count of the section header table at `offset` is known and the table lies in the
// file. A count of 0 with a table means many sections: the count is kept in section 0.
bool SectionTableInFile(const std::uint8_t* header, std::uint64_t fileSize,
                        const ImageReader& read) {
    const std::uint64_t offset = LittleEndian(header + kShOffAt, 8);
    std::uint64_t count = LittleEndian(header + kShNumAt, 2);
    if (offset == 0) {
        return count == 0;
    }
    if (LittleEndian(header + kShEntSizeAt, 2) != kSectionHeaderBytes) {
        return false;
    }
    if (count == 0) {
        std::array<std::uint8_t, kSectionHeaderBytes> first{};
        if (!TableInFile(offset, 1, kSectionHeaderBytes, fileSize) ||
            !read(offset, first.size(), first.data())) {
            return false;
        }
        count = LittleEndian(first.data() + kSectionSizeAt, 8);
    }
    return TableInFile(offset, count, kSectionHeaderBytes, fileSize);
}

} // namespace

ImageVerdict CheckLoadableImage(std::uint64_t fileSize, const ImageReader& read) {
    std::array<std::uint8_t, kFileHeaderBytes> header{};
    if (fileSize < header.size() || !read(0, header.size(), header.data())) {
        return {ImageFault::Incomplete, "the file is too short for a library's header"};
    }
    for (std::size_t i = 0; i < sizeof kMagic; ++i) {
        if (header[i] != kMagic[i]) {
            return {ImageFault::NotLoadable, "the file is not a library"};
        }
    }
    if (header[kClassAt] != kClass64 || header[kDataAt] != kLittleEndian ||
        header[kIdentVersionAt] != kCurrentVersion ||
        LittleEndian(header.data() + kMachineAt, 2) != kOwnMachine) {
        return {ImageFault::NotLoadable, "the library is not made for this processor"};
    }
    if (LittleEndian(header.data() + kTypeAt, 2) != kSharedObject) {
        return {ImageFault::NotLoadable, "the file is not a shared library"};
    }

    const std::uint64_t phOff = LittleEndian(header.data() + kPhOffAt, 8);
    const std::uint64_t phNum = LittleEndian(header.data() + kPhNumAt, 2);
    if (LittleEndian(header.data() + kPhEntSizeAt, 2) != kProgramHeaderBytes || phNum == 0 ||
        phNum == kManyProgramHeaders) {
        return {ImageFault::NotLoadable, "the library's segment table is damaged"};
    }
    if (!TableInFile(phOff, phNum, kProgramHeaderBytes, fileSize)) {
        return {ImageFault::Incomplete,
                "the library's segment table ends past the end of the file"};
    }
    if (!SectionTableInFile(header.data(), fileSize, read)) {
        return {ImageFault::Incomplete,
                "the library's section table ends past the end of the file"};
    }

    bool loadable = false;
    for (std::uint64_t i = 0; i < phNum; ++i) {
        std::array<std::uint8_t, kProgramHeaderBytes> segment{};
        if (!read(phOff + i * kProgramHeaderBytes, segment.size(), segment.data())) {
            return {ImageFault::Incomplete, "the library's segment table cannot be read"};
        }
        const std::uint64_t offset = LittleEndian(segment.data() + kSegmentOffsetAt, 8);
        const std::uint64_t fileBytes = LittleEndian(segment.data() + kSegmentFileSizeAt, 8);
        if (offset > fileSize || fileBytes > fileSize - offset) {
            return {ImageFault::Incomplete,
                    "a segment of the library ends past the end of the file"};
        }
        if (LittleEndian(segment.data() + kSegmentTypeAt, 4) == kLoadableSegment) {
            if (fileBytes > LittleEndian(segment.data() + kSegmentMemSizeAt, 8)) {
                return {ImageFault::NotLoadable, "the library's segment table is damaged"};
            }
            loadable = true;
        }
    }
    if (!loadable) {
        return {ImageFault::NotLoadable, "the library has nothing to load"};
    }
    return {};
}

std::string LoadableImageProblem(std::uint64_t fileSize, const ImageReader& read) {
    return CheckLoadableImage(fileSize, read).problem;
}

} // namespace platform
