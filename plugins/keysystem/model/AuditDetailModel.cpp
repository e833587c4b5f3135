/*
 * Holds one detail window's reads and turns them into rows and totals. The constructor fixes how
 * many price lines count, and ReadFromDevice fills the inherited arrays and dates through the
 * protocol manager. The row and total methods pair each value array with its counter array over
 * those lines, dividing by 10^decimals. Reset asks the reader to clear one counter group, waits,
 * then rereads.
 */
#include "model/AuditDetailModel.h"

#include <cmath>
#include <thread>

#include "model/ModeModel.h"
#include "model/ReadDate.h"
#include "model/ReaderInfo.h"

namespace tolvane {

CAuditDetailModel::CAuditDetailModel(const AuditDetailHandOver& handOver)
    : handOver_(handOver),
      priceLineCount_(IsModBus(handOver.deviceKind) ? kModBusPriceLines : handOver.priceLineCount) {
    if (priceLineCount_ > static_cast<std::uint32_t>(kExtendedPriceLines)) {
        priceLineCount_ = kExtendedPriceLines;
    }
}

bool CAuditDetailModel::ReadFromDevice(CProtocolManager& manager) {
    // Only a count of exactly kExtendedPriceLines chooses the extended reads for prices and sales;
    // 50 lines use the shorter ones.
    const bool extended = priceLineCount_ == static_cast<std::uint32_t>(kExtendedPriceLines);
    bool ok = (extended ? manager.ReadExtendedPrices(priceLines.data())
                        : manager.ReadPrices(priceLines.data())) != 0;
    // Each call stands before "&& ok" so it runs even after an earlier read failed; the other way
    // round, short-circuiting would skip every read after the first failure.
    ok = manager.ReadCoinValues(coinValues.data()) != 0 && ok;
    ok = manager.ReadNoteValues(noteValues.data()) != 0 && ok;
    ok = manager.ReadCoinCounters(coinCounts.data()) != 0 && ok;
    ok = manager.ReadNoteCounters(noteCounts.data()) != 0 && ok;
    ok = (extended ? manager.ReadCashSalesByProductExtended(cashSales.data())
                   : manager.ReadCashSalesByProduct(cashSales.data())) != 0 &&
         ok;
    ok = (extended ? manager.ReadKeySalesByProductExtended(keySales.data())
                   : manager.ReadKeySalesByProduct(keySales.data())) != 0 &&
         ok;
    ok = ReadDate(manager, coinResetDate, &CProtocolManager::ReadCoinCountersResetDate) && ok;
    ok = ReadDate(manager, noteResetDate, &CProtocolManager::ReadNoteCountersResetDate) && ok;
    ok = ReadDate(manager, productResetDate, &CProtocolManager::ReadProductCountersResetDate) && ok;
    return ok;
}

bool CAuditDetailModel::Reset(CProtocolManager& manager, DetailReset which,
                              std::chrono::milliseconds pause) {
    int confirmed = 0;
    switch (which) {
    case DetailReset::Coins:
        confirmed = manager.ResetCoinCounters(500, 10);
        break;
    case DetailReset::Notes:
        confirmed = manager.ResetNoteCounters(500, 10);
        break;
    case DetailReset::Products:
        confirmed = manager.ResetProductCounters(500, 20);
        break;
    }
    // The confirmation is kept apart from the return value, which reports only the reread.
    resetConfirmed_ = confirmed != 0;
    // The reread follows the pause whether or not the reader confirmed.
    std::this_thread::sleep_for(pause);
    return ReadFromDevice(manager);
}

// For example, 2 decimals give 100, so a coin value of 50 units is 0.5 and three such coins total
// 1.5 before formatting.
double CAuditDetailModel::Divisor() const {
    return std::pow(10.0, handOver_.currencyDecimals);
}

std::string CAuditDetailModel::Money(double scaled) const {
    return ScaledMoneyText(scaled, handOver_.currencyDecimals);
}

namespace {

template <class Values, class Counts>
std::vector<DetailRow> Rows(const CAuditDetailModel& m, const Values& values, const Counts& counts,
                            std::size_t n, double divisor) {
    std::vector<DetailRow> rows;
    for (std::size_t i = 0; i < n; ++i) {
        // Values become double before the multiplication, so count x value is never computed in
        // integers.
        const double value = static_cast<double>(values[i]);
        rows.push_back({m.Money(value / divisor), std::to_string(counts[i]),
                        m.Money(static_cast<double>(counts[i]) * value / divisor)});
    }
    return rows;
}

template <class Values, class Counts>
double Total(const Values& values, const Counts& counts, std::size_t n, double divisor) {
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        total += static_cast<double>(counts[i]) * static_cast<double>(values[i]) / divisor;
    }
    return total;
}

template <class Lines> std::vector<double> Prices(const Lines& lines, bool cash) {
    std::vector<double> prices;
    // Every price line is copied; Rows and Total read only the first priceLineCount_ of them.
    for (const PriceLine& line : lines) {
        prices.push_back(cash ? line.cashPrice : line.keyPrice);
    }
    return prices;
}

} // namespace

std::vector<DetailRow> CAuditDetailModel::CoinRows() const {
    return Rows(*this, coinValues, coinCounts, kCoinCount, Divisor());
}

std::vector<DetailRow> CAuditDetailModel::NoteRows() const {
    return Rows(*this, noteValues, noteCounts, kNoteCount, Divisor());
}

std::vector<DetailRow> CAuditDetailModel::CashRows() const {
    return Rows(*this, Prices(priceLines, true), cashSales, priceLineCount_, Divisor());
}

std::vector<DetailRow> CAuditDetailModel::KeyRows() const {
    return Rows(*this, Prices(priceLines, false), keySales, priceLineCount_, Divisor());
}

double CAuditDetailModel::CoinTotal() const {
    return Total(coinValues, coinCounts, kCoinCount, Divisor());
}

double CAuditDetailModel::NoteTotal() const {
    return Total(noteValues, noteCounts, kNoteCount, Divisor());
}

double CAuditDetailModel::CashTotal() const {
    return Total(Prices(priceLines, true), cashSales, priceLineCount_, Divisor());
}

double CAuditDetailModel::KeyTotal() const {
    return Total(Prices(priceLines, false), keySales, priceLineCount_, Divisor());
}

std::uint32_t CAuditDetailModel::CashSalesCount() const {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < priceLineCount_; ++i) {
        sum += cashSales[i];
    }
    return sum;
}

std::uint32_t CAuditDetailModel::KeySalesCount() const {
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < priceLineCount_; ++i) {
        sum += keySales[i];
    }
    return sum;
}

AuditIdentification AuditIdentificationOf(const CModeModel* mode) {
    AuditIdentification id;
    // Without a mode model the identification stays default-constructed.
    if (mode == nullptr) {
        return id;
    }
    const CModeValues& v = mode->Values();
    id.readerSerial = v.readerSerial;
    id.machineSerial = v.machineSerial;
    id.locationCode = v.locationCode;
    // Only the mode page's own model carries the currency list; any other mode model, or an index
    // past the list, leaves the currency text as constructed.
    if (const auto* page = dynamic_cast<const CModeDialogModel*>(mode)) {
        const std::vector<std::string>& names = page->CurrencyNames();
        if (v.currencyIndex < names.size()) {
            id.currencyText = names[v.currencyIndex];
        }
    }
    return id;
}

} // namespace tolvane
