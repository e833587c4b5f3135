// The protocol manager of the newer key-system readers, which are ModBus RTU slaves. Each
// operation maps its arguments onto coils and registers of the reader's map and moves them
// through the CModBus master; everything the reader has to act upon (key banks, resets,
// black-list edits, the clock, storing settings) follows one command pattern with a command
// coil and a result register.
#pragma once

#include "protocol/ProtocolManager.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tolvane {

struct KeyWriteGuard;

class CModBus;

class CModBusManager : public CProtocolManager {
public:
    CModBusManager() = default;
    ~CModBusManager() override;

    // Init takes a CModBus as its transport.
    // Binds the manager to its transport and the window's port handler (neither owned); takes
    // no lock.
    int Init(CModBus* transport, CRS232Handler* portHandler);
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

    // How a command waits for its coil to clear (the readers' commands differ in this).
    enum class CommandPoll {
        FailOnReadError, // key banks: poll, pause while set; a failed poll read fails
        PauseFirst,      // black list, clock and resets: pause before each poll read
        StoreSettings,   // one pause before polling; a failed poll read counts as still set
    };

private:
    // Runs `body` under the port handler's lock; 0 when the manager is not bound.
    template <typename Body> int Locked(Body&& body);

    bool Read(std::uint16_t address);
    // Reads each address in order, one request each; stops at the first failure.
    bool ReadEach(std::initializer_list<std::uint16_t> addresses);
    // One entry read into an output (filled also on failure), or one entry written.
    template <typename T> int ReadSingle(std::uint16_t address, T* out);
    int WriteSingle(std::uint16_t address, std::uint16_t value);
    bool Write(std::uint16_t address, std::uint16_t value);
    std::uint16_t Value(std::uint16_t address) const;
    std::uint32_t Pair(std::uint16_t highAddress, std::uint16_t lowAddress) const;

    // Reads `count` consecutive registers in blocks of `block`, stopping at the first failed
    // block; then copies the image (also after a failure) into `out`.
    bool ReadBlocks(std::uint16_t first, int count, int block, std::uint16_t* out);
    // Stores `values` into the image and writes them in blocks of `block`.
    bool WriteBlocks(std::uint16_t first, int count, int block, const std::uint16_t* values);
    bool ReadPriceLines(std::uint16_t cashFirst, std::uint16_t keyFirst, int lines, PriceLine* out);
    bool WritePriceLines(std::uint16_t cashFirst, std::uint16_t keyFirst, int lines,
                         const PriceLine* in);
    // Reads the three registers of a reset date one by one and unpacks them.
    int ReadResetDate(std::uint16_t first, std::uint8_t* second, std::uint8_t* minute,
                      std::uint8_t* hour, std::uint8_t* day, std::uint8_t* month,
                      std::uint8_t* year);
    // Reads 32-bit counters kept as high and low register, one register per request.
    bool ReadCounterPairs(std::uint16_t firstHigh, int count, std::uint32_t* out);

    // How a command's coil is set: with every attempt of a request, or once (a command that
    // must not be carried out twice), the coil read instead of a second attempt.
    enum class CommandSend { Repeated, Once };
    // Sets the command coil, waits for it to clear (pauses of `stepMs`, at most `timeoutMs`
    // in all) and, with `withResult`, requires 0xFFFF in the result register.
    bool RunCommand(std::uint16_t coil, std::uint32_t timeoutMs, std::uint32_t stepMs,
                    CommandPoll poll, bool withResult, CommandSend send = CommandSend::Repeated);
    // Sets the coil with one request; when it goes unanswered, reads the coil instead of
    // sending it again. False when neither is answered.
    bool SetCoilOnce(std::uint16_t coil);
    bool WaitForCoil(std::uint16_t coil, std::uint32_t timeoutMs, std::uint32_t stepMs,
                     CommandPoll poll);

    // Key banks: one bank read into its eight data registers, one bank written from them.
    bool ReadBank(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                  std::uint16_t (&words)[8]);
    // The reader's read of a bank of the key in the field, and its first `registers` data
    // registers: a reader that answers but reports its transponder read failed (no key, or a
    // read that missed it), or does not answer.
    FieldState ReadKeyBank(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs, int registers,
                           std::uint16_t (&words)[8]);
    // The same, read again while the reader reports its read failed, as many times as a
    // request is sent: a look at the field or a read-back does not take one missed read for
    // the key gone.
    FieldState ReadKeyBankAgain(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                                int registers, std::uint16_t (&words)[8]);
    bool WriteBank(int bank, std::uint32_t timeoutMs, std::uint32_t stepMs,
                   const std::uint16_t (&words)[8], CommandSend send = CommandSend::Repeated);
    // Bank 2 of the key as a look at the field found it, register by register; a register not
    // read is not known.
    struct FoundBank {
        std::uint16_t words[8] = {};
        bool known[8] = {};
    };
    // The rest of bank 2 after a look (FieldKey) that read its serial into `found`: the data
    // registers the look's bank read filled. A register that cannot be read stays unknown.
    void ReadRestOfBank2(FoundBank& found);
    // Bank 2 stored right after a look at the field that found the key: the look left the bank
    // number at 2 and the key's bank 2 (`found`, unchanged since) in the data registers. Only
    // the registers that differ from what is to be stored are written before the command that
    // stores them, so that as little as the reader allows stands between the look and the
    // store; when none differs, the key already holds the bank and nothing is sent.
    bool StoreBank2AfterLook(std::uint32_t timeoutMs, std::uint32_t stepMs,
                             const std::uint16_t (&words)[8], const FoundBank& found);
    // The serial part of bank 2 of the key in the field into `field` (decoded), and with
    // `found` the two registers that carry it; a reader that answers but finds no key, or does
    // not answer. `again`: a missed read is read again (a look at the field); the poll's probe
    // reads once.
    FieldState FieldKey(std::uint32_t timeoutMs, std::uint32_t stepMs, CTransponderBanks& field,
                        FoundBank* found = nullptr, bool again = false);
    // Writes banks first..last: 2, 3 and 4 encoded from the key image, the others as zeros.
    bool WriteBanks(int first, int last, std::uint32_t timeoutMs, std::uint32_t stepMs,
                    const CTransponderBanks& key);
    int WriteKeyBanks(int first, int last, std::uint32_t timeoutMs, std::uint32_t stepMs,
                      const CTransponderBanks* key);
    // A bank of a configuration image as it was read, as its registers are sent.
    static void ConfigurationWords(const CTransponderBanks& key, int bank,
                                   std::uint16_t (&words)[8]);
    // Banks 2 to 7 of a configuration image as it was read.
    bool WriteConfigurationBanks(std::uint32_t timeoutMs, std::uint32_t stepMs,
                                 const CTransponderBanks& key);
    // The banks of a key write bound to one key, in the order they go out: bank 2 last.
    struct WriteOrder {
        struct OutBank {
            int bank = 0;
            std::uint16_t words[8] = {};
        };
        std::vector<OutBank> banks;
        void Add(int bank, const std::uint16_t (&words)[8]);
    };
    // The guard's key in the field, by a read of its serial: otherwise the guard notes what is.
    bool LookAtField(KeyWriteGuard& guard, FoundBank* found = nullptr);
    // The banks onto the guard's key only, each after a look at the field, then the read-back.
    bool WriteGuarded(const WriteOrder& order, std::uint32_t timeoutMs, std::uint32_t stepMs,
                      KeyWriteGuard& guard);
    // Every bank written read back whole: true when the key in the field holds them all.
    bool ReadBack(const WriteOrder& order, KeyWriteGuard& guard);
    // A discount: policy coil, enabled coil and value register.
    int ReadDiscount(std::uint16_t policyCoil, std::uint16_t enabledCoil,
                     std::uint16_t valueRegister, std::uint32_t* policy, std::uint32_t* enabled,
                     std::uint16_t* value);
    int WriteDiscount(std::uint16_t policyCoil, std::uint16_t enabledCoil,
                      std::uint16_t valueRegister, std::uint32_t policy, std::uint32_t enabled,
                      std::uint16_t value);
    // A counter reset: the command coil without a result register.
    int ResetCounters(std::uint16_t coil, std::uint32_t timeoutMs, std::uint32_t stepMs);

    CModBus* modbus_ = nullptr;
    CRS232Handler* port_ = nullptr;
};

} // namespace tolvane
