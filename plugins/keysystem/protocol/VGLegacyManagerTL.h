// The protocol manager of the older key-system readers, which speak the legacy byte protocol
// (CVGLegacy). Reader settings live in 16-bit words that one command reads and the next one
// writes; several settings share a word as bit fields, so writing one of them reads the word
// first and changes only its bits. Prices, values and counters are addressed by an index.
// Writes are checked by reading the value back.
//
// Operations that wait long for the reader (key banks, counter resets, the reader's own
// initialisation) set the port's read time-outs for their exchanges and leave them at
// interval 1 ms, no multiplier, 50 ms constant afterwards, whatever happened.
#pragma once

#include "protocol/ProtocolManager.h"

#include <cstdint>

namespace tolvane {

struct KeyWriteGuard;

class CVGLegacy;

class CVGLegacyManagerTL : public CProtocolManager {
public:
    // Pause after every verified write before its read-back, and attempts per verified write.
    static constexpr std::uint32_t kVerifyPauseMs = 20;
    static constexpr int kVerifyAttempts = 50;
    // Pause after every read of an indexed item.
    static constexpr std::uint32_t kIndexedReadPauseMs = 5;
    // Pause after every half-bank write, and writes per half before a key write gives up.
    static constexpr std::uint32_t kHalfBankPauseMs = 1000;
    static constexpr int kHalfBankAttempts = 4;
    // The pause after a half-bank write, for a test of a key write's sequence against a
    // simulated reader, which stores a half at once (kHalfBankPauseMs unless set).
    void SetHalfBankPause(std::uint32_t ms) { halfBankPauseMs_ = ms; }
    // Read time-outs left in force after a long-waiting operation (interval, multiplier,
    // constant in ms).
    static constexpr std::uint32_t kRestIntervalMs = 1;
    static constexpr std::uint32_t kRestMultiplierMs = 0;
    static constexpr std::uint32_t kRestConstantMs = 50;

    CVGLegacyManagerTL() = default;
    ~CVGLegacyManagerTL() override;

    // Init takes a CVGLegacy as its transport and binds it to the handler.
    // Binds the manager to its transport and the window's port handler (neither owned); takes
    // no lock.
    int Init(CVGLegacy* transport, CRS232Handler* portHandler);
    int Identify(std::uint16_t* firmware, std::uint16_t* releaseDate,
                 std::uint16_t* bugfix) override;
    int ReadSlaveAddress(std::uint16_t* address) override;
    int StoreSettings(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int SetSlaveAddress(std::uint8_t address) override;
    int ReservedOperation() override;
    int WriteDateTime(std::uint8_t second, std::uint8_t minute, std::uint8_t hour, std::uint8_t day,
                      std::uint8_t month, std::uint8_t year, std::uint32_t timeoutMs,
                      std::uint32_t stepMs) override;
    int EraseDevice() override;
    int InitializeKey(std::uint8_t keyType, std::uint32_t value, std::uint32_t timeoutMs,
                      std::uint32_t stepMs) override;
    int ProbeKeySerial(std::uint32_t timeoutMs, std::uint32_t stepMs,
                       std::uint32_t* serial) override;
    int ReadKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t raw,
                CTransponderBanks* key) override;
    int WriteKey(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint8_t allBanks,
                 const CTransponderBanks* key) override;
    int WriteKeyExtended(std::uint32_t timeoutMs, std::uint32_t stepMs, std::uint32_t ignored,
                         const CTransponderBanks* key) override;
    int ReadConfigurationKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                             CTransponderBanks* key) override;
    int WriteConfigurationKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                              const CTransponderBanks* key) override;
    FieldState ReadFieldKey(std::uint32_t timeoutMs, std::uint32_t stepMs,
                            CTransponderBanks* key) override;
    KeyWriteOutcome WriteOntoKey(KeyWriteBanks banks, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                 const CTransponderBanks* key) override;
    int ReadOperatingMode(std::uint16_t* mode) override;
    int WriteOperatingMode(std::uint16_t mode) override;
    int ReadCurrency(std::uint16_t* currencyWord) override;
    int WriteCurrency(std::uint16_t currencyWord) override;
    int ReadIdentification(std::uint32_t* readerSerial, std::uint16_t* locationCode,
                           std::uint16_t* machineCode, std::uint16_t* operatorCode,
                           std::uint32_t* machineSerial) override;
    int WriteIdentification(std::uint32_t readerSerial, std::uint16_t locationCode,
                            std::uint16_t machineCode, std::uint16_t operatorCode,
                            std::uint32_t machineSerial) override;
    int WriteSerialNumber(std::uint32_t readerSerial) override;
    int ReadChangeCodes(std::uint16_t* locationCode, std::uint16_t* machineCode,
                        std::uint32_t* operatorCode, std::uint32_t* changeCodes) override;
    int WriteChangeCodes(std::uint16_t locationCode, std::uint16_t machineCode,
                         std::uint16_t operatorCode, std::uint32_t changeCodes) override;
    int ReadEnabledKeys(std::uint16_t* bitMap) override;
    int WriteEnabledKeys(std::uint16_t bitMap) override;
    int ReadMaxRechargeAndBaseValue(double* maxRecharge, double* baseValue) override;
    int WriteMaxRechargeAndBaseValue(std::uint16_t maxRecharge, std::uint16_t baseValue) override;
    int ReadIsoCurrencyCode(std::uint32_t* isoCode) override;
    int WriteIsoCurrencyCode(std::uint32_t isoCode) override;
    int ReadVendingMode(std::uint32_t* executiveSellingMode, std::uint16_t* multiVendTime) override;
    int WriteVendingMode(std::uint32_t executiveSellingMode, std::uint16_t multiVendTime) override;
    int ReadSignalEmptyKey(std::uint32_t* flag) override;
    int WriteSignalEmptyKey(std::uint32_t flag) override;
    int ReadRechargeUnit(double* rechargeUnit) override;
    int WriteRechargeUnit(double rechargeUnit) override;
    int ReadMdbAddressAndTimeout(std::uint16_t* addressSelector,
                                 std::uint32_t* mdbTimeout) override;
    int WriteMdbAddressAndTimeout(std::uint16_t addressSelector, std::uint8_t mdbTimeout) override;
    int ReadVendingFailure(std::uint32_t* flag) override;
    int WriteVendingFailure(std::uint32_t flag) override;
    int ReadPriceManagement(std::uint32_t* priceManagement, std::uint32_t* priceError) override;
    int WritePriceManagement(std::uint32_t priceManagement, std::uint32_t priceError) override;
    int ReadMdbSellingMode(std::uint32_t* flag) override;
    int WriteMdbSellingMode(std::uint32_t flag) override;
    int ReadDiscountKeyDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                                std::uint16_t* value) override;
    int WriteDiscountKeyDiscount(std::uint32_t policy, std::uint32_t enabled,
                                 std::uint16_t value) override;
    int ReadVipDiscount(std::uint32_t* policy, std::uint32_t* enabled,
                        std::uint16_t* value) override;
    int WriteVipDiscount(std::uint32_t policy, std::uint32_t enabled, std::uint16_t value) override;
    int ReadPrices(PriceLine* lines) override;
    int WritePrices(const PriceLine* lines) override;
    int WriteDiscountAll(std::uint32_t policy, std::uint16_t value, std::uint8_t lines120) override;
    int ReadDiscountAll(std::uint32_t* policy, std::uint16_t* value,
                        std::uint8_t lines120) override;
    int ReadHappyHour(std::uint32_t period, std::uint32_t* enabled, std::uint32_t* keyOnly,
                      std::uint32_t* discountPolicy, std::uint16_t* discountValue,
                      std::uint8_t* startHour, std::uint8_t* startMinute, std::uint8_t* endHour,
                      std::uint8_t* endMinute, std::uint32_t* lineFlags) override;
    int WriteHappyHour(std::uint32_t period, std::uint32_t enabled, std::uint32_t keyOnly,
                       std::uint32_t discountPolicy, std::uint16_t discountValue,
                       std::uint8_t startHour, std::uint8_t startMinute, std::uint8_t endHour,
                       std::uint8_t endMinute, const std::uint32_t* lineFlags) override;
    int WriteDecimalsAndBaseValue(std::uint8_t decimals, double baseValue) override;
    int ReadBlackListEntry(std::uint8_t entry, std::uint32_t* serial, std::uint32_t timeoutMs,
                           std::uint32_t stepMs) override;
    int WriteBlackListEntry(std::uint8_t entry, std::uint32_t serial, std::uint32_t timeoutMs,
                            std::uint32_t stepMs) override;
    int DeleteBlackListEntry(std::uint8_t firstEntry, const std::uint32_t* serials,
                             std::uint8_t lastEntry, std::uint32_t timeoutMs,
                             std::uint32_t stepMs) override;
    int ReadPartialCounters(std::uint32_t* counters) override;
    int ReadPartialResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                             std::uint8_t* day, std::uint8_t* month, std::uint8_t* year) override;
    int ResetPartialCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadTotalCounters(std::uint32_t* counters) override;
    int ReadTotalResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                           std::uint8_t* day, std::uint8_t* month, std::uint8_t* year) override;
    int ResetTotalCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadBailCounters(std::uint32_t* bailTotal, std::uint16_t* keyCount) override;
    int ReadBailResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                          std::uint8_t* day, std::uint8_t* month, std::uint8_t* year) override;
    int ResetBailCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadBailSettings(std::uint32_t* enable, std::uint8_t* mode, std::uint16_t* value) override;
    int WriteBailSettings(std::uint32_t enable, std::uint8_t mode, std::uint16_t value) override;
    int ReadChangeSettings(std::uint32_t* first, std::uint32_t* second, std::uint32_t* third,
                           std::uint32_t* fourth) override;
    int WriteChangeSettings(const std::uint32_t* first, const std::uint32_t* second,
                            const std::uint32_t* third, const std::uint32_t* fourth) override;
    int ReadGorlundCompatible(std::uint32_t* flag) override;
    int WriteGorlundCompatible(std::uint32_t flag) override;
    int ReadBonusPolicy(std::uint32_t* cumulate, std::uint32_t* frequencyAll,
                        std::uint32_t* enableAll, float* valueAll, float* maximumAll,
                        std::uint32_t* frequencyBonus, std::uint32_t* enableBonus,
                        float* valueBonus, float* maximumBonus) override;
    int WriteBonusPolicy(std::uint32_t cumulate, std::uint32_t frequencyAll,
                         std::uint32_t enableAll, float valueAll, float maximumAll,
                         std::uint32_t frequencyBonus, std::uint32_t enableBonus, float valueBonus,
                         float maximumBonus) override;
    int ReadValidatorSettings(std::uint32_t* coinOutput, std::uint32_t* coinEnable,
                              std::uint32_t* noteOutput, std::uint32_t* noteEnable,
                              std::uint32_t* notesRequireKey) override;
    int WriteValidatorSettings(std::uint32_t coinOutput, std::uint32_t coinEnable,
                               std::uint32_t noteOutput, std::uint32_t noteEnable,
                               std::uint32_t notesRequireKey) override;
    int ReadCoinValues(std::uint16_t* values) override;
    int WriteCoinValues(const std::uint16_t* values) override;
    int ReadNoteValues(std::uint16_t* values) override;
    int WriteNoteValues(const std::uint16_t* values) override;
    int ReadHappyHourCounters(std::uint32_t* period1, std::uint32_t* period2) override;
    int ReadHappyHourResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                               std::uint8_t* day, std::uint8_t* month, std::uint8_t* year) override;
    int ResetHappyHourCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadCoinCounters(std::uint16_t* counters) override;
    int ReadCoinCountersResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                                  std::uint8_t* day, std::uint8_t* month,
                                  std::uint8_t* year) override;
    int ResetCoinCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadNoteCounters(std::uint16_t* counters) override;
    int ReadNoteCountersResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                                  std::uint8_t* day, std::uint8_t* month,
                                  std::uint8_t* year) override;
    int ResetNoteCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadCashSalesByProduct(std::uint16_t* sales) override;
    int ReadKeySalesByProduct(std::uint16_t* sales) override;
    int ReadProductCountersResetDate(std::uint8_t* second, std::uint8_t* minute, std::uint8_t* hour,
                                     std::uint8_t* day, std::uint8_t* month,
                                     std::uint8_t* year) override;
    int ResetProductCounters(std::uint32_t timeoutMs, std::uint32_t stepMs) override;
    int ReadExtendedPrice(std::uint8_t priceNumber) override;
    int ReadExtendedPrices(PriceLine* lines) override;
    int WriteExtendedPrices(const PriceLine* lines) override;
    int WritePricePeriods(const std::uint32_t* lineFlags) override;
    int ReadPricePeriods(std::uint32_t* lineFlags) override;
    int WriteBonusKeyPolicy(std::uint32_t cumulate, std::uint32_t frequency, std::uint32_t enable,
                            float value, float maximum) override;
    int ReadBonusKeyPolicy(std::uint32_t* cumulate, std::uint32_t* frequency, std::uint32_t* enable,
                           float* value, float* maximum) override;
    int ReadKeySalesByProductExtended(std::uint16_t* sales) override;
    int ReadCashSalesByProductExtended(std::uint16_t* sales) override;
    int ReadParallelMonoSettings(std::uint32_t* monoMode, std::uint32_t* resetType,
                                 std::uint32_t* enabling, std::uint32_t* resetLevel,
                                 std::uint32_t* enableButton, std::uint32_t* countDownType,
                                 std::uint16_t* resetDelay, std::uint16_t* impulseDuration,
                                 std::uint16_t* timer) override;
    int WriteParallelMonoSettings(std::uint32_t monoMode, std::uint32_t resetType,
                                  std::uint32_t enabling, std::uint32_t resetLevel,
                                  std::uint32_t enableButton, std::uint32_t countDownType,
                                  std::uint16_t resetDelay, std::uint16_t impulseDuration,
                                  std::uint16_t timer) override;
    int WriteCoinValidatorSettings(std::uint32_t enable, std::uint32_t output) override;
    int ReadCoinValidatorSettings(std::uint32_t* enable, std::uint32_t* output) override;
    int WriteParallelMonoMaxCash(std::uint16_t maxCashWithoutKey) override;
    int ReadParallelMonoMaxCash(std::uint16_t* maxCashWithoutKey) override;
    int WriteParallelMonoPrice(const PriceLine* price) override;
    int ReadParallelMonoPrice(PriceLine* price) override;
    int WriteParallelMultiSettings(std::uint32_t multiMode, std::uint16_t resetTime,
                                   std::uint32_t resetMode, std::uint32_t resetLevel,
                                   std::uint32_t outputLevel, std::uint32_t buttonLevel,
                                   std::uint32_t outputTimer,
                                   const std::uint16_t* lineTimes) override;
    int ReadParallelMultiSettings(std::uint32_t* multiMode, std::uint16_t* resetTime,
                                  std::uint32_t* resetMode, std::uint32_t* resetLevel,
                                  std::uint32_t* outputLevel, std::uint32_t* buttonLevel,
                                  std::uint32_t* outputTimer, std::uint16_t* lineTimes) override;
    int WriteParallelMonoOptions(std::uint32_t option1, std::uint32_t option2,
                                 std::uint32_t option3) override;
    int ReadParallelMonoOptions(std::uint32_t* option1, std::uint32_t* option2,
                                std::uint32_t* option3) override;
    int WriteCashBoxPrices(const PriceLine* lines) override;
    int ReadCashBoxPrices(PriceLine* lines) override;
    int WriteCashBoxInputLevels(std::uint8_t levels) override;
    int ReadCashBoxInputLevels(std::uint8_t* levels) override;
    int WriteCashBoxSettings(std::uint16_t multiplier, std::uint32_t binaryMode,
                             std::uint16_t displayLanguage) override;
    int ReadCashBoxSettings(std::uint16_t* multiplier, std::uint32_t* binaryMode,
                            std::uint16_t* displayLanguage) override;
    int ResetCashBoxData() override;
    int Ping(std::uint32_t* presence) override;

private:
    // Runs `body` under the port handler's lock; 0 when the manager is not bound.
    template <typename Body> int Locked(Body&& body);
    // The same with the port's read time-outs set from an operation's time-out and step for
    // `body`, and set to the resting values afterwards, also after a failure.
    template <typename Body>
    int LockedWithTimeouts(std::uint32_t interval, std::uint32_t multiplier, std::uint32_t constant,
                           Body&& body);
    template <typename Body>
    int LockedWaiting(std::uint32_t timeoutMs, std::uint32_t stepMs, Body&& body);

    // Reads the word of `command` under the lock and hands it (0 after a failed read) to
    // `apply`, which fills the outputs.
    template <typename Apply> int ReadWordThen(std::uint8_t command, Apply&& apply);
    // Reads a word that keeps a 14-bit value under flags in bits 15 and 14.
    template <typename Flag15, typename Flag14>
    int ReadFlaggedWord(std::uint8_t command, Flag15* bit15, Flag14* bit14, std::uint16_t* value);
    // ModifyWord under the lock.
    int WriteBits(std::uint8_t readCommand, std::uint16_t mask, std::uint16_t bits);

    // Single exchanges. `Read` fills `reply` with `length` bytes; `ReadAt` sends one index.
    bool Read(std::uint8_t command, std::uint8_t* reply, std::uint8_t length);
    bool ReadAt(std::uint8_t command, std::uint8_t index, std::uint8_t* reply, std::uint8_t length);
    bool ReadWord(std::uint8_t command, std::uint16_t& value);
    bool ReadWordAt(std::uint8_t command, std::uint8_t index, std::uint16_t& value);
    // A write with a status reply; `status` receives it.
    bool Write(std::uint8_t command, const std::uint8_t* params, std::uint8_t count,
               std::uint8_t& status);
    // A write whose status must be 0.
    bool WriteWithStatus(std::uint8_t command, const std::uint8_t* params, std::uint8_t count);
    // A write checked by reading it back with `verify` (50 attempts, 20 ms pause); with
    // `needStatus` the last status must also be 0.
    bool WriteVerified(std::uint8_t command, const std::uint8_t* params, std::uint8_t count,
                       std::uint8_t verify, bool needStatus = false);
    bool WriteWordVerified(std::uint8_t command, std::uint16_t value, std::uint8_t verify);
    // Reads the word of `readCommand`, keeps the bits outside `mask`, puts `bits` (within
    // `mask`) in, and writes the word with the next command, verified by `readCommand`.
    bool ModifyWord(std::uint8_t readCommand, std::uint16_t mask, std::uint16_t bits);
    // Writes `value` at `index` with `writeCommand` (its status must be 0 when `needStatus`),
    // pauses, reads the index back with `readCommand` and compares; up to `attempts` writes.
    bool WriteIndexedWord(std::uint8_t writeCommand, std::uint8_t readCommand, std::uint8_t index,
                          std::uint16_t value, int attempts, bool needStatus = false);

    // How a run of indexed reads treats a failed read.
    enum class OnFailure {
        SkipRest, // the following reads are skipped and their values left 0
        ReadAll,  // every index is read; the run fails when any read failed
    };
    // Reads the 16-bit items `first` .. `first + count - 1` with `command` into `out`
    // (0 where a read failed or was skipped), pausing `pauseMs` after each read.
    bool ReadIndexedWords(std::uint8_t command, int first, int count, OnFailure mode,
                          std::uint16_t* out, std::uint32_t pauseMs = kIndexedReadPauseMs);
    // Price entries: `lines` cash prices, then `lines` key prices. Reads stop at the first
    // failure (the rest read as 0); writes try every entry twice at most.
    bool ReadPriceEntries(std::uint8_t command, int lines, PriceLine* out);
    bool WritePriceEntries(std::uint8_t writeCommand, std::uint8_t readCommand, int lines,
                           const PriceLine* in);
    // Coin or note values 0 .. count - 1, each written with status 0 and read back, twice at
    // most; every value is tried.
    bool WriteValueRun(std::uint8_t writeCommand, std::uint8_t readCommand, int count,
                       const std::uint16_t* values);
    // The eleven 32-bit counters of `command` into the audit page's fourteen positions.
    int ReadCounterSet(std::uint8_t command, std::uint32_t* counters);
    // The 16-bit counters `first` .. `first + count - 1` of `command`; every one is read.
    int ReadCounterRun(std::uint8_t command, int first, int count, std::uint16_t* counters);
    // Writes a serial at a 0-based black-list position and reads it back (one attempt).
    bool WriteBlackListSlot(std::uint8_t position, std::uint32_t serial);
    // A six-byte date record read with `command`.
    int ReadDate(std::uint8_t command, std::uint8_t* second, std::uint8_t* minute,
                 std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month, std::uint8_t* year);
    // A counter reset: `command` without parameters, status 0.
    int Reset(std::uint8_t command);
    // Readers that keep a machine serial number, judged by the last Identify.
    bool HasMachineSerial() const;

    // Key banks.
    bool ReadBank(int bank, std::uint8_t (&wire)[16]);
    // The same, read again after a read that got no reply while the reader still answers: one
    // reply lost or late on the line is not taken for an empty field. For the looks at the
    // field and the read-backs of a bound key write: a key, none, or a reader that is silent.
    FieldState ReadBankAgain(int bank, std::uint8_t (&wire)[16]);
    // Whether the reader answers its identification, asked twice (a reply that came late spoils
    // the exchange after it), each with a short wait: a reader answers it at once, without
    // reading a key, so a silent one is told well within the window's close limit.
    bool ReaderAnswers();
    static constexpr std::uint32_t kAnswerWaitMs = 500;
    bool WriteHalf(int bank, int half, const std::uint8_t* bytes);
    // Bank 2 of the key in the field as sent (wire order), read again before it is judged
    // missing (ReadBankAgain); without a key, whether the reader answers at all.
    FieldState FieldBank2(std::uint8_t (&wire)[16]);
    // The same decoded into `field`.
    FieldState FieldKey(CTransponderBanks& field);
    // A half written, then paused for.
    bool WriteHalfAndPause(int bank, int half, const std::uint8_t* bytes);
    // Writes both halves of a bank, each read back and repeated up to four times.
    bool WriteBankChecked(int bank, const std::uint8_t (&wire)[16]);
    bool WriteBanks(int first, int last, const CTransponderBanks& key);
    int WriteKeyBanks(int first, int last, std::uint32_t timeoutMs, std::uint32_t stepMs,
                      const CTransponderBanks* key);
    // Banks 3 to 7, then the second half of bank 2, without read-backs.
    bool WriteConfigurationHalves(const CTransponderBanks& key);

    // A key write bound to one key (WriteOntoKey): its halves go out in order, each after a
    // look at the field (the read-back of a half of bank 2 is one), each read back; the key is
    // read back whole after the last.
    struct GuardedWrite;
    bool WriteGuarded(GuardedWrite& write);
    // One half, repeated while it reads back wrongly and the field still holds the key; `looked`:
    // the field was just seen to hold it.
    bool WriteHalfGuarded(GuardedWrite& write, int half, bool looked);
    // True when bank 2 as read agrees with what the write knows of the key, but for the half
    // `spoiled` (-1: none), whose store may have failed.
    bool Knows(const GuardedWrite& write, const std::uint8_t (&bank2)[16], int spoiled) const;
    // True while the field holds the write's key, judged without the half `spoiled`; otherwise
    // the guard notes what the field holds.
    bool LookAtField(GuardedWrite& write, int spoiled);
    // Whether the key whose bank 2 reads `bank2` can still be told to be the write's key when
    // its serial's half may be stored wrongly: it reads with the serial asked for, or the write
    // stored a copy of that serial elsewhere on the key (which LookAtField checks).
    bool SerialTells(const GuardedWrite& write, const std::uint8_t (&bank2)[16]) const;

    // Bonus records (commands 67, 68, 91, 92).
    int ReadBonusRecord(std::uint8_t command, std::uint32_t* cumulate, std::uint32_t* frequency,
                        std::uint32_t* enable, float* value, float* maximum);
    int WriteBonusRecord(std::uint8_t command, std::uint8_t verify, std::uint32_t cumulate,
                         std::uint32_t frequency, std::uint32_t enable, float value, float maximum);

    CVGLegacy* legacy_ = nullptr;
    std::uint32_t halfBankPauseMs_ = kHalfBankPauseMs;
    CRS232Handler* port_ = nullptr;
    // From the last Identify; read and written under the port lock.
    std::uint8_t identifyFirstByte_ = 0;
    std::uint8_t firmware_ = 0;
    std::uint8_t bugfix_ = 0;
};

} // namespace tolvane
