// Where the key-system ModBus readers keep what the protocol manager reads and writes:
// coils 0x0xxx, holding registers 0x8xxx, input registers 0xCxxx.
#pragma once

#include <cstdint>

namespace tolvane {

namespace reader_map {

// Command coils: set by the plug-in, cleared by the reader when it has acted.
constexpr std::uint16_t kCmdAddBlackList = 0x0000;
constexpr std::uint16_t kCmdDeleteBlackList = 0x0001;
constexpr std::uint16_t kCmdReadBlackList = 0x0002;
constexpr std::uint16_t kCmdStoreSettings = 0x0003;
constexpr std::uint16_t kCmdSetClock = 0x0005;
constexpr std::uint16_t kCmdResetHappyHour = 0x0007;
constexpr std::uint16_t kCmdResetCoins = 0x0008;
constexpr std::uint16_t kCmdResetNotes = 0x0009;
constexpr std::uint16_t kCmdResetProducts = 0x000A;
constexpr std::uint16_t kCmdResetPartial = 0x000B;
constexpr std::uint16_t kCmdResetTotal = 0x000C;
constexpr std::uint16_t kCmdResetBail = 0x000D;
constexpr std::uint16_t kCmdReadBank = 0x000E;
constexpr std::uint16_t kCmdWriteBank = 0x000F;
constexpr std::uint16_t kPingFlag = 0x0010;

// Command data.
constexpr std::uint16_t kCommandResult = 0x8003; // 0xFFFF: the last command succeeded
constexpr std::uint16_t kCommandSuccess = 0xFFFF;
constexpr std::uint16_t kCommandData = 0x8004;    // 0x8004-0x800B: bank, serial or clock
constexpr std::uint16_t kBlackListIndex = 0x8006; // low byte, for the read command
constexpr std::uint16_t kBankNumber = 0x800C;

// Settings.
constexpr std::uint16_t kSlaveAddress = 0x8100;
constexpr std::uint16_t kOperatingMode = 0x8101;
constexpr std::uint16_t kEnabledKeys = 0x8102;
constexpr std::uint16_t kPriceManagement = 0x8104;
constexpr std::uint16_t kOperatorCode = 0x8105;
constexpr std::uint16_t kLocationCode = 0x8106;
constexpr std::uint16_t kMachineCode = 0x8107;
constexpr std::uint16_t kChangeOperatorCode = 0x8108;
constexpr std::uint16_t kChangeLocationCode = 0x8109;
constexpr std::uint16_t kChangeMachineCode = 0x810A;
constexpr std::uint16_t kMachineSerialLow = 0x810B;
constexpr std::uint16_t kMachineSerialHigh = 0x810C;
constexpr std::uint16_t kReaderSerialLow = 0x810D;
constexpr std::uint16_t kReaderSerialHigh = 0x810E;
constexpr std::uint16_t kMaxRecharge = 0x810F;
constexpr std::uint16_t kCurrency = 0x8110;
constexpr std::uint16_t kBaseValue = 0x8111;
constexpr std::uint16_t kNoteValues = 0x8112;    // 7 registers
constexpr std::uint16_t kCoinValues = 0x8119;    // 15 registers
constexpr std::uint16_t kCoinValidator = 0x8128; // output × 256 + enable
constexpr std::uint16_t kNoteValidator = 0x8129; // output × 256 + enable
constexpr std::uint16_t kMultiVendTime = 0x812A;
constexpr std::uint16_t kRechargeUnit = 0x812B;
constexpr std::uint16_t kHappyHourLines[2] = {0x812E, 0x8132}; // 4 registers per period
constexpr std::uint16_t kHappyHourValue[2] = {0x8136, 0x8137};
constexpr std::uint16_t kHappyHourStart[2] = {0x8138, 0x8139}; // low byte hour, high minute
constexpr std::uint16_t kHappyHourEnd[2] = {0x813A, 0x813B};
constexpr std::uint16_t kDiscountKeyValue = 0x813C;
constexpr std::uint16_t kVipDiscountValue = 0x813D;
constexpr std::uint16_t kBonusAllEnable = 0x813E; // enable, frequency, value, maximum
constexpr std::uint16_t kBonusKeyEnable = 0x8142; // enable, frequency, value, maximum
constexpr std::uint16_t kChangeLow = 0x8146;
constexpr std::uint16_t kChangeHigh = 0x8147;
constexpr std::uint16_t kChangeParameters = 0x8148;
constexpr std::uint16_t kBailValue = 0x8149;
constexpr std::uint16_t kIsoCurrencyCode = 0x814A; // 0x1000 + three BCD digits
constexpr std::uint16_t kMdbAddress = 0x814C;
constexpr std::uint16_t kDecimalsAndBase = 0x814D; // decimals × 256 + base value
constexpr std::uint16_t kMdbFlags = 0x814E;        // low byte MDB time-out, bit 9 MDB selling mode
constexpr std::uint16_t kCashPrices = 0x8153;      // 50 registers
constexpr std::uint16_t kKeyPrices = 0x8185;       // 50 registers
constexpr std::uint16_t kCashBoxMultiplier = 0x81FF;
constexpr std::uint16_t kCashBoxLanguage = 0x8200;
constexpr std::uint16_t kCashBoxData[2] = {0x8201, 0x8202};

// Setting coils.
constexpr std::uint16_t kNotesRequireKey = 0x0100;
constexpr std::uint16_t kExecutiveSellingMode = 0x0101;
constexpr std::uint16_t kVendingFailure = 0x0103;
constexpr std::uint16_t kSignalEmptyKey = 0x0104;
constexpr std::uint16_t kHappyHourEnabled[2] = {0x0105, 0x0106};
constexpr std::uint16_t kHappyHourKeyOnly[2] = {0x0107, 0x0108};
constexpr std::uint16_t kHappyHourPolicy[2] = {0x0109, 0x010A};
constexpr std::uint16_t kDiscountKeyEnabled = 0x010B;
constexpr std::uint16_t kDiscountKeyPolicy = 0x010C;
constexpr std::uint16_t kVipDiscountEnabled = 0x010D;
constexpr std::uint16_t kVipDiscountPolicy = 0x010E;
constexpr std::uint16_t kBonusCumulate = 0x010F;
constexpr std::uint16_t kPriceError = 0x0110;
constexpr std::uint16_t kChangeCodesFlag = 0x0112;
constexpr std::uint16_t kChangeEnable = 0x0113;
constexpr std::uint16_t kBailMode0 = 0x0114;
constexpr std::uint16_t kBailMode1 = 0x0115;
constexpr std::uint16_t kGorlundCompatible = 0x0116;
constexpr std::uint16_t kCashBoxInputs = 0x01FF; // 8 coils, input i + 1 at 0x01FF + i
constexpr std::uint16_t kCashBoxBinaryMode = 0x0207;

// Input registers: identity, counters and their reset dates (three registers each).
constexpr std::uint16_t kFirmware = 0xC000;
constexpr std::uint16_t kReleaseDate = 0xC001;
constexpr std::uint16_t kBugfix = 0xC002;
constexpr std::uint16_t kPartialResetDate = 0xC200;
constexpr std::uint16_t kPartialCounters = 0xC203; // 14 pairs, high word first
constexpr std::uint16_t kTotalResetDate = 0xC21F;
constexpr std::uint16_t kTotalCounters = 0xC222; // 14 pairs, high word first
constexpr std::uint16_t kNoteResetDate = 0xC23E;
constexpr std::uint16_t kNoteCounters = 0xC241; // 7
constexpr std::uint16_t kCoinResetDate = 0xC248;
constexpr std::uint16_t kCoinCounters = 0xC24B; // 15
constexpr std::uint16_t kHappyHourResetDate = 0xC25A;
constexpr std::uint16_t kHappyHourCounters = 0xC25D; // 2 pairs, high word first
constexpr std::uint16_t kProductResetDate = 0xC263;
constexpr std::uint16_t kCashSales = 0xC266; // 50
constexpr std::uint16_t kKeySales = 0xC298;  // 50
constexpr std::uint16_t kBailResetDate = 0xC2CA;
constexpr std::uint16_t kBailKeyCount = 0xC2CD;
constexpr std::uint16_t kBailTotal = 0xC2CE; // high word, then low word

constexpr int kPriceLines = 50;
constexpr int kHappyHourLineCount = 64;

// A date record packed into three registers: minute × 256 + second, day × 256 + hour,
// (year − 2000) × 256 + month. The clock write and every reset date use it.
struct PackedDate {
    std::uint16_t words[3];
};
constexpr PackedDate PackDate(std::uint8_t second, std::uint8_t minute, std::uint8_t hour,
                              std::uint8_t day, std::uint8_t month, std::uint8_t year) {
    return {{static_cast<std::uint16_t>(minute << 8 | second),
             static_cast<std::uint16_t>(day << 8 | hour),
             static_cast<std::uint16_t>(year << 8 | month)}};
}

} // namespace reader_map

} // namespace tolvane
