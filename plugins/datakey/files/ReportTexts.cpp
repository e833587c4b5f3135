/*
 * Gives the English text of a string-table number, looking first in the plug-in's own table and
 * then in the shared report texts.
 */
#include "files/ReportTexts.h"

namespace tallivon {

std::string EnglishReportText(std::uint32_t id) {
    for (const auto& [number, text] : kReportEnglish) {
        if (number == id) {
            return text;
        }
    }
    const char* shared = AuditReportEnglishText(id);
    return shared != nullptr ? shared : std::string();
}

} // namespace tallivon
