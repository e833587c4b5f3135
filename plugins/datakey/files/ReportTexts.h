// String-table numbers of the texts the data key's exports and report use, and their English
// texts for a caller without a language module. No Qt: the window looks the numbers up in the
// active language's table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/resource_tables.h"
#include "pluginsupport/AuditReportTexts.h"

namespace tallivon {

inline constexpr std::uint32_t kIdsNotAvailable = 61369;
inline constexpr std::uint32_t kIdsOperator = 61397;
inline constexpr std::uint32_t kIdsMemoryAllocationError = 61262;

// A text by its string-table number.
using TextLookup = std::function<std::string(std::uint32_t id)>;

// The English texts of the numbers above; the plug-in's string table holds them with the
// shared report's texts.
inline constexpr PantegraStringEntry kReportEnglish[] = {
    {kIdsNotAvailable, "N.A."},
    {kIdsOperator, "Operator"},
    {kIdsMemoryAllocationError, "Memory allocation error!"},
};

// The English text of a number above or of the shared report's, or an empty text for any
// other number.
std::string EnglishReportText(std::uint32_t id);

} // namespace tallivon
