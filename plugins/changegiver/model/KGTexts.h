// The change-giver plug-in's texts as plain data: message and label ids with their built-in
// English texts. The windows expose the same table through the plug-in's resource module, so
// that a satellite can replace it; code below the windows only names ids.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace cambiora {

// Configuration-image file operations.
inline constexpr std::uint32_t kIdsAskCreateFile = 301;
inline constexpr std::uint32_t kIdsFileLengthWrong = 302;
inline constexpr std::uint32_t kIdsAskFileCorrupted = 303;
inline constexpr std::uint32_t kIdsCannotAccessFile = 304;
inline constexpr std::uint32_t kIdsSavedConfiguration = 305;
inline constexpr std::uint32_t kIdsErrorSavingConfiguration = 306;
inline constexpr std::uint32_t kIdsErrorOpeningFile = 307;
inline constexpr std::uint32_t kIdsErrorReadingFile = 308;

// Audit report: messages.
inline constexpr std::uint32_t kIdsAuditCannotAccessFile = 160;
inline constexpr std::uint32_t kIdsAuditCorrupted = 161;
inline constexpr std::uint32_t kIdsCannotReadTemplate = 162;
inline constexpr std::uint32_t kIdsCannotExtractIds = 163;
inline constexpr std::uint32_t kIdsErrorSavingReport = 164;

// One entry of the text table.
struct TextEntry {
    std::uint32_t id;
    const char* text;
};

// The built-in table, sorted by id.
std::span<const TextEntry> BuiltInTexts();

// The built-in text of `id`; empty when the table has none.
std::string_view BuiltInText(std::uint32_t id);

// Answers a text id with the text to use (empty when there is none); the windows pass their
// resource module's look-up, so that a satellite's texts reach the report.
using TextLookup = std::function<std::string(std::uint32_t)>;
TextLookup BuiltInLookup();

} // namespace cambiora
