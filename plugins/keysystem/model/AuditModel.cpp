/*
 * Models the audit page: reads the counters and reset dates into a local copy and commits them
 * only when every counted read succeeded, runs one of four resets followed by a pause and a read
 * back, derives which rows and groups are active from reader kind, operating mode and bail flag,
 * and packs the figures for the detailed window. operatingMode_ is set by SetReader or
 * SetOperatingMode and is consulted by both ReadFromDevice and Enabling. The free functions format
 * money and dates with fixed printf formats.
 */
#include "model/AuditModel.h"

#include <cmath>
#include <cstdio>
#include <thread>

#include "model/ReadDate.h"
#include "model/ReaderInfo.h"

namespace tolvane {
namespace {

// Output longer than 63 characters is cut short by snprintf; the result always ends within the
// buffer.
template <class... A> std::string Printf(const char* format, A... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Rows by number (1-based) in the reader kind's and mode's table.
constexpr int kNegativeVendRow = 6;
constexpr int kVipDiscountRow = 11;
constexpr int kBonusKeysRow = 14;

} // namespace

std::string ScaledMoneyText(double value, std::uint8_t decimals) {
    // The format is made of the decimals as the page always made it.
    const std::string format = Printf("%%11.%df", static_cast<int>(decimals));
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

std::string MoneyText(std::uint32_t amount, std::uint8_t decimals) {
    // The amount is scaled by 10^decimals before formatting: 12345 with 2 decimals becomes 123.45,
    // shown as "     123.45" (padded to 11).
    return ScaledMoneyText(static_cast<double>(amount) / std::pow(10.0, decimals), decimals);
}

std::string ResetDateText(const DateRecord& d) {
    // Year holds an offset from 2000, so a stored 5 prints as 2005.
    return Printf("%2d-%02d-%4d   %2d:%02d:%02d", d.day, d.month, 2000 + d.year, d.hour, d.minute,
                  d.second);
}

CAuditDialogModel::CAuditDialogModel() = default;

void CAuditDialogModel::SetReader(const ReaderContext& reader) {
    CPageModel::SetReader(reader);
    // The mode comes from the reader context here; a later SetOperatingMode overwrites it.
    operatingMode_ = reader.operatingMode;
}

// Only the bail flag is kept; the two serials are ignored by this page.
void CAuditDialogModel::SetReaderIdentity(std::uint32_t, std::uint32_t, std::uint32_t bailEnable) {
    bailEnabled_ = bailEnable;
}

bool CAuditDialogModel::ReadFromDevice(CProtocolManager& manager) {
    // Read into a copy: the page shows figures only from a read that succeeded whole, never
    // what a failing read left, nor the bail defaults of a reader that did not answer at all.
    struct {
        std::array<std::uint32_t, kCounterCount> partialCounters{}, totalCounters{};
        DateRecord partialReset, totalReset, bailReset, happyHourReset;
        std::uint32_t bailTotal = 0, happyHour1 = 0, happyHour2 = 0;
        std::uint16_t bailKeys = 0;
    } r;
    // Each read is called before "&& ok", so every read is still attempted after an earlier one
    // failed.
    bool ok = manager.ReadPartialCounters(r.partialCounters.data()) != 0;
    ok = ReadDate(manager, r.partialReset, &CProtocolManager::ReadPartialResetDate) && ok;
    ok = manager.ReadTotalCounters(r.totalCounters.data()) != 0 && ok;
    ok = ReadDate(manager, r.totalReset, &CProtocolManager::ReadTotalResetDate) && ok;
    // Bail reads never touch ok: a failure zeroes the figures instead of failing the page.
    if (manager.ReadBailCounters(&r.bailTotal, &r.bailKeys) == 0) {
        r.bailTotal = 0;
        r.bailKeys = 0;
    }
    if (!ReadDate(manager, r.bailReset, &CProtocolManager::ReadBailResetDate)) {
        r.bailReset = kNoBailReset;
    }
    // A legacy reader in MDB mode has no happy hour: those figures keep their values.
    const bool happyHour = IsModBus(Reader().deviceKind) || operatingMode_ != kLegacyModeMdb;
    if (happyHour) {
        ok = manager.ReadHappyHourCounters(&r.happyHour1, &r.happyHour2) != 0 && ok;
        ok = ReadDate(manager, r.happyHourReset, &CProtocolManager::ReadHappyHourResetDate) && ok;
    }
    // Nothing is committed on failure, so the members keep the figures of the last complete read.
    if (!ok) {
        return false;
    }
    partialCounters = r.partialCounters;
    partialReset = r.partialReset;
    totalCounters = r.totalCounters;
    totalReset = r.totalReset;
    bailTotal = r.bailTotal;
    bailKeys = r.bailKeys;
    bailReset = r.bailReset;
    // Without happy hour the previous happy-hour figures and date stay as they were.
    if (happyHour) {
        happyHour1 = r.happyHour1;
        happyHour2 = r.happyHour2;
        happyHourReset = r.happyHourReset;
    }
    return true;
}

CAuditDialogModel::ResetOutcome CAuditDialogModel::Reset(CProtocolManager& manager,
                                                         AuditReset which,
                                                         std::chrono::milliseconds pause) {
    // Both values are handed unchanged to each of the four reset calls.
    constexpr std::uint32_t kTimeout = 500;
    constexpr std::uint32_t kStep = 10;
    int confirmed = 0;
    switch (which) {
    case AuditReset::Partial:
        confirmed = manager.ResetPartialCounters(kTimeout, kStep);
        break;
    case AuditReset::Totals:
        confirmed = manager.ResetTotalCounters(kTimeout, kStep);
        break;
    case AuditReset::Bail:
        confirmed = manager.ResetBailCounters(kTimeout, kStep);
        break;
    case AuditReset::HappyHour:
        confirmed = manager.ResetHappyHourCounters(kTimeout, kStep);
        break;
    }
    // The read back waits out the pause, 1000 ms by default (kResetPause).
    std::this_thread::sleep_for(pause);
    ResetOutcome outcome;
    outcome.confirmed = confirmed != 0;
    // The read back runs whether or not the reader confirmed the reset.
    outcome.read = ReadFromDevice(manager);
    return outcome;
}

AuditEnabling CAuditDialogModel::Enabling() const {
    AuditEnabling e;
    // Rows start enabled; a mode that is neither executive/parallel nor MDB keeps them all, and
    // details stays unset.
    e.rows.fill(true);
    const bool modbus = IsModBus(Reader().deviceKind);
    const std::uint16_t mode = operatingMode_;
    const bool executiveOrParallel =
        modbus ? (mode == kModeExecutive || mode == kModBusModeParallel)
               : (mode == kModeExecutive || mode == kLegacyModeParallelMono ||
                  mode == kLegacyModeParallelMulti);
    const bool mdb = modbus ? mode == kModBusModeMdb : mode == kLegacyModeMdb;
    if (executiveOrParallel) {
        // Row numbers are 1-based, so row 6 is index 5.
        e.rows[kNegativeVendRow - 1] = false;
        e.rows[kVipDiscountRow - 1] = modbus;
        e.rows[kBonusKeysRow - 1] = modbus;
        e.happyHourResetCaption = false;
        e.details = true;
    } else if (mdb) {
        e.rows.fill(false);
        // In MDB only rows 3, 4, 10, 12 and 13 stay, plus rows 6 and 11 on a ModBus reader.
        for (int row : {3, 4, 10, 12, 13}) {
            e.rows[row - 1] = true;
        }
        e.rows[kNegativeVendRow - 1] = modbus;
        e.rows[kVipDiscountRow - 1] = modbus;
        e.happyHour = false;
        e.happyHourResetCaption = false;
        e.details = false;
    }
    // The deposit group depends only on the bail flag, in every mode.
    e.deposit = bailEnabled_ != 0;
    return e;
}

AuditDetailHandOver CAuditDialogModel::DetailHandOver() const {
    AuditDetailHandOver h;
    const DateRecord& p = partialReset;
    // Unlike ResetDateText, month, minute and second here are space-padded, not zero-padded.
    h.partialResetText = Printf("%2d-%2d-%4d - %2d:%2d:%2d", p.day, p.month, 2000 + p.year, p.hour,
                                p.minute, p.second);
    // Two-digit year, month, day: year 5, month 3, day 9 gives "050309".
    h.partialResetDate = Printf("%02d%02d%02d", p.year, p.month, p.day);
    h.partialResetTime = Printf("%02d%02d%02d", p.hour, p.minute, p.second);
    h.priceLineCount = Reader().priceLines;
    h.bailTotal = bailTotal;
    h.bailKeys = bailKeys;
    h.bailResetDate = Printf("%02d%02d%02d", bailReset.year, bailReset.month, bailReset.day);
    for (std::size_t i = 0; i < h.partialCounters.size(); ++i) {
        h.partialCounters[i] = partialCounters[i];
        h.totalCounters[i] = totalCounters[i];
    }
    h.happyHour1 = happyHour1;
    h.happyHour2 = happyHour2;
    // The sum is uint32 arithmetic and wraps past 2^32 - 1.
    h.happyHourTotal = happyHour1 + happyHour2;
    h.happyHourResetDay = happyHourReset.day;
    h.happyHourResetMonth = happyHourReset.month;
    h.happyHourResetYear = happyHourReset.year;
    h.currencyDecimals = Reader().currencyDecimals;
    h.deviceKind = Reader().deviceKind;
    return h;
}

} // namespace tolvane
