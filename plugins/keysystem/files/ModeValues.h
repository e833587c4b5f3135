// The mode page's settings, as the reader, the mode page and the mode settings file share
// them. No Qt.
#pragma once

#include <cstdint>
#include <string>

namespace tolvane {

// The mode page's values as the reader holds them. Amounts are in reader units (the currency's
// smallest unit, 10^-currencyDecimals); codes and flags as the protocol manager exchanges them.
struct CModeValues {
    // Identification.
    std::uint32_t readerSerial = 0;
    std::uint32_t machineSerial = 0;
    std::uint16_t locationCode = 0;
    std::uint16_t machineCode = 0; // 0 to 255
    std::uint16_t operatorCode = 0;
    // A ModBus reader in Orvanta mode: the codes read, kept aside and written back unchanged.
    std::uint16_t savedLocationCode = 0;
    std::uint16_t savedMachineCode = 0;
    std::uint16_t savedOperatorCode = 0;
    // Codes change (ModBus).
    std::uint32_t changeCodes = 0;
    std::uint16_t oldLocationCode = 0;
    std::uint16_t oldMachineCode = 0;
    std::uint16_t oldOperatorCode = 0;

    std::uint16_t operatingMode = 0; // the mode of operation chosen on the page
    std::uint16_t currencyIndex = 0; // low byte of the currency word
    std::uint8_t currencyDecimals = 0;
    std::uint32_t maxRecharge = 0;
    std::uint32_t baseValue = 0;
    std::uint32_t rechargeUnit = 0;
    std::uint32_t bailValue = 0;
    // The base value as typed or loaded (decimal text in the C locale): a production set-up
    // takes the currency's decimals from it.
    std::string baseValueText;
    std::uint32_t isoCurrencyCode = 978;

    std::uint32_t exeSellingMode = 0; // 0 single, 1 multiple vending (outside MDB mode)
    std::uint32_t mdbSellingMode = 0; // the same in MDB mode
    std::uint16_t multiTime = 0;      // seconds; 0 no time limit
    std::uint32_t vendingFailure = 0; // 0 keep credit, 1 failure
    std::uint16_t enabledKeys = 0;    // bit map by reader kind
    std::uint32_t priceManagement = 0;
    std::uint32_t priceError = 0;
    std::uint32_t bailEnable = 0;
    std::uint8_t bailMode = 0; // 0 bail, 1 pre-charge
    std::uint32_t gorlundCompatible = 0;
    std::uint32_t signalEmptyKey = 0;
    std::uint16_t mdbAddress = 0x10; // ModBus: 0x10 or 0x60; legacy: 0 or 1
    std::uint8_t mdbTimeout = 0;     // seconds

    // Currency exchange, ModBus.
    std::uint16_t factorLow = 0;
    std::uint16_t factorHigh = 0;
    std::uint8_t oldCurrency = 0; // 7 bits
    std::uint32_t convertAllCurrencies = 0;
    std::uint8_t oldCurrencyDecimals = 0; // 4 bits
    std::uint8_t factorExponent = 0;      // 4 bits, 0 to 6
    std::uint32_t conversionEnabled = 0;
    // Currency exchange, legacy.
    std::uint8_t oldChangeType = 0;
    std::uint8_t oldChangeMultiplier = 0;
    std::uint32_t oldChange = 0; // 20 bits

    // Parallel mono-price (legacy mode 3).
    std::int32_t monoMode = 0, monoResetType = 0, monoEnabling = 0, monoResetLevel = 0,
                 monoEnableButton = 0, monoCountDownType = 0;
    std::uint16_t monoResetDelay = 0, monoImpulseDuration = 0, monoTimer = 0;
    std::uint16_t monoMaxCashWithoutKey = 0;
    std::uint32_t monoOptions[3] = {0, 0, 0};
    // Parallel multi-price (legacy mode 5).
    std::int32_t multiMode = 0, multiResetMode = 0, multiResetLevel = 0, multiOutputLevel = 0,
                 multiButtonLevel = 0, multiOutputTimer = 0;
    std::uint16_t multiResetTime = 0;
    std::uint16_t multiLineTimes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::uint32_t multiUse2Decimals = 0; // parallel multi-price: 2 decimals for currency values

    // Orvanta (ModBus mode 3) cash box.
    std::uint8_t cashBoxInputLevels = 0; // bit i-1: input i, 1 high
    std::uint16_t cashBoxMultiplier = 0;
    std::uint32_t cashBoxBinaryMode = 0;
    std::uint16_t cashBoxLanguage = 0;
};

} // namespace tolvane
