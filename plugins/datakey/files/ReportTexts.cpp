#include "files/ReportTexts.h"

#include <utility>

namespace tallivon {
namespace {

constexpr std::pair<std::uint32_t, const char*> kEnglish[] = {
    {kIdsProductName, "PanTegra"},
    {kIdsAuditReportName, "AuditReport"},
    {kIdsAuditDate, "Audit date"},
    {kIdsMachineSerial, "Machine serial"},
    {kIdsResetDate, "Reset date"},
    {kIdsCounters, "Counters"},
    {kIdsPartials, "Partials"},
    {kIdsTotals, "Totals"},
    {kIdsNotes, "Notes"},
    {kIdsCoins, "Coins"},
    {kIdsLoadedOnKey, "Loaded on key"},
    {kIdsDownloadedFromKey, "Downloaded from Key"},
    {kIdsSale, "Sale"},
    {kIdsNegativeVend, "Negative vend"},
    {kIdsOverpay, "Overpay"},
    {kIdsSaleFailures, "Sale failures"},
    {kIdsBonus, "Bonus"},
    {kIdsDiscountKeys, "Discount keys"},
    {kIdsVipKeys, "VIP keys"},
    {kIdsFreeKeys, "Free keys"},
    {kIdsMaintenanceKeys, "Maintenance keys"},
    {kIdsTotalByValues, "Total by values"},
    {kIdsTotalByProducts, "Total by products"},
    {kIdsCash, "Cash"},
    {kIdsKey, "Key"},
    {kIdsNotAvailable, "N.A."},
    {kIdsOperator, "Operator"},
    {kIdsSerialNumber, "Serial Number"},
    {kIdsBail, "Bail :"},
    {kIdsTotalBail, "Total Bail"},
    {kIdsBailKeys, "Bail keys"},
    {kIdsBailResetDate, "Bail reset date"},
    {kIdsReportTemplateMissing, "Report template file is missing or damaged!"},
    {kIdsMemoryAllocationError, "Memory allocation error!"},
};

} // namespace

std::string EnglishReportText(std::uint32_t id) {
    for (const auto& [number, text] : kEnglish) {
        if (number == id) {
            return text;
        }
    }
    return {};
}

} // namespace tallivon
