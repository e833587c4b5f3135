// Version blocks: every deliverable carries one in its ELF section ".pantegra_version",
// generated at build time by pantegra_version_block() (cmake/Pantegra.cmake).
//
// Layout of the section: the text "PTVERSION1\n", then one entry per line,
// "<query path>\t<value>\n", then a NUL byte. Query paths are the Windows ones:
//   \VarFileInfo\Translation              value: space-separated 8-hex-digit entries,
//                                          language then code page ("040904e4")
//   \StringFileInfo\040904e4\ProductVersion  and the other string values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class VersionBlock {
public:
    // Reads the block from a module file without loading it; nullopt when the file has none.
    static std::optional<VersionBlock> ReadFromFile(const std::string& path);
    // Parses the section contents; nullopt when the text or its closing NUL is missing.
    static std::optional<VersionBlock> Parse(const std::string& sectionBytes);

    // The translation table as (language, code page) pairs, in order.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> Translations() const;
    // A string value by its query path; nullopt when the block has none.
    std::optional<std::string> Query(const std::string& path) const;
    // Size of the raw block in bytes.
    std::size_t Size() const { return size_; }

private:
    std::map<std::string, std::string> entries_;
    std::size_t size_ = 0;
};

} // namespace platform
