#include "platform/version_block.h"

#include "text_codec.h"

#include "platform/regular_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kSectionName = ".pantegra_version";
constexpr std::string_view kMagic = "PTVERSION1\n";
constexpr std::string_view kTranslationPath = "\\VarFileInfo\\Translation";
// A version block is a few hundred bytes; a section name table a few kilobytes. Larger
// sizes come from a damaged or hostile file and are not read.
constexpr std::uint64_t kMaxBlockBytes = 1u << 20;
constexpr std::uint64_t kMaxNameTableBytes = 16u << 20;

// Bounds-checked reads at offsets of an open file.
class ModuleFile {
public:
    explicit ModuleFile(const std::string& path) {
        // A FIFO given as a module path cannot hold the caller; a module's name is often a
        // link to its versioned file.
        struct stat st {};
        if (file_.Open(path, O_RDONLY, LinkRule::Follow) && ::fstat(file_.Fd(), &st) == 0) {
            size_ = static_cast<std::uint64_t>(st.st_size);
        } else {
            file_.Close();
        }
    }

    // Reads exactly `count` bytes at `offset`; false when they are not all in the file.
    bool Read(std::uint64_t offset, std::uint64_t count, std::uint8_t* out) const {
        return file_.IsOpen() && offset <= size_ && count <= size_ - offset &&
               file_.ReadAt(offset, static_cast<std::size_t>(count), out);
    }

private:
    CRegularFile file_;
    std::uint64_t size_ = 0;
};

std::uint64_t LittleEndian(const std::uint8_t* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i > 0; --i) {
        v = (v << 8) | p[i - 1];
    }
    return v;
}

// A field of an ELF structure held as file bytes, at the offset and width <elf.h> gives it.
#define PT_ELF_FIELD(bytes, Type, member)                                                          \
    LittleEndian((bytes) + offsetof(Type, member), sizeof(Type::member))

// The contents of the named section of a little-endian ELF file of one class.
template <typename Ehdr, typename Shdr>
std::optional<std::string> FindSection(const ModuleFile& file, std::string_view wanted) {
    std::uint8_t eh[sizeof(Ehdr)];
    if (!file.Read(0, sizeof eh, eh)) {
        return std::nullopt;
    }
    const std::uint64_t shoff = PT_ELF_FIELD(eh, Ehdr, e_shoff);
    const std::uint64_t shentsize = PT_ELF_FIELD(eh, Ehdr, e_shentsize);
    std::uint64_t shnum = PT_ELF_FIELD(eh, Ehdr, e_shnum);
    std::uint64_t shstrndx = PT_ELF_FIELD(eh, Ehdr, e_shstrndx);
    if (shoff == 0 || shentsize < sizeof(Shdr)) {
        return std::nullopt;
    }
    std::uint8_t sh[sizeof(Shdr)];
    const auto readHeader = [&](std::uint64_t index) {
        // index < shnum is bounded below, so index * shentsize cannot overflow.
        const std::uint64_t at = index * shentsize;
        return index < shnum && at <= UINT64_MAX - shoff && file.Read(shoff + at, sizeof sh, sh);
    };
    if (shnum == 0 || shstrndx == SHN_XINDEX) {
        // Many sections: the real count and name table index are kept in section 0.
        if (!file.Read(shoff, sizeof sh, sh)) {
            return std::nullopt;
        }
        if (shnum == 0) {
            shnum = PT_ELF_FIELD(sh, Shdr, sh_size);
        }
        if (shstrndx == SHN_XINDEX) {
            shstrndx = PT_ELF_FIELD(sh, Shdr, sh_link);
        }
    }
    // Every header must lie inside the file (checked per read); this bounds the loop.
    if (shnum > (kMaxNameTableBytes / sizeof(Shdr)) || !readHeader(shstrndx)) {
        return std::nullopt;
    }
    if (PT_ELF_FIELD(sh, Shdr, sh_type) == SHT_NOBITS) {
        return std::nullopt;
    }
    const std::uint64_t namesSize = PT_ELF_FIELD(sh, Shdr, sh_size);
    if (namesSize > kMaxNameTableBytes) {
        return std::nullopt;
    }
    std::string names(namesSize, '\0');
    if (!file.Read(PT_ELF_FIELD(sh, Shdr, sh_offset), namesSize,
                   reinterpret_cast<std::uint8_t*>(names.data()))) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < shnum; ++i) {
        if (!readHeader(i)) {
            return std::nullopt;
        }
        const std::uint64_t nameAt = PT_ELF_FIELD(sh, Shdr, sh_name);
        if (nameAt >= names.size()) {
            continue;
        }
        const std::size_t end = names.find('\0', nameAt);
        if (end == std::string::npos ||
            std::string_view(names).substr(nameAt, end - nameAt) != wanted) {
            continue;
        }
        const std::uint64_t size = PT_ELF_FIELD(sh, Shdr, sh_size);
        if (PT_ELF_FIELD(sh, Shdr, sh_type) == SHT_NOBITS || size > kMaxBlockBytes) {
            return std::nullopt;
        }
        std::string contents(size, '\0');
        if (!file.Read(PT_ELF_FIELD(sh, Shdr, sh_offset), size,
                       reinterpret_cast<std::uint8_t*>(contents.data()))) {
            return std::nullopt;
        }
        return contents;
    }
    return std::nullopt;
}

#undef PT_ELF_FIELD

// "040904e4" -> 0x0409; nullopt unless 4 hex digits.
std::optional<std::uint16_t> Hex16(std::string_view s) {
    std::uint16_t v = 0;
    for (char c : s) {
        const int d = detail::HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        v = static_cast<std::uint16_t>((v << 4) | d);
    }
    return v;
}

} // namespace

std::optional<VersionBlock> VersionBlock::ReadFromFile(const std::string& path) {
    const ModuleFile file(path);
    std::uint8_t ident[EI_NIDENT];
    if (!file.Read(0, sizeof ident, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    std::optional<std::string> section;
    if (ident[EI_CLASS] == ELFCLASS64) {
        section = FindSection<Elf64_Ehdr, Elf64_Shdr>(file, kSectionName);
    } else if (ident[EI_CLASS] == ELFCLASS32) {
        section = FindSection<Elf32_Ehdr, Elf32_Shdr>(file, kSectionName);
    }
    if (!section) {
        return std::nullopt;
    }
    return Parse(*section);
}

std::optional<VersionBlock> VersionBlock::Parse(const std::string& sectionBytes) {
    // The block ends at its NUL; anything after it (padding, another block) is not ours. A
    // block without it has been cut short, and its last value may be cut too.
    const std::size_t nul = sectionBytes.find('\0');
    if (nul == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view text = std::string_view(sectionBytes).substr(0, nul);
    if (text.substr(0, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    VersionBlock block;
    block.size_ = nul + 1;
    std::size_t pos = kMagic.size();
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        const std::size_t tab = line.find('\t');
        if (tab != std::string_view::npos) {
            // The first entry of a path holds, as a resource lookup finds the first.
            block.entries_.emplace(detail::FoldCase(line.substr(0, tab)),
                                   std::string(line.substr(tab + 1)));
        }
        pos = end + 1;
    }
    return block;
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> VersionBlock::Translations() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    const auto value = Query(std::string(kTranslationPath));
    if (!value) {
        return out;
    }
    std::size_t pos = 0;
    while (pos < value->size()) {
        const std::size_t start = value->find_first_not_of(" \t", pos);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = value->find_first_of(" \t", start);
        if (end == std::string::npos) {
            end = value->size();
        }
        const std::string_view entry = std::string_view(*value).substr(start, end - start);
        if (entry.size() == 8) {
            const auto language = Hex16(entry.substr(0, 4));
            const auto codePage = Hex16(entry.substr(4, 4));
            if (language && codePage) {
                out.emplace_back(*language, *codePage);
            }
        }
        pos = end;
    }
    return out;
}

std::optional<std::string> VersionBlock::Query(const std::string& path) const {
    const auto it = entries_.find(detail::FoldCase(path));
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace platform
