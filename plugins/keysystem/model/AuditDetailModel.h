// The "Detailed Accounting" window without its widgets: the audit figures the audit page
// handed over (a snapshot), and what the window reads itself: income by coin and by note,
// sales by price line for cash and for keys, and the reset dates of those three counter
// groups; the rows and totals it shows, and its three resets.
//
// Threads: ReadFromDevice runs on the detail window's own worker, a reset (on a copy of the
// model) on the reader window's command worker. Each protocol operation holds the port lock.
// Everything else runs on the user-interface thread while no read runs. No Qt.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "files/AuditExportContext.h"
#include "files/AuditFigures.h"
#include "model/AuditModel.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {

enum class DetailReset { Coins, Notes, Products };

// One grid row: value (or price), count, and count x value, as shown.
struct DetailRow {
    std::string value;
    std::string count;
    std::string total;
};

// The reads are the model's own fields (priceLines, coinValues, ..., productResetDate).
class CAuditDetailModel : public AuditDetailReads {
public:
    static constexpr std::chrono::milliseconds kResetPause{1000};
    static constexpr std::uint32_t kModBusPriceLines = 50;

    explicit CAuditDetailModel(const AuditDetailHandOver& handOver);

    const AuditDetailHandOver& HandOver() const { return handOver_; }
    // Price lines shown: 50 on every ModBus reader, else the audit page's count (at most 120).
    std::uint32_t PriceLineCount() const { return priceLineCount_; }

    // The ten reads, each whatever the others returned; true when all succeeded.
    bool ReadFromDevice(CProtocolManager& manager);
    // The reset, the pause, then ReadFromDevice's result; ResetConfirmed: whether the reader
    // confirmed the reset.
    bool Reset(CProtocolManager& manager, DetailReset which,
               std::chrono::milliseconds pause = kResetPause);
    bool ResetConfirmed() const { return resetConfirmed_; }

    // Rows and totals; count x value / 10^d in double precision, totals their sums.
    std::vector<DetailRow> CoinRows() const;
    std::vector<DetailRow> NoteRows() const;
    std::vector<DetailRow> CashRows() const;
    std::vector<DetailRow> KeyRows() const;
    double CoinTotal() const;
    double NoteTotal() const;
    double CashTotal() const;
    double KeyTotal() const;
    double GrandTotal() const { return CashTotal() + KeyTotal(); }
    std::uint32_t CashSalesCount() const;
    std::uint32_t KeySalesCount() const;
    std::string Money(double scaled) const;
    // A copy of what the window holds, for its exports.
    AuditDetailFigures Figures() const { return {handOver_, priceLineCount_, *this}; }

private:
    double Divisor() const; // 10^decimals

    AuditDetailHandOver handOver_;
    std::uint32_t priceLineCount_;
    bool resetConfirmed_ = false;
};

class CModeModel;

// The identification the mode page shows, for the exports: the serials, the location code and
// the chosen line of the currency list (empty when the list has no such line, or without a
// mode page). Taken while the bus token is held.
AuditIdentification AuditIdentificationOf(const CModeModel* mode);

} // namespace tolvane
