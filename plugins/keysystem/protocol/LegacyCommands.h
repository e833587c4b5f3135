// Command codes of the legacy key-system readers' byte protocol. Settings are read with one
// command and written with the next code. The reader simulator in devsim keeps its own table of
// codes and must not use these.
#pragma once

#include <cstdint>

namespace tolvane {

namespace legacy_cmd {

// Identity, clock and the reader as a whole.
inline constexpr std::uint8_t kIdentify = 1;   // mode, firmware, bugfix, release date
inline constexpr std::uint8_t kInitialise = 3; // the reader's own initialisation
inline constexpr std::uint8_t kReadClock = 39; // second, minute, hour, day, month, year
inline constexpr std::uint8_t kWriteClock = 40;

// Transponder keys.
inline constexpr std::uint8_t kReadBank = 4;      // [bank] -> 16 bytes
inline constexpr std::uint8_t kInitialiseKey = 5; // [key type, value (4)] -> status
inline constexpr std::uint8_t kWriteHalfBank = 8; // [2 x bank + half, 8 bytes] -> status

// Identification codes.
inline constexpr std::uint8_t kReadSerial = 9;
inline constexpr std::uint8_t kWriteSerial = 10;
inline constexpr std::uint8_t kReadOperator = 11;
inline constexpr std::uint8_t kWriteOperator = 12;
inline constexpr std::uint8_t kReadLocation = 13;
inline constexpr std::uint8_t kWriteLocation = 14;
inline constexpr std::uint8_t kReadMachine = 15;
inline constexpr std::uint8_t kWriteMachine = 16;
inline constexpr std::uint8_t kReadMachineSerial = 58;
inline constexpr std::uint8_t kWriteMachineSerial = 59;

// Settings words and records.
inline constexpr std::uint8_t kReadMaxRecharge = 19;
inline constexpr std::uint8_t kWriteMaxRecharge = 20;
inline constexpr std::uint8_t kReadCurrency = 21;
inline constexpr std::uint8_t kWriteCurrency = 22;
inline constexpr std::uint8_t kReadBaseValue = 23; // also the parallel multi-price reset time
inline constexpr std::uint8_t kWriteBaseValue = 24;
inline constexpr std::uint8_t kReadW25 = 25;
inline constexpr std::uint8_t kWriteW25 = 26;
inline constexpr std::uint8_t kReadMultiVendTime = 29;
inline constexpr std::uint8_t kWriteMultiVendTime = 30;
inline constexpr std::uint8_t kReadW31 = 31;
inline constexpr std::uint8_t kWriteW31 = 32;
inline constexpr std::uint8_t kReadRechargeUnit = 37;
inline constexpr std::uint8_t kWriteRechargeUnit = 38;
inline constexpr std::uint8_t kReadChange = 41;
inline constexpr std::uint8_t kWriteChange = 42;
inline constexpr std::uint8_t kReadBonus = 67;
inline constexpr std::uint8_t kWriteBonus = 68;
inline constexpr std::uint8_t kReadW69 = 69;
inline constexpr std::uint8_t kWriteW69 = 70;
inline constexpr std::uint8_t kReadEnabledKeys = 71;
inline constexpr std::uint8_t kWriteEnabledKeys = 72;
inline constexpr std::uint8_t kReadW73 = 73;
inline constexpr std::uint8_t kWriteW73 = 74;
inline constexpr std::uint8_t kReadIsoCurrency = 79;
// Like every other verified write, the read command's code plus one.
inline constexpr std::uint8_t kWriteIsoCurrency = 80;
inline constexpr std::uint8_t kReadW83 = 83;
inline constexpr std::uint8_t kWriteW83 = 84;
inline constexpr std::uint8_t kReadBonusKey = 91;
inline constexpr std::uint8_t kWriteBonusKey = 92;

// Indexed tables: [index] -> value; writes [index, value].
inline constexpr std::uint8_t kReadPrice = 27; // entries 0-9 cash, 10-19 key
inline constexpr std::uint8_t kWritePrice = 28;
inline constexpr std::uint8_t kReadNoteValue = 33;
inline constexpr std::uint8_t kWriteNoteValue = 34;
inline constexpr std::uint8_t kReadCoinValue = 35;
inline constexpr std::uint8_t kWriteCoinValue = 36;
inline constexpr std::uint8_t kReadBlackList = 60;
inline constexpr std::uint8_t kWriteBlackList = 61;
inline constexpr std::uint8_t kReadHappyHour = 62;
inline constexpr std::uint8_t kWriteHappyHour = 63;
inline constexpr std::uint8_t kReadLineTime = 81;
inline constexpr std::uint8_t kWriteLineTime = 82;
inline constexpr std::uint8_t kReadExtendedPrice = 88; // entries 0-119 cash, 120-239 key
inline constexpr std::uint8_t kWriteExtendedPrice = 89;
inline constexpr std::uint8_t kReadPricePeriods = 93;
inline constexpr std::uint8_t kWritePricePeriods = 94;

// Audit: counters, their reset dates and resets.
inline constexpr std::uint8_t kReadPartialCounter = 43;
inline constexpr std::uint8_t kReadPartialResetDate = 44;
inline constexpr std::uint8_t kResetPartial = 45;
inline constexpr std::uint8_t kReadTotalCounter = 46;
inline constexpr std::uint8_t kReadTotalResetDate = 47;
inline constexpr std::uint8_t kResetTotal = 48;
inline constexpr std::uint8_t kReadProductSales = 49; // entries 0-9 cash, 10-19 key
inline constexpr std::uint8_t kReadProductResetDate = 50;
inline constexpr std::uint8_t kResetProduct = 51;
inline constexpr std::uint8_t kReadNoteCounter = 52;
inline constexpr std::uint8_t kReadNoteResetDate = 53;
inline constexpr std::uint8_t kResetNotes = 54;
inline constexpr std::uint8_t kReadCoinCounter = 55;
inline constexpr std::uint8_t kReadCoinResetDate = 56;
inline constexpr std::uint8_t kResetCoins = 57;
inline constexpr std::uint8_t kReadHappyHourCounter = 64; // [1] period 1, [2] period 2
inline constexpr std::uint8_t kReadHappyHourResetDate = 65;
inline constexpr std::uint8_t kResetHappyHour = 66;
inline constexpr std::uint8_t kReadBailCounters = 85;
inline constexpr std::uint8_t kReadBailResetDate = 86;
inline constexpr std::uint8_t kResetBail = 87;         // one reply byte, 0 when done
inline constexpr std::uint8_t kReadExtendedSales = 90; // entries 0-119 cash, 120-239 key

} // namespace legacy_cmd

} // namespace tolvane
