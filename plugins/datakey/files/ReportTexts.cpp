#include "files/ReportTexts.h"

#include <utility>

namespace tallivon {
namespace {

constexpr std::pair<std::uint32_t, const char*> kEnglish[] = {
    {kIdsNotAvailable, "N.A."},
    {kIdsOperator, "Operator"},
    {kIdsMemoryAllocationError, "Memory allocation error!"},
};

} // namespace

std::string EnglishReportText(std::uint32_t id) {
    for (const auto& [number, text] : kEnglish) {
        if (number == id) {
            return text;
        }
    }
    const char* shared = AuditReportEnglishText(id);
    return shared != nullptr ? shared : std::string();
}

} // namespace tallivon
