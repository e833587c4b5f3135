// What the audit exports of the detailed accounting window take besides the window's figures:
// the reader's identification as the mode page shows it, the plug-in's settings and version
// texts, the user, the moment of the press and the string table. Given as values, so that the
// exports run without a window. No Qt.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "pluginsupport/AuditReportTexts.h"

namespace tolvane {

// String-table numbers of the texts the exports use besides the report's labels.
inline constexpr std::uint32_t kIdsEvaGenerated = 61315;
// The EVA-DTS file could not be written (the file and the reason); the report could not be
// written, or not opened (the file and the reason).
inline constexpr std::uint32_t kIdsEvaNotWritten = 62170;
inline constexpr std::uint32_t kIdsReportNotWritten = 62171;
inline constexpr std::uint32_t kIdsReportNotOpened = 62172;

// A text of the plug-in's string table by its number, in UTF-8.
using TextLookup = std::function<std::string(std::uint32_t id)>;

// The identification the mode page shows.
struct AuditIdentification {
    std::uint32_t readerSerial = 0;
    std::uint32_t machineSerial = 0;
    std::uint32_t locationCode = 0;
    std::string currencyText; // the chosen line of the currency list; empty: none
};

struct AuditExportContext {
    AuditIdentification identification;
    bool extendedEva = false;   // the plug-in setting "ExtendedEVA"
    std::string fileVersion;    // the plug-in's "FileVersion"
    std::string productVersion; // the plug-in's "ProductVersion"
    std::string userName;       // the login name
    std::time_t moment = 0;     // the press: the file name, EA3 and the report's date
    TextLookup texts;           // without one, a text is its number
    std::string Text(std::uint32_t id) const { return texts ? texts(id) : std::to_string(id); }
};

} // namespace tolvane
