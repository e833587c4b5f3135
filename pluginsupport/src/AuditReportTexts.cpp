/*
 * Finds an English report text by its number with a linear scan of kAuditReportEnglish, giving
 * nullptr when no entry matches.
 */
#include "pluginsupport/AuditReportTexts.h"

const char* AuditReportEnglishText(std::uint32_t id) {
    for (const auto& [number, text] : kAuditReportEnglish) {
        if (number == id) {
            return text;
        }
    }
    return nullptr;
}
