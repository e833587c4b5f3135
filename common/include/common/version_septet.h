// The seven version outputs of Device_GetDllVersion (and of the ccTalk library's own
// version call), taken from a module's "ProductVersion" and "FileVersion" texts.
// "FileVersion" holds the release date and build: "day, month, year, build".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pantegra {

class CVersionInfo;

struct VersionSeptet {
    std::uint8_t productMajor = 0;
    std::uint8_t productMinor = 0;
    std::uint8_t productRelease = 0;
    std::uint8_t buildNumber = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::int32_t year = 0;
};

// Field `index` (0-based) of a comma-separated version text, read as a decimal number:
// leading blanks skipped, reading stops at the first character that is not a digit.
// A missing text or field, or one without digits, gives 0. Callers narrow the result to
// their output's width (keeping the low bits).
std::uint32_t VersionField(const std::optional<std::string>& text, std::size_t index);

// Product major, minor and release from the first three fields of the product version;
// day, month, year and build from the four fields of the file version.
VersionSeptet ParseVersionSeptet(const std::optional<std::string>& productVersion,
                                 const std::optional<std::string>& fileVersion);
VersionSeptet ParseVersionSeptet(const CVersionInfo& info);

// Writes the septet to Device_GetDllVersion's outputs (a null output is skipped) and
// returns 1, the export's result.
std::int32_t WriteVersionSeptet(const VersionSeptet& septet, std::uint8_t* productMajor,
                                std::uint8_t* productMinor, std::uint8_t* productRelease,
                                std::uint8_t* buildNumber, std::uint8_t* day, std::uint8_t* month,
                                std::int32_t* year);

} // namespace pantegra
