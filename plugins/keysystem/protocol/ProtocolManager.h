// The one door through which the key-system plug-in talks to a reader. Pages, the window's
// polling thread and the ping export call only these operations; none of them builds a frame
// or touches the port. Two implementations exist: the legacy byte protocol and ModBus RTU.
//
// Rules every operation follows:
// - Result 1 on success, 0 on failure. A multi-step operation stops at its first failing
//   exchange unless its documentation says otherwise.
// - An operation that reaches the reader holds the port handler's lock from its first exchange
//   to its last, on every path. An operation a reader kind does not support returns at once,
//   without the lock and without touching the port.
// - Output pointers are filled after the exchanges, also on failure (with whatever the reply or
//   register image holds, or 0): look at the result before using them.
// - Time-out pairs: a time-out and a step in milliseconds. ModBus: the step is the pause
//   between polls of a command flag, the time-out the largest sum of pauses. Legacy: they
//   become the port's read time-outs for that operation.
// - Money is an integer in the currency's smallest unit. Doubles and floats handed in are
//   truncated toward zero and the low 16 bits are kept (TruncateToWord).
// - Counters are unsigned 32-bit.
#pragma once

#include <cstdint>
#include <optional>

class CRS232Handler;
class CTransponderBanks;

namespace tolvane {

// One price line as the protocol managers exchange it: the reader's integer amounts in the
// currency's smallest unit, held as doubles.
struct PriceLine {
    double cashPrice = 0.0;
    double keyPrice = 0.0;
};

// The readers' date record: second, minute, hour, day, month, year minus 2000. Used by the
// clock write and by every reset date.
struct DateRecord {
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0; // year minus 2000
};

// The currency word: low byte the currency number (0-based line of "currencies.txt"),
// high byte the number of decimals.
constexpr std::uint16_t MakeCurrencyWord(std::uint8_t currencyNumber, std::uint8_t decimals) {
    return static_cast<std::uint16_t>(decimals << 8 | currencyNumber);
}
constexpr std::uint8_t CurrencyNumber(std::uint16_t word) {
    return word & 0xFF;
}
constexpr std::uint8_t CurrencyDecimals(std::uint16_t word) {
    return word >> 8;
}

// The ISO currency code's word: 0x1000 and the code's three decimal digits in BCD. A reader
// whose word is not of that form (contents the program did not make) still reads: its code is
// `kIsoCodeRawWord` with the word in the low 16 bits, and writing that code gives the reader the
// word back as it was. No typed code (1 to 999) reaches it.
constexpr std::uint32_t kIsoCodeRawWord = 0x10000;
constexpr std::uint16_t kIsoCodeMarker = 0x1000;
constexpr std::uint32_t kLargestIsoCode = 999;
// The code a reader's word stands for, or `kIsoCodeRawWord` | word.
constexpr std::uint32_t IsoCodeOfWord(std::uint16_t word) {
    const unsigned hundreds = (word >> 8) & 0xFu, tens = (word >> 4) & 0xFu, units = word & 0xFu;
    if ((word & 0xF000u) != kIsoCodeMarker || hundreds > 9 || tens > 9 || units > 9) {
        return kIsoCodeRawWord | word;
    }
    return hundreds * 100 + tens * 10 + units;
}
// The word a code gives the reader; nothing for a code above 999 that carries no word.
constexpr std::optional<std::uint16_t> WordOfIsoCode(std::uint32_t code) {
    if ((code & ~0xFFFFu) == kIsoCodeRawWord) {
        return static_cast<std::uint16_t>(code & 0xFFFFu);
    }
    if (code > kLargestIsoCode) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(kIsoCodeMarker | (code / 100) << 8 | (code / 10 % 10) << 4 |
                                      code % 10);
}

// A double or float from a page as the reader's 16-bit integer: truncated toward zero, low 16
// bits kept (-1.0 gives 0xFFFF, 65537.9 gives 1). Not-a-number and infinities give 0.
std::uint16_t TruncateToWord(double value);

// Sizes of the arrays the operations exchange.
constexpr int kCounterCount = 14;        // partial and total counters
constexpr int kCoinCount = 15;           // coin values and coin counters
constexpr int kNoteCount = 7;            // note values and note counters
constexpr int kParallelLineTimes = 8;    // line times of the parallel multi-price mode
constexpr int kCashBoxPriceLines = 10;   // price lines of the Orvanta (cash-box) mode
constexpr int kExtendedPriceLines = 120; // price lines of a 120-line legacy reader

// Time-out and step pairs the callers use (milliseconds).
struct ReaderWait {
    std::uint32_t timeoutMs;
    std::uint32_t stepMs;
};
constexpr ReaderWait kWaitKeyProbe{2500, 100};
constexpr ReaderWait kWaitKeyWrite{2500, 500};
constexpr ReaderWait kWaitKeyInit{7500, 500};
constexpr ReaderWait kWaitBlackList{500, 10};

// What the reader's field held when it was looked at.
enum class FieldState {
    Key,      // a key: its bank 2 was read
    NoKey,    // the reader answered, but no key is in its field
    NoAnswer, // the reader did not answer
};

// What a key write bound to one key writes.
enum class KeyWriteBanks {
    Image,         // banks 2-4 of the image, as WriteKey with allBanks 0
    Extended,      // banks 2-7, banks 5-7 as zeros, as WriteKeyExtended
    Configuration, // as WriteConfigurationKey
};

// How a key write bound to one key ended.
struct KeyWriteOutcome {
    enum class End {
        Written,
        Failed,  // an exchange failed with the key still in the field, or the reader went silent
        KeyLeft, // the key left the field (another key, or none, came): nothing more was written
        // Every bank went out, but the key in the field, carrying the serial asked for, did not
        // read back as written: that key may be partly written, or be another key that was put
        // in and took the serial with the bank that carries it.
        Unconfirmed,
        // The half that carries the serial read back with another serial (`otherKey`), and no
        // read could tell whether that is the key asked for with its serial stored wrongly or
        // another key put in its place: nothing more was written to any key.
        SerialReadOther,
    };
    End end = End::Failed;
    bool sent = false; // a bank (legacy: a half bank) was sent to the key
    // KeyLeft after a bank went out: the serial of the other key then seen in the field, which
    // may have been written. SerialReadOther: the serial read back.
    std::optional<std::uint32_t> otherKey;
};

class CProtocolManager {
public:
    CProtocolManager() = default;
    CProtocolManager(const CProtocolManager&) = delete;
    CProtocolManager& operator=(const CProtocolManager&) = delete;

    virtual ~CProtocolManager();

    // ---- Binding, identity and reader-wide operations ----

    // Binding the manager to its transport and port handler is each implementation's own typed
    // Init: a manager cannot be bound to the other protocol's transport.
    // Release date packed: bits 0-4 day, 5-8 month, 9-15 year minus 2000.
    virtual int Identify(std::uint16_t* firmware, std::uint16_t* releaseDate,
                         std::uint16_t* bugfix) = 0;
    virtual int ReadSlaveAddress(std::uint16_t* address) = 0;
    virtual int StoreSettings(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    // Sets the address used by every following request; no device access, no lock.
    virtual int SetSlaveAddress(std::uint8_t address) = 0;
    virtual int ReservedOperation() = 0;
    virtual int WriteDateTime(std::uint8_t second, std::uint8_t minute, std::uint8_t hour,
                              std::uint8_t day, std::uint8_t month, std::uint8_t year,
                              std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    virtual int EraseDevice() = 0;

    // ---- Transponder keys ----

    virtual int InitializeKey(std::uint8_t keyType, std::uint32_t value, std::uint32_t timeoutMs,
                              std::uint32_t stepMs) = 0;
    // Succeeds when a key is in the reader's field; keeps nothing.
    int ProbeKey(std::uint32_t timeoutMs, std::uint32_t stepMs) {
        return ProbeKeySerial(timeoutMs, stepMs, nullptr);
    }
    // The same probe; with `serial`, also the serial of the key in the field (KeySerialOf of
    // bank 2), so that a poll tells another key from the one it showed. The probe has the
    // reader read bank 2 already: a legacy reader returns it, and a ModBus reader gives its
    // serial in two more register reads.
    virtual int ProbeKeySerial(std::uint32_t timeoutMs, std::uint32_t stepMs,
                               std::uint32_t* serial) = 0;
    // raw 0: banks 2-4 decoded into the image; raw 1: banks 2-7 in wire order.
    virtual int ReadKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t raw,
                        CTransponderBanks* key) = 0;
    // allBanks 0: banks 2-4; 1: banks 0-7, banks 0, 1, 5, 6, 7 as zeros.
    virtual int WriteKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t allBanks,
                         const CTransponderBanks* key) = 0;
    // Banks 2-7, banks 5-7 as zeros.
    virtual int WriteKeyExtended(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                 std::uint32_t ignored, const CTransponderBanks* key) = 0;
    virtual int ReadConfigurationKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                     CTransponderBanks* key) = 0;
    virtual int WriteConfigurationKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                      const CTransponderBanks* key) = 0;
    // Reads bank 2 of the key in the field, decoded into `key` as ReadKey decodes it, and tells
    // a field without a key from a reader that does not answer. A read that missed the key is
    // read again first, as every look of WriteOntoKey and its read-back does.
    virtual FieldState ReadFieldKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                    CTransponderBanks* key) = 0;
    // The write `banks` of `key`, onto the key whose serial the image carries and no other: a
    // key can be taken out of the field and another put in while the banks go out one by one.
    // The bank (legacy: the half) that carries the serial goes last, so that no other key can
    // take the serial before a look at the field could see it. Before each bank (legacy: each
    // half, and each repeat of one) the key in the field is looked at with a read's own wait;
    // the look after one bank is the look before the next (legacy: a half of bank 2 read back
    // is one); at the first key of another serial, or none, nothing more is written, and a key
    // seen in its place after a write went out is named. After the last bank the key is read
    // back whole: Written only when it holds every bank written. A legacy half read back other
    // than sent is repeated (up to four writes) while the field holds the key, known by what
    // the write found on it and stored since, not by its serial alone, which the half that
    // carries it may have spoiled.
    virtual KeyWriteOutcome WriteOntoKey(KeyWriteBanks banks, std::uint32_t timeoutMs,
                                         std::uint32_t stepMs, const CTransponderBanks* key) = 0;

    // ---- Operating mode, currency, identification, codes and vending options ----

    virtual int ReadOperatingMode(std::uint16_t* mode) = 0;
    virtual int WriteOperatingMode(std::uint16_t mode) = 0;
    virtual int ReadCurrency(std::uint16_t* currencyWord) = 0;
    virtual int WriteCurrency(std::uint16_t currencyWord) = 0;
    virtual int ReadIdentification(std::uint32_t* readerSerial, std::uint16_t* locationCode,
                                   std::uint16_t* machineCode, std::uint16_t* operatorCode,
                                   std::uint32_t* machineSerial) = 0;
    virtual int WriteIdentification(std::uint32_t readerSerial, std::uint16_t locationCode,
                                    std::uint16_t machineCode, std::uint16_t operatorCode,
                                    std::uint32_t machineSerial) = 0;
    virtual int WriteSerialNumber(std::uint32_t readerSerial) = 0;
    // The operator code is 16 bits in a 32-bit slot; the flag is 0 or 1.
    virtual int ReadChangeCodes(std::uint16_t* locationCode, std::uint16_t* machineCode,
                                std::uint32_t* operatorCode, std::uint32_t* changeCodes) = 0;
    virtual int WriteChangeCodes(std::uint16_t locationCode, std::uint16_t machineCode,
                                 std::uint16_t operatorCode, std::uint32_t changeCodes) = 0;
    virtual int ReadEnabledKeys(std::uint16_t* bitMap) = 0;
    virtual int WriteEnabledKeys(std::uint16_t bitMap) = 0;
    virtual int ReadMaxRechargeAndBaseValue(double* maxRecharge, double* baseValue) = 0;
    virtual int WriteMaxRechargeAndBaseValue(std::uint16_t maxRecharge,
                                             std::uint16_t baseValue) = 0;
    // 0 to 999, or a word of another form as `kIsoCodeRawWord` | word.
    virtual int ReadIsoCurrencyCode(std::uint32_t* isoCode) = 0;
    virtual int WriteIsoCurrencyCode(std::uint32_t isoCode) = 0;
    // Selling mode 0 or 1; multi-vend time in seconds.
    virtual int ReadVendingMode(std::uint32_t* executiveSellingMode,
                                std::uint16_t* multiVendTime) = 0;
    virtual int WriteVendingMode(std::uint32_t executiveSellingMode,
                                 std::uint16_t multiVendTime) = 0;
    virtual int ReadSignalEmptyKey(std::uint32_t* flag) = 0;
    virtual int WriteSignalEmptyKey(std::uint32_t flag) = 0;
    virtual int ReadRechargeUnit(double* rechargeUnit) = 0;
    virtual int WriteRechargeUnit(double rechargeUnit) = 0;
    // The time-out is 8 bits in a 32-bit slot.
    virtual int ReadMdbAddressAndTimeout(std::uint16_t* addressSelector,
                                         std::uint32_t* mdbTimeout) = 0;
    virtual int WriteMdbAddressAndTimeout(std::uint16_t addressSelector,
                                          std::uint8_t mdbTimeout) = 0;
    virtual int ReadVendingFailure(std::uint32_t* flag) = 0;
    virtual int WriteVendingFailure(std::uint32_t flag) = 0;
    virtual int ReadPriceManagement(std::uint32_t* priceManagement, std::uint32_t* priceError) = 0;
    virtual int WritePriceManagement(std::uint32_t priceManagement, std::uint32_t priceError) = 0;
    virtual int ReadMdbSellingMode(std::uint32_t* flag) = 0;
    virtual int WriteMdbSellingMode(std::uint32_t flag) = 0;

    // ---- Prices, discounts and happy hours ----

    // Policy 0 or 1, enabled 0 or 1, value 14 bits (legacy) or 16 bits (ModBus).
    virtual int ReadDiscountKeyDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                        std::uint16_t* value) = 0;
    virtual int WriteDiscountKeyDiscount(std::uint32_t policy, std::uint32_t enabled,
                                         std::uint16_t value) = 0;
    virtual int ReadVipDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                std::uint16_t* value) = 0;
    virtual int WriteVipDiscount(std::uint32_t policy, std::uint32_t enabled,
                                 std::uint16_t value) = 0;
    // 10 lines on the legacy reader, 50 on the ModBus reader.
    virtual int ReadPrices(PriceLine* lines) = 0;
    virtual int WritePrices(const PriceLine* lines) = 0;
    // The legacy reader's discount for all keys (lines120: 1 on 120-line readers).
    virtual int WriteDiscountAll(std::uint32_t policy, std::uint16_t value,
                                 std::uint8_t lines120) = 0;
    virtual int ReadDiscountAll(std::uint32_t* policy, std::uint16_t* value,
                                std::uint8_t lines120) = 0;
    // Period 1 or 2. Line flags: two 32-bit flags per price line, element 2k for
    // period 1 and 2k + 1 for period 2 of line k (0-based); nonzero means the period applies.
    virtual int ReadHappyHour(std::uint32_t period, std::uint32_t* enabled, std::uint32_t* keyOnly,
                              std::uint32_t* discountPolicy, std::uint16_t* discountValue,
                              std::uint8_t* startHour, std::uint8_t* startMinute,
                              std::uint8_t* endHour, std::uint8_t* endMinute,
                              std::uint32_t* lineFlags) = 0;
    virtual int WriteHappyHour(std::uint32_t period, std::uint32_t enabled, std::uint32_t keyOnly,
                               std::uint32_t discountPolicy, std::uint16_t discountValue,
                               std::uint8_t startHour, std::uint8_t startMinute,
                               std::uint8_t endHour, std::uint8_t endMinute,
                               const std::uint32_t* lineFlags) = 0;
    // Only the low 8 bits of the base value's integer part are used.
    virtual int WriteDecimalsAndBaseValue(std::uint8_t decimals, double baseValue) = 0;

    // ---- Black list ----

    // Entry number 0-based.
    virtual int ReadBlackListEntry(std::uint8_t entry, std::uint32_t* serial,
                                   std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    // Entry number 1-based (the ModBus reader adds the serial and ignores it).
    virtual int WriteBlackListEntry(std::uint8_t entry, std::uint32_t serial,
                                    std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    // Entry numbers 1-based; the ModBus reader deletes serials[0].
    virtual int DeleteBlackListEntry(std::uint8_t firstEntry, const std::uint32_t* serials,
                                     std::uint8_t lastEntry, std::uint32_t timeoutMs,
                                     std::uint32_t stepMs) = 0;

    // ---- Partial, total and bail counters ----

    // Counter arrays hold kCounterCount entries, in the audit page's order.
    virtual int ReadPartialCounters(std::uint32_t* counters) = 0;
    virtual int ReadPartialResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                                     std::uint8_t* day, std::uint8_t* month,
                                     std::uint8_t* year) = 0;
    virtual int ResetPartialCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    virtual int ReadTotalCounters(std::uint32_t* counters) = 0;
    virtual int ReadTotalResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                                   std::uint8_t* day, std::uint8_t* month, std::uint8_t* year) = 0;
    virtual int ResetTotalCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    virtual int ReadBailCounters(std::uint32_t* bailTotal, std::uint16_t* keyCount) = 0;
    virtual int ReadBailResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                                  std::uint8_t* day, std::uint8_t* month, std::uint8_t* year) = 0;
    virtual int ResetBailCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;

    // ---- Bail, change and compatibility settings ----

    // Enable 0 or 1, mode 0 or 1, value 16 bits (14 on the legacy reader).
    virtual int ReadBailSettings(std::uint32_t* enable, std::uint8_t* mode,
                                 std::uint16_t* value) = 0;
    virtual int WriteBailSettings(std::uint32_t enable, std::uint8_t mode, std::uint16_t value) = 0;
    // ModBus: factor low word, factor high word, parameters word, enable.
    // Legacy: change type, multiplier (0-15), change value (20 bits), fourth unused.
    // Both return 0 without device access when a pointer they use is empty.
    virtual int ReadChangeSettings(std::uint32_t* first, std::uint32_t* second,
                                   std::uint32_t* third, std::uint32_t* fourth) = 0;
    virtual int WriteChangeSettings(const std::uint32_t* first, const std::uint32_t* second,
                                    const std::uint32_t* third, const std::uint32_t* fourth) = 0;
    virtual int ReadGorlundCompatible(std::uint32_t* flag) = 0;
    virtual int WriteGorlundCompatible(std::uint32_t flag) = 0;

    // ---- Bonus ----

    // Cumulate, then frequency, enable, value, maximum for all keys, then
    // frequency, enable, value, maximum for the bonus key.
    virtual int ReadBonusPolicy(std::uint32_t* cumulate, std::uint32_t* frequencyAll,
                                std::uint32_t* enableAll, float* valueAll, float* maximumAll,
                                std::uint32_t* frequencyBonus, std::uint32_t* enableBonus,
                                float* valueBonus, float* maximumBonus) = 0;
    virtual int WriteBonusPolicy(std::uint32_t cumulate, std::uint32_t frequencyAll,
                                 std::uint32_t enableAll, float valueAll, float maximumAll,
                                 std::uint32_t frequencyBonus, std::uint32_t enableBonus,
                                 float valueBonus, float maximumBonus) = 0;

    // ---- Validators ----

    // Outputs 0-3, enables and the key requirement 0 or 1.
    virtual int ReadValidatorSettings(std::uint32_t* coinOutput, std::uint32_t* coinEnable,
                                      std::uint32_t* noteOutput, std::uint32_t* noteEnable,
                                      std::uint32_t* notesRequireKey) = 0;
    virtual int WriteValidatorSettings(std::uint32_t coinOutput, std::uint32_t coinEnable,
                                       std::uint32_t noteOutput, std::uint32_t noteEnable,
                                       std::uint32_t notesRequireKey) = 0;
    virtual int ReadCoinValues(std::uint16_t* values) = 0; // kCoinCount values
    virtual int WriteCoinValues(const std::uint16_t* values) = 0;
    virtual int ReadNoteValues(std::uint16_t* values) = 0; // kNoteCount values
    virtual int WriteNoteValues(const std::uint16_t* values) = 0;

    // ---- Happy-hour, coin, note and product counters ----

    virtual int ReadHappyHourCounters(std::uint32_t* period1, std::uint32_t* period2) = 0;
    virtual int ReadHappyHourResetDate(std::uint8_t* second, std::uint8_t* minute,
                                       std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                                       std::uint8_t* year) = 0;
    virtual int ResetHappyHourCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    virtual int ReadCoinCounters(std::uint16_t* counters) = 0; // kCoinCount counters
    virtual int ReadCoinCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                          std::uint8_t* hour, std::uint8_t* day,
                                          std::uint8_t* month, std::uint8_t* year) = 0;
    virtual int ResetCoinCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    virtual int ReadNoteCounters(std::uint16_t* counters) = 0; // kNoteCount counters
    virtual int ReadNoteCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                          std::uint8_t* hour, std::uint8_t* day,
                                          std::uint8_t* month, std::uint8_t* year) = 0;
    virtual int ResetNoteCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;
    // One counter per price line (10 legacy, 50 ModBus).
    virtual int ReadCashSalesByProduct(std::uint16_t* sales) = 0;
    virtual int ReadKeySalesByProduct(std::uint16_t* sales) = 0;
    virtual int ReadProductCountersResetDate(std::uint8_t* second, std::uint8_t* minute,
                                             std::uint8_t* hour, std::uint8_t* day,
                                             std::uint8_t* month, std::uint8_t* year) = 0;
    virtual int ResetProductCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) = 0;

    // ---- Prices of 120-line readers, price periods and the bonus key ----

    virtual int ReadExtendedPrice(std::uint8_t priceNumber) = 0; // 0 to 119
    virtual int ReadExtendedPrices(PriceLine* lines) = 0;        // 120 lines
    virtual int WriteExtendedPrices(const PriceLine* lines) = 0;
    virtual int WritePricePeriods(const std::uint32_t* lineFlags) = 0; // lines 11 to 138
    virtual int ReadPricePeriods(std::uint32_t* lineFlags) = 0;
    virtual int WriteBonusKeyPolicy(std::uint32_t cumulate, std::uint32_t frequency,
                                    std::uint32_t enable, float value, float maximum) = 0;
    virtual int ReadBonusKeyPolicy(std::uint32_t* cumulate, std::uint32_t* frequency,
                                   std::uint32_t* enable, float* value, float* maximum) = 0;
    virtual int ReadKeySalesByProductExtended(std::uint16_t* sales) = 0;  // 120 lines
    virtual int ReadCashSalesByProductExtended(std::uint16_t* sales) = 0; // 120 lines

    // ---- Parallel modes ----

    // Mono mode, reset type, enabling, reset level, enable button, count-down
    // type (32-bit each), then reset delay, impulse duration and timer (16-bit each).
    virtual int ReadParallelMonoSettings(std::uint32_t* monoMode, std::uint32_t* resetType,
                                         std::uint32_t* enabling, std::uint32_t* resetLevel,
                                         std::uint32_t* enableButton, std::uint32_t* countDownType,
                                         std::uint16_t* resetDelay, std::uint16_t* impulseDuration,
                                         std::uint16_t* timer) = 0;
    virtual int WriteParallelMonoSettings(std::uint32_t monoMode, std::uint32_t resetType,
                                          std::uint32_t enabling, std::uint32_t resetLevel,
                                          std::uint32_t enableButton, std::uint32_t countDownType,
                                          std::uint16_t resetDelay, std::uint16_t impulseDuration,
                                          std::uint16_t timer) = 0;
    virtual int WriteCoinValidatorSettings(std::uint32_t enable, std::uint32_t output) = 0;
    virtual int ReadCoinValidatorSettings(std::uint32_t* enable, std::uint32_t* output) = 0;
    virtual int WriteParallelMonoMaxCash(std::uint16_t maxCashWithoutKey) = 0;
    virtual int ReadParallelMonoMaxCash(std::uint16_t* maxCashWithoutKey) = 0;
    virtual int WriteParallelMonoPrice(const PriceLine* price) = 0; // one line
    virtual int ReadParallelMonoPrice(PriceLine* price) = 0;        // one line
    // Mode, reset time, reset mode, reset level, output level, button level,
    // output timer, and kParallelLineTimes line times.
    virtual int WriteParallelMultiSettings(std::uint32_t multiMode, std::uint16_t resetTime,
                                           std::uint32_t resetMode, std::uint32_t resetLevel,
                                           std::uint32_t outputLevel, std::uint32_t buttonLevel,
                                           std::uint32_t outputTimer,
                                           const std::uint16_t* lineTimes) = 0;
    virtual int ReadParallelMultiSettings(std::uint32_t* multiMode, std::uint16_t* resetTime,
                                          std::uint32_t* resetMode, std::uint32_t* resetLevel,
                                          std::uint32_t* outputLevel, std::uint32_t* buttonLevel,
                                          std::uint32_t* outputTimer, std::uint16_t* lineTimes) = 0;
    virtual int WriteParallelMonoOptions(std::uint32_t option1, std::uint32_t option2,
                                         std::uint32_t option3) = 0;
    virtual int ReadParallelMonoOptions(std::uint32_t* option1, std::uint32_t* option2,
                                        std::uint32_t* option3) = 0;

    // ---- Orvanta (cash-box) mode ----

    virtual int WriteCashBoxPrices(const PriceLine* lines) = 0; // kCashBoxPriceLines
    virtual int ReadCashBoxPrices(PriceLine* lines) = 0;
    // Bit i is the level of input i + 1.
    virtual int WriteCashBoxInputLevels(std::uint8_t levels) = 0;
    virtual int ReadCashBoxInputLevels(std::uint8_t* levels) = 0;
    virtual int WriteCashBoxSettings(std::uint16_t multiplier, std::uint32_t binaryMode,
                                     std::uint16_t displayLanguage) = 0;
    virtual int ReadCashBoxSettings(std::uint16_t* multiplier, std::uint32_t* binaryMode,
                                    std::uint16_t* displayLanguage) = 0;
    virtual int ResetCashBoxData() = 0;

    // Nonzero when the reader's ping flag is set.
    virtual int Ping(std::uint32_t* presence) = 0;

protected:
    // Set by the implementation's Init; not owned.
    CRS232Handler* portHandler_ = nullptr;
};

} // namespace tolvane
