/*
 * Reads, through a caller-supplied reader, the needed library names and the two search paths that
 * a 64-bit little-endian ELF image's dynamic segment records. The program header table is read
 * first. The first dynamic segment is then walked entry by entry up to its null entry. The string
 * table's address is mapped to a file offset through the loadable segments, and each text is read
 * from there up to its NUL. Every offset is checked against the file size. A failure sets
 * `problem` to a short message and gives nullopt, while an image without a dynamic segment gives
 * empty names.
 */
#include "platform/dynamic_section.h"

#include <array>
#include <cstring>

#include "elf_fields.h"

namespace platform {

namespace {

using namespace elf;

// Only the 64-bit entry layout is read.
constexpr std::size_t kDynamicEntryBytes = 16; // tag, value: 8 bytes each
constexpr std::uint64_t kTagNull = 0;
constexpr std::uint64_t kTagNeeded = 1;
constexpr std::uint64_t kTagStringTable = 5; // an address
constexpr std::uint64_t kTagStringTableSize = 10;
constexpr std::uint64_t kTagRPath = 15;
constexpr std::uint64_t kTagRunPath = 29;

// Far above what any library carries (a few dozen entries, names of a few dozen bytes): past
// them the file is taken as damaged rather than read on.
constexpr std::uint64_t kMaxDynamicEntries = 4096;
// A text with no NUL within this many bytes of its start is refused as damaged.
constexpr std::size_t kMaxTextBytes = 4096;

struct SegmentEntry {
    std::uint64_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t address = 0;
    std::uint64_t fileBytes = 0;
};

std::optional<std::vector<SegmentEntry>> ReadSegments(std::uint64_t fileSize,
                                                      const ImageReader& read) {
    std::array<std::uint8_t, kFileHeaderBytes> header{};
    if (fileSize < header.size() || !read(0, header.size(), header.data())) {
        return std::nullopt;
    }
    const std::uint64_t phOff = LittleEndian(header.data() + kPhOffAt, 8);
    const std::uint64_t phNum = LittleEndian(header.data() + kPhNumAt, 2);
    // An entry size other than the expected one is refused, rather than reading the table at the
    // wrong stride.
    if (LittleEndian(header.data() + kPhEntSizeAt, 2) != kProgramHeaderBytes ||
        !TableInFile(phOff, phNum, kProgramHeaderBytes, fileSize)) {
        return std::nullopt;
    }
    std::vector<SegmentEntry> segments;
    for (std::uint64_t i = 0; i < phNum; ++i) {
        std::array<std::uint8_t, kProgramHeaderBytes> entry{};
        if (!read(phOff + i * kProgramHeaderBytes, entry.size(), entry.data())) {
            return std::nullopt;
        }
        segments.push_back({LittleEndian(entry.data() + kSegmentTypeAt, 4),
                            LittleEndian(entry.data() + kSegmentOffsetAt, 8),
                            LittleEndian(entry.data() + kSegmentAddressAt, 8),
                            LittleEndian(entry.data() + kSegmentFileSizeAt, 8)});
    }
    return segments;
}

// The file offset of the address `address`, through the loadable segment whose file bytes hold
// it; nullopt when none does.
std::optional<std::uint64_t> FileOffsetOf(const std::vector<SegmentEntry>& segments,
                                          std::uint64_t address, std::uint64_t fileSize) {
    for (const SegmentEntry& s : segments) {
        // Written as a subtraction so that address + fileBytes cannot overflow. Only the bytes the
        // segment has in the file count; addresses in the part that exists only in memory have no
        // file offset.
        if (s.type == kLoadableSegment && address >= s.address &&
            address - s.address < s.fileBytes) {
            const std::uint64_t into = address - s.address;
            // The segment's recorded offset may itself lie past the end of the file, so it is
            // checked without adding.
            if (s.offset <= fileSize && into < fileSize - s.offset) {
                return s.offset + into;
            }
        }
    }
    return std::nullopt;
}

// The NUL-ended text at `at` of a string table of `tableBytes` bytes from file offset `table`.
std::optional<std::string> ReadStringAt(std::uint64_t table, std::uint64_t tableBytes,
                                        std::uint64_t at, std::uint64_t fileSize,
                                        const ImageReader& read) {
    // The table must lie wholly within the file, and these checks are arranged so that no sum can
    // overflow.
    if (at >= tableBytes || table > fileSize || tableBytes > fileSize - table) {
        return std::nullopt;
    }
    const std::uint64_t left = tableBytes - at;
    // The read is limited to what is left of the table, capped at kMaxTextBytes. For example, with
    // a 100-byte table and a text at 90, 10 bytes are read, and a text with no NUL among them is
    // refused.
    const std::size_t span = left < kMaxTextBytes ? static_cast<std::size_t>(left) : kMaxTextBytes;
    std::vector<std::uint8_t> bytes(span);
    if (!read(table + at, span, bytes.data())) {
        return std::nullopt;
    }
    const void* end = std::memchr(bytes.data(), 0, span);
    if (end == nullptr) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<const std::uint8_t*>(end) - bytes.data());
}

// Empty pieces are kept: "a::b" gives "a", "", "b", and an empty text gives one empty folder.
std::vector<std::string> SplitFolders(const std::string& text) {
    std::vector<std::string> folders;
    std::size_t from = 0;
    while (true) {
        const std::size_t colon = text.find(':', from);
        // When no colon is left, the count npos − from takes the rest of the text.
        folders.push_back(text.substr(from, colon - from));
        if (colon == std::string::npos) {
            return folders;
        }
        from = colon + 1;
    }
}

} // namespace

std::optional<DynamicNames> ReadDynamicNames(std::uint64_t fileSize, const ImageReader& read,
                                             std::string& problem) {
    const auto segments = ReadSegments(fileSize, read);
    if (!segments) {
        problem = "the library's segment table cannot be read";
        return std::nullopt;
    }
    const SegmentEntry* dynamic = nullptr;
    for (const SegmentEntry& s : *segments) {
        if (s.type == kDynamicSegment) {
            dynamic = &s;
            break; // the loader takes the first
        }
    }
    if (dynamic == nullptr) {
        return DynamicNames{};
    }
    // The count rounds down, so a partial entry at the end of the segment is ignored.
    if (!TableInFile(dynamic->offset, dynamic->fileBytes / kDynamicEntryBytes, kDynamicEntryBytes,
                     fileSize)) {
        problem = "the library's dynamic section ends past the end of the file";
        return std::nullopt;
    }

    // The entries up to the first null one; the texts are offsets into the string table, which
    // may come after them.
    std::vector<std::uint64_t> neededAt;
    std::optional<std::uint64_t> runPathAt;
    std::optional<std::uint64_t> rPathAt;
    std::optional<std::uint64_t> tableAddress;
    std::optional<std::uint64_t> tableBytes;
    const std::uint64_t count = dynamic->fileBytes / kDynamicEntryBytes;
    bool ended = false;
    for (std::uint64_t i = 0; i < count && !ended; ++i) {
        // Reaching entry 4096 without a null entry counts as damage, even when the segment is
        // longer.
        if (i == kMaxDynamicEntries) {
            problem = "the library's dynamic section is damaged";
            return std::nullopt;
        }
        std::array<std::uint8_t, kDynamicEntryBytes> entry{};
        if (!read(dynamic->offset + i * kDynamicEntryBytes, entry.size(), entry.data())) {
            problem = "the library's dynamic section cannot be read";
            return std::nullopt;
        }
        const std::uint64_t tag = LittleEndian(entry.data(), 8);
        const std::uint64_t value = LittleEndian(entry.data() + 8, 8);
        switch (tag) {
        case kTagNull:
            ended = true;
            break;
        case kTagNeeded:
            neededAt.push_back(value);
            break;
        case kTagStringTable:
            tableAddress = value;
            break;
        case kTagStringTableSize:
            tableBytes = value;
            break;
        case kTagRunPath:
            runPathAt = value;
            break;
        case kTagRPath:
            rPathAt = value;
            break;
        default:
            break;
        }
    }

    DynamicNames names;
    // Nothing has to be read from the string table, so one that is missing or out of range does no
    // harm here.
    if (neededAt.empty() && !runPathAt && !rPathAt) {
        return names;
    }
    // DT_STRTAB holds a load address, not a file offset, so it is mapped through the loadable
    // segments. Both it and DT_STRSZ are required once any text is needed.
    const std::optional<std::uint64_t> table =
        tableAddress ? FileOffsetOf(*segments, *tableAddress, fileSize) : std::nullopt;
    if (!table || !tableBytes) {
        problem = "the library's string table lies outside the file";
        return std::nullopt;
    }
    const auto text = [&](std::uint64_t at) {
        return ReadStringAt(*table, *tableBytes, at, fileSize, read);
    };
    for (const std::uint64_t at : neededAt) {
        auto name = text(at);
        if (!name) {
            problem = "a name in the library's string table is damaged";
            return std::nullopt;
        }
        names.needed.push_back(std::move(*name));
    }
    // Both paths are read whenever present; `hasRunPath` tells the caller which one applies.
    for (const auto& [at, folders] :
         {std::pair{runPathAt, &names.runPath}, std::pair{rPathAt, &names.rPath}}) {
        if (!at) {
            continue;
        }
        const auto path = text(*at);
        if (!path) {
            problem = "a search path in the library's string table is damaged";
            return std::nullopt;
        }
        *folders = SplitFolders(*path);
    }
    names.hasRunPath = runPathAt.has_value();
    return names;
}

} // namespace platform
