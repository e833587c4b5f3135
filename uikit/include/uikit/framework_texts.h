// The framework's own messages: what a failed data exchange says, the refusal of a file beyond
// its bound, the notice of a report that could not be opened. They speak the language the
// program set for the framework (framework_language.h), else English.
#pragma once

#include <cstdint>

#include <QString>

namespace uikit {

class CTranslatedTexts;

enum class FrameworkText : std::uint32_t {
    EnterInteger = 1,     // "Enter an integer."
    EnterPositiveInteger, // "Enter a positive integer."
    EnterIntegerBetween,  // "Enter an integer between %1 and %2."
    EnterNumber,          // "Enter a number."
    EnterNumberBetween,   // "Enter a number between %1 and %2."
    EnterNoMoreThan,      // "Enter no more than %1 characters."
    ReportNotOpened,      // %1 the report's path, %2 the reason
    FileBeyondBound,      // %1 the file, %2 the bound ("64 MB")
    NotRegularFile,       // %1 the file
};

QString FrameworkString(FrameworkText id);

// Every language's tables, for checking them against each other.
const CTranslatedTexts& FrameworkTexts();

} // namespace uikit
