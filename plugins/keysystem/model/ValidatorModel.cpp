/*
 * Holds the validator page's coin and note channel values and their settings, loads and saves them
 * through settings files, and reads and writes them through the protocol manager. SidesOf turns
 * the reader kind and operating mode into the set of operations used, and reading, writing,
 * sending, listing written amounts and enabling all switch on it. Channels are kept as 32-bit
 * reader units but travel as 16-bit words, so a write is refused when CheckAmounts finds a value
 * over its field. SetCurrencyDecimals rescales the channels before the base page records the new
 * decimals.
 */
#include "model/ValidatorModel.h"

#include <array>

#include <platform/decimal_text.h>

#include "files/SettingsFile.h"
#include "files/ValidatorFile.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"
#include "model/ReaderUnits.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {
namespace {

// The largest value a 16-bit channel word holds: the limit for parsing and the field maximum of
// each written amount.
constexpr std::uint32_t kValidatorWord = 0xFFFF;

// The protocol manager's calls return nonzero on success.
bool Ok(int rc) {
    return rc != 0;
}

// None: nothing to send, taken as success; Unknown: a mode not listed, so reads and writes fail.
enum class Sides { None, CoinsOnly, CoinsAndNotes, Unknown };

// Which operations a reader kind and mode use.
Sides SidesOf(std::uint8_t deviceKind, std::uint16_t mode) {
    if (IsModBus(deviceKind)) {
        switch (mode) {
        case 0:
        case kModBusModeParallel:
            return Sides::CoinsAndNotes;
        case kModBusModeOrvanta:
            return Sides::CoinsOnly;
        case kModBusModeMdb:
            return Sides::None;
        default:
            return Sides::Unknown;
        }
    }
    switch (mode) {
    case 0:
    case kLegacyModeParallelMulti:
        return Sides::CoinsAndNotes;
    case kLegacyModeParallelMono:
        return Sides::CoinsOnly;
    case kLegacyModeMdb:
        return Sides::None;
    default:
        return Sides::Unknown;
    }
}

// Truncates to 16 bits; WriteToDevice checks the amounts before it calls this.
template <std::size_t N> std::array<std::uint16_t, N> Words(const std::array<std::uint32_t, N>& v) {
    std::array<std::uint16_t, N> words{};
    for (std::size_t i = 0; i < N; ++i) {
        words[i] = static_cast<std::uint16_t>(v[i]);
    }
    return words;
}

template <std::size_t N>
void FromWords(const std::array<std::uint16_t, N>& words, std::array<std::uint32_t, N>& v) {
    for (std::size_t i = 0; i < N; ++i) {
        v[i] = words[i];
    }
}

} // namespace

// Rescaling must come before the base call, since Reader() still gives the old decimals until
// then: a coin of 50 units at 2 decimals becomes 500 at 3.
void CValidatorDialogModel::SetCurrencyDecimals(std::uint8_t decimals) {
    const unsigned from = Reader().currencyDecimals;
    if (decimals != from) {
        for (std::uint32_t& c : values_.coins) {
            c = RescaleUnits(c, from, decimals);
        }
        for (std::uint32_t& n : values_.notes) {
            n = RescaleUnits(n, from, decimals);
        }
    }
    CPageModel::SetCurrencyDecimals(decimals);
}

void CValidatorDialogModel::SetOperatingMode(std::uint16_t mode) {
    ReaderContext r = Reader();
    r.operatingMode = mode;
    SetReader(r);
}

bool CValidatorDialogModel::ReadFromDevice(CProtocolManager& m) {
    const bool modbus = IsModBus(Reader().deviceKind);
    CValidatorValues& v = values_;
    std::array<std::uint16_t, kCoinCount> coins = Words(v.coins);
    std::array<std::uint16_t, kNoteCount> notes = Words(v.notes);
    bool ok = true;
    switch (SidesOf(Reader().deviceKind, Reader().operatingMode)) {
    case Sides::None:
        return true;
    case Sides::Unknown:
        return false;
    case Sides::CoinsOnly:
        // A legacy coins-only reader has its own coin settings read, enable before output; a
        // ModBus coins-only reader falls through to the full settings read.
        if (!modbus) {
            std::uint32_t enable = 0, output = 0;
            ok = Ok(m.ReadCoinValidatorSettings(&enable, &output));
            if (ok) {
                v.coinEnable = static_cast<std::int32_t>(enable);
                v.coinOutput = static_cast<std::int32_t>(output);
            }
            // The read call comes before `&& ok` so it runs even after the settings read failed; a
            // failure anywhere still makes the result false.
            ok = Ok(m.ReadCoinValues(coins.data())) && ok;
            FromWords(coins, v.coins);
            return ok;
        }
        [[fallthrough]];
    case Sides::CoinsAndNotes: {
        std::uint32_t s[5] = {};
        // The full settings come back as coin output, coin enable, note output, note enable, then
        // the key flag.
        ok = Ok(m.ReadValidatorSettings(&s[0], &s[1], &s[2], &s[3], &s[4]));
        if (ok) {
            v.coinOutput = static_cast<std::int32_t>(s[0]);
            v.coinEnable = static_cast<std::int32_t>(s[1]);
            v.noteOutput = static_cast<std::int32_t>(s[2]);
            v.noteEnable = static_cast<std::int32_t>(s[3]);
            v.keyRequired = s[4];
        }
        ok = Ok(m.ReadCoinValues(coins.data())) && ok;
        FromWords(coins, v.coins);
        // Checked again because a ModBus coins-only reader arrives here by fallthrough and has no
        // notes.
        if (SidesOf(Reader().deviceKind, Reader().operatingMode) == Sides::CoinsAndNotes) {
            ok = Ok(m.ReadNoteValues(notes.data())) && ok;
            FromWords(notes, v.notes);
        }
        return ok;
    }
    }
    return false;
}

// Unknown counts as sending, so WriteAll tries the page and, since WriteToDevice returns false for
// it, lists it as failed.
bool CValidatorDialogModel::SendsToReader() const {
    return SidesOf(Reader().deviceKind, Reader().operatingMode) != Sides::None;
}

bool CValidatorDialogModel::WriteToDevice(CProtocolManager& m) {
    const Sides sides = SidesOf(Reader().deviceKind, Reader().operatingMode);
    if (sides == Sides::None) {
        return true;
    }
    if (sides == Sides::Unknown) {
        return false;
    }
    const CValidatorValues& v = values_;
    // Never sent as low bits: a value that no longer fits (after a change of decimals) stops
    // the page's write.
    if (CheckAmounts(Reader().currencyDecimals)) {
        return false;
    }
    const auto coins = Words(v.coins);
    const auto notes = Words(v.notes);
    const auto u = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
    bool ok = true;
    // The legacy coins-only call takes enable before output, the reverse of the full settings
    // write.
    if (sides == Sides::CoinsOnly && !IsModBus(Reader().deviceKind)) {
        ok = Ok(m.WriteCoinValidatorSettings(u(v.coinEnable), u(v.coinOutput)));
        return Ok(m.WriteCoinValues(coins.data())) && ok;
    }
    // Each later write runs even after an earlier one failed; the result is true only when all of
    // them succeeded.
    ok = Ok(m.WriteValidatorSettings(u(v.coinOutput), u(v.coinEnable), u(v.noteOutput),
                                     u(v.noteEnable), v.keyRequired));
    ok = Ok(m.WriteCoinValues(coins.data())) && ok;
    if (sides == Sides::CoinsAndNotes) {
        ok = Ok(m.WriteNoteValues(notes.data())) && ok;
    }
    return ok;
}

// One entry per channel, coins and then notes only where the mode uses them, each numbered from 1
// and capped at the 16-bit word.
std::vector<WrittenAmount> CValidatorDialogModel::WrittenAmounts() const {
    const Sides sides = SidesOf(Reader().deviceKind, Reader().operatingMode);
    if (sides == Sides::None || sides == Sides::Unknown) {
        return {};
    }
    std::vector<WrittenAmount> amounts;
    auto add = [&](const auto& values, int grid) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            amounts.push_back({{PageSlot::Validators, grid, static_cast<int>(i) + 1, 1},
                               values[i],
                               kValidatorWord});
        }
    };
    add(values_.coins, validator_page::kCoinGrid);
    if (sides == Sides::CoinsAndNotes) {
        add(values_.notes, validator_page::kNoteGrid);
    }
    return amounts;
}

// None and Unknown both enable neither side.
ValidatorEnabling CValidatorDialogModel::Enabling() const {
    switch (SidesOf(Reader().deviceKind, Reader().operatingMode)) {
    case Sides::CoinsAndNotes:
        return {true, true};
    case Sides::CoinsOnly:
        return {true, false};
    default:
        return {};
    }
}

// "1.5" at 2 decimals parses to 150 units; anything above 65535 units is refused.
std::optional<std::uint32_t> CValidatorDialogModel::ParseChannel(const std::string& text) const {
    return ParseUnits(text, Reader().currencyDecimals, kValidatorWord);
}

std::string CValidatorDialogModel::ChannelText(std::uint32_t units) const {
    return platform::FormatScaledDecimal(units, Reader().currencyDecimals);
}

// The load state is reset first, so a file that cannot be read leaves it unopened with nothing
// listed missing; the result is true only when no expected entry was reported missing.
bool CValidatorDialogModel::LoadSettingsFile(const std::string& path) {
    lastLoadMissing_.clear();
    lastLoadOpened_ = false;
    const auto bytes = ReadSettingsFileBytes(path);
    if (!bytes) {
        return false;
    }
    lastLoadOpened_ = true;
    lastLoadMissing_ = ApplyValidatorFile(*bytes, values_);
    return lastLoadMissing_.empty();
}

bool CValidatorDialogModel::SaveSettingsFile(const std::string& path, std::string* error) const {
    return SaveSettingsText(path, FormatValidatorFile(values_), error);
}

} // namespace tolvane
