/*
 * Reads the version strings of a library file and turns them into numbers for
 * CCT_GetCurrentDllInfo. ReadVersionTexts takes a string table named by the file's translation
 * table and queries ProductVersion and FileVersion from it. VersionFields splits a text at commas,
 * and DecimalPrefix reads the leading digits of each field.
 */
#include "version_info.h"

#include <platform/dynload.h>
#include <platform/path_text.h>
#include <platform/version_block.h>
#include <serilon/Serilon.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace serilon {
namespace {

constexpr const char* kLibraryFileName = "libSerilon.so";

// Saturates instead of overflowing on absurdly long digit runs.
std::int64_t DecimalPrefix(const std::string& text, std::size_t pos, std::size_t end) {
    // Leading blanks and tabs are skipped, and parsing stops at the first non-digit, so " 3a"
    // gives 3 and an empty field gives 0.
    while (pos < end && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    for (; pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // Clamping at each digit keeps value at or below 2147483647, so value * 10 stays far
        // inside int64; for example "99999999999" yields 2147483647.
        value = std::min(kLimit, value * 10 + (text[pos] - '0'));
    }
    return value;
}

} // namespace

ModuleVersionTexts ReadVersionTexts(const std::string& modulePath) {
    const auto block = platform::VersionBlock::ReadFromFile(modulePath);
    if (!block) {
        return {};
    }
    // The last entry of the translation table names the string table to read.
    std::string prefix;
    const auto translations = block->Translations();
    if (!translations.empty()) {
        char text[32];
        // For example, a translation of (1, 2) gives \StringFileInfo\00010002\. With no
        // translations the prefix stays empty and the keys are queried bare.
        std::snprintf(text, sizeof text, "\\StringFileInfo\\%04x%04x\\", translations.back().first,
                      translations.back().second);
        prefix = text;
    }
    return {block->Query(prefix + "ProductVersion"), block->Query(prefix + "FileVersion")};
}

std::vector<std::int64_t> VersionFields(const std::string& text) {
    std::vector<std::int64_t> fields;
    std::size_t start = 0;
    for (;;) {
        // A text with n commas gives n + 1 fields. An empty text gives one field of 0, and "1,
        // 2,,x" gives 1, 2, 0, 0.
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        fields.push_back(DecimalPrefix(text, start, end));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

} // namespace serilon

void CCT_GetCurrentDllInfo(std::uint8_t* productMajor, std::uint8_t* productMinor,
                           std::uint8_t* productRelease, std::uint8_t* buildNumber,
                           std::uint8_t* day, std::uint8_t* month, std::int32_t* year) {
    // The library reports the version of the file of its own name in its own folder.
    static const int kAnchor = 0;
    const std::string folder = platform::DirectoryOf(platform::ModulePathOf(&kAnchor));
    const auto texts = serilon::ReadVersionTexts(folder + "/" + serilon::kLibraryFileName);
    auto product = serilon::VersionFields(texts.productVersion.value_or(""));
    auto file = serilon::VersionFields(texts.fileVersion.value_or(""));
    product.resize(4, 0); // fields a text lacks (all of them for a missing block) read as 0
    file.resize(3, 0);
    auto put = [](auto* out, std::int64_t value) {
        if (out != nullptr) {
            *out = static_cast<std::remove_pointer_t<decltype(out)>>(value);
        }
    };
    put(productMajor, product[0]);
    put(productMinor, product[1]);
    put(productRelease, product[2]);
    put(buildNumber, product[3]);
    put(day, file[0]);
    put(month, file[1]);
    put(year, file[2]);
}
