// The "Audit" page without its widgets: the reader's fourteen partial and fourteen total
// counters with their reset dates, the bail / pre-charge figures and the happy-hour counters,
// their texts, which rows the reader's kind and mode make active, the four resets, and what
// "Details" hands to the detailed accounting window.
//
// Threads: ReadFromDevice and the resets run on a worker with the bus token held; the texts,
// the enabling and the hand-over are taken on the user-interface thread while it holds the
// token. No Qt.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "files/AuditFigures.h"
#include "model/PageModel.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {

// Money as the pages show it: the amount divided by 10^decimals, in the format "%%11.%df"
// makes of the decimals (right-aligned in 11 characters).
std::string MoneyText(std::uint32_t amount, std::uint8_t decimals);
// A value already divided by 10^decimals, in the same format.
std::string ScaledMoneyText(double value, std::uint8_t decimals);
// A reset date: "%2d-%02d-%4d   %2d:%02d:%02d" of day, month, 2000 + year, hour, minute,
// second.
std::string ResetDateText(const DateRecord& date);

enum class AuditReset { Partial, Totals, Bail, HappyHour };

// Which parts of the page are active (after a read, by reader kind, mode and bail flag).
struct AuditEnabling {
    std::array<bool, kCounterCount> rows{}; // caption and value in both columns
    bool happyHour = true;                  // group, captions, values and its button
    bool happyHourResetCaption = true;      // its "Last Reset : " caption
    std::optional<bool> details;            // nothing: left as it is
    bool deposit = false;                   // group, captions, values and its button
};

class CAuditDialogModel : public CAuditModel {
public:
    static constexpr std::chrono::milliseconds kResetPause{1000};
    // The bail reset date shown when the reader cannot tell it: 1-01-2000 0:00:00.
    static constexpr DateRecord kNoBailReset{0, 0, 0, 1, 1, 0};

    CAuditDialogModel();

    void SetReader(const ReaderContext& reader) override;
    void SetOperatingMode(std::uint16_t mode) override { operatingMode_ = mode; }
    void SetReaderIdentity(std::uint32_t readerSerial, std::uint32_t machineSerial,
                           std::uint32_t bailEnable) override;
    // The reads that count: counters and their dates, and the happy-hour ones where the reader
    // has them; the bail reads fall back to 0 and 1-01-2000 and never fail the page. The
    // figures change only when every counted read succeeded: false leaves them as they were.
    bool ReadFromDevice(CProtocolManager& manager) override;
    // A reset, the pause, then the counters read back.
    struct ResetOutcome {
        bool confirmed = false; // the reader confirmed the reset
        bool read = false;      // the counters were read back whole
    };
    ResetOutcome Reset(CProtocolManager& manager, AuditReset which,
                       std::chrono::milliseconds pause = kResetPause);

    std::uint16_t OperatingMode() const { return operatingMode_; }
    bool BailEnabled() const { return bailEnabled_ != 0; }
    AuditEnabling Enabling() const;
    AuditDetailHandOver DetailHandOver() const;

    std::array<std::uint32_t, kCounterCount> partialCounters{};
    DateRecord partialReset;
    std::array<std::uint32_t, kCounterCount> totalCounters{};
    DateRecord totalReset;
    std::uint32_t bailTotal = 0;
    std::uint16_t bailKeys = 0;
    DateRecord bailReset;
    std::uint32_t happyHour1 = 0;
    std::uint32_t happyHour2 = 0;
    DateRecord happyHourReset;

private:
    std::uint16_t operatingMode_ = 0;
    std::uint32_t bailEnabled_ = 0;
};

} // namespace tolvane
