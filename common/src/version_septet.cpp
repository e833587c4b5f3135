/*
 * Turns a module's comma-separated version texts into seven numbers and hands them out through
 * optional output pointers. VersionField reads one numeric field of a text. ParseVersionSeptet
 * takes the product major, minor and release from the product text, and the day, month, year and
 * build from the file text. It works on two texts or straight on a CVersionInfo.
 * WriteVersionSeptet copies the result to whichever outputs the caller passes.
 */
#include "common/version_septet.h"

#include "common/version_info.h"

namespace pantegra {

// Returns the number at the start of field `index` (counted from 0), or 0 when the text is absent,
// has too few commas, or the field has no leading digit; for "300,1x2,  7.5, -4", fields 1, 2 and
// 3 give 1, 7 and 0.
std::uint32_t VersionField(const std::optional<std::string>& text, std::size_t index) {
    if (!text) {
        return 0;
    }
    const std::string& s = *text;
    std::size_t pos = 0;
    // Each pass steps just past one more comma, so for index 2 the search starts after the second
    // comma.
    for (std::size_t field = 0; field < index; ++field) {
        pos = s.find(',', pos);
        if (pos == std::string::npos) {
            return 0;
        }
        ++pos;
    }
    // Only spaces and tabs are skipped, which allows "2, 1, 5, 0" but makes a sign such as "-4"
    // read as 0.
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) {
        ++pos;
    }
    // Counting modulo 2^32 keeps an overlong number defined; callers keep the low bits.
    std::uint32_t value = 0;
    // Stops at the first non-digit, so "7.5" gives 7.
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
        value = value * 10u + static_cast<std::uint32_t>(s[pos] - '0');
    }
    return value;
}

// The casts to std::uint8_t keep the low 8 bits, so a major of "300" becomes 44; only the year
// keeps 32 bits.
VersionSeptet ParseVersionSeptet(const std::optional<std::string>& productVersion,
                                 const std::optional<std::string>& fileVersion) {
    VersionSeptet v;
    v.productMajor = static_cast<std::uint8_t>(VersionField(productVersion, 0));
    v.productMinor = static_cast<std::uint8_t>(VersionField(productVersion, 1));
    v.productRelease = static_cast<std::uint8_t>(VersionField(productVersion, 2));
    v.day = static_cast<std::uint8_t>(VersionField(fileVersion, 0));
    v.month = static_cast<std::uint8_t>(VersionField(fileVersion, 1));
    v.year = static_cast<std::int32_t>(VersionField(fileVersion, 2));
    v.buildNumber = static_cast<std::uint8_t>(VersionField(fileVersion, 3));
    return v;
}

VersionSeptet ParseVersionSeptet(const CVersionInfo& info) {
    return ParseVersionSeptet(info.GetProductVersion(), info.GetFileVersion());
}

std::int32_t WriteVersionSeptet(const VersionSeptet& septet, std::uint8_t* productMajor,
                                std::uint8_t* productMinor, std::uint8_t* productRelease,
                                std::uint8_t* buildNumber, std::uint8_t* day, std::uint8_t* month,
                                std::int32_t* year) {
    // One generic helper serves both the std::uint8_t and std::int32_t outputs and leaves null
    // pointers untouched.
    const auto put = [](auto* out, auto value) {
        if (out != nullptr) {
            *out = value;
        }
    };
    put(productMajor, septet.productMajor);
    put(productMinor, septet.productMinor);
    put(productRelease, septet.productRelease);
    put(buildNumber, septet.buildNumber);
    put(day, septet.day);
    put(month, septet.month);
    put(year, septet.year);
    // The result is 1 whichever outputs were null.
    return 1;
}

} // namespace pantegra
