#include "pluginsupport/AuditReportTexts.h"

#include <utility>

namespace {

constexpr std::pair<std::uint32_t, const char*> kEnglish[] = {
    {kIdsProductName, "PanTegra"},
    {kIdsAuditReportName, "AuditReport"},
    {kIdsReportTemplateMissing, "Report template file is missing or damaged!"},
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
    {kIdsSerialNumber, "Serial Number"},
    {kIdsBail, "Bail :"},
    {kIdsTotalBail, "Total Bail"},
    {kIdsBailKeys, "Bail keys"},
    {kIdsBailResetDate, "Bail reset date"},
};

} // namespace

const char* AuditReportEnglishText(std::uint32_t id) {
    for (const auto& [number, text] : kEnglish) {
        if (number == id) {
            return text;
        }
    }
    return nullptr;
}
