// The library's version septet, read from the version block of libSerilon.so in the
// library's own folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace serilon {

// "ProductVersion" and "FileVersion" of a module file under its last translation; a value
// the block lacks (or a file without a block) is nullopt.
struct ModuleVersionTexts {
    std::optional<std::string> productVersion;
    std::optional<std::string> fileVersion;
};
ModuleVersionTexts ReadVersionTexts(const std::string& modulePath);

// The comma-separated fields of a version text, each read as a decimal number (leading
// blanks skipped, digits up to the first other character; none gives 0).
std::vector<std::int64_t> VersionFields(const std::string& text);

} // namespace serilon
