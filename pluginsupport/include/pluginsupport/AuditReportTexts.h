// The labels and messages of the HTML audit reports that the key-system and data-key plug-ins
// fill from one template: their string-table numbers, the same in both plug-ins, and their
// English texts, which each of those plug-ins puts into its own string table so that its
// satellites translate them. No Qt.
#pragma once

#include <cstdint>

#include "platform/resource_tables.h"

inline constexpr std::uint32_t kIdsProductName = 128;       // "PanTegra"
inline constexpr std::uint32_t kIdsAuditReportName = 61314; // "AuditReport"
inline constexpr std::uint32_t kIdsReportTemplateMissing = 61343;
inline constexpr std::uint32_t kIdsAuditDate = 61345;
inline constexpr std::uint32_t kIdsMachineSerial = 61346;
inline constexpr std::uint32_t kIdsResetDate = 61347;
inline constexpr std::uint32_t kIdsCounters = 61348;
inline constexpr std::uint32_t kIdsPartials = 61349;
inline constexpr std::uint32_t kIdsTotals = 61350;
// The counters 1 to 13, in their order.
inline constexpr std::uint32_t kIdsNotes = 61351;
inline constexpr std::uint32_t kIdsCoins = 61352;
inline constexpr std::uint32_t kIdsLoadedOnKey = 61353;
inline constexpr std::uint32_t kIdsDownloadedFromKey = 61354;
inline constexpr std::uint32_t kIdsSale = 61355;
inline constexpr std::uint32_t kIdsNegativeVend = 61356;
inline constexpr std::uint32_t kIdsOverpay = 61357;
inline constexpr std::uint32_t kIdsSaleFailures = 61358;
inline constexpr std::uint32_t kIdsBonus = 61359;
inline constexpr std::uint32_t kIdsDiscountKeys = 61360;
inline constexpr std::uint32_t kIdsVipKeys = 61361;
inline constexpr std::uint32_t kIdsFreeKeys = 61362;
inline constexpr std::uint32_t kIdsMaintenanceKeys = 61363;
inline constexpr std::uint32_t kIdsTotalByValues = 61365;
inline constexpr std::uint32_t kIdsTotalByProducts = 61366;
inline constexpr std::uint32_t kIdsCash = 61367;
inline constexpr std::uint32_t kIdsKey = 61368;
inline constexpr std::uint32_t kIdsSerialNumber = 61407;
inline constexpr std::uint32_t kIdsBail = 61423;
inline constexpr std::uint32_t kIdsTotalBail = 61424;
inline constexpr std::uint32_t kIdsBailKeys = 61425;
inline constexpr std::uint32_t kIdsBailResetDate = 61426;
// The report's title (the template's "RID_REPORT_TITLE").
inline constexpr std::uint32_t kIdsReportTitle = 61450;

// The English texts of the numbers above.
inline constexpr PantegraStringEntry kAuditReportEnglish[] = {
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
    {kIdsReportTitle, "Audit report"},
};

// The English text of a number above; nullptr for any other number.
const char* AuditReportEnglishText(std::uint32_t id);
