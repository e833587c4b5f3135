// The simulated ModBus key-system reader's own map: where its coils and registers lie, which
// coils are commands and what each does, where each counter group and its reset date sit, and
// the values a factory-fresh reader holds. Kept apart from the plug-in's tables on purpose: a
// wrong address on the plug-in's side must not be answered by the same mistake here.
#pragma once

#include <cstdint>

namespace devsim::modbus_reader {

// The reader answers for three blocks: coils 0x0000-0x0210, holding registers
// 0x8000-0x820C and input registers 0xC000-0xC2CF.
inline constexpr std::uint16_t kCoilCount = 0x0211;
inline constexpr std::uint16_t kHoldingFirst = 0x8000;
inline constexpr std::uint16_t kHoldingCount = 0x020D;
inline constexpr std::uint16_t kInputFirst = 0xC000;
inline constexpr std::uint16_t kInputCount = 0x02D0;

// What the reader does when one of its command coils is set.
enum class Command : std::uint8_t {
    AddBlackList,
    DeleteBlackList,
    ReadBlackList,
    StoreSettings,
    SetClock,
    ResetHappyHour,
    ResetCoins,
    ResetNotes,
    ResetProducts,
    ResetPartial,
    ResetTotal,
    ResetBail,
    ReadBank,
    WriteBank,
};

struct CommandCoil {
    std::uint16_t coil;
    Command command;
};

// The coils 0x0004 and 0x0006 between them are no commands.
inline constexpr CommandCoil kCommandCoils[] = {
    {0x0000, Command::AddBlackList},  {0x0001, Command::DeleteBlackList},
    {0x0002, Command::ReadBlackList}, {0x0003, Command::StoreSettings},
    {0x0005, Command::SetClock},      {0x0007, Command::ResetHappyHour},
    {0x0008, Command::ResetCoins},    {0x0009, Command::ResetNotes},
    {0x000A, Command::ResetProducts}, {0x000B, Command::ResetPartial},
    {0x000C, Command::ResetTotal},    {0x000D, Command::ResetBail},
    {0x000E, Command::ReadBank},      {0x000F, Command::WriteBank},
};

// What the reader tells about itself and its cash box: its firmware (the first of three input
// registers: firmware, release date, bugfix), its serial number (low word first) and the cash
// box's takings since it was last emptied (two registers).
inline constexpr std::uint16_t kFirmware = 0xC000;
inline constexpr std::uint16_t kReaderSerial = 0x810D;
inline constexpr std::uint16_t kCashBoxData = 0x8201;

// The coil that sets `command` going.
constexpr std::uint16_t CoilOf(Command command) {
    for (const CommandCoil& c : kCommandCoils) {
        if (c.command == command) {
            return c.coil;
        }
    }
    return kCoilCount; // every command has its coil
}

// Read by the plug-in to find a reader; the reader itself never changes it.
inline constexpr std::uint16_t kPingCoil = 0x0010;

// The command area: the result of the last command, its data (a key bank as eight registers
// of two wire bytes each, the first byte high; a black-list serial with the low word first;
// or the clock), the black-list entry to read (low byte of the third data register) and the
// bank number of the bank commands.
inline constexpr std::uint16_t kCommandResult = 0x8003;
inline constexpr std::uint16_t kResultDone = 0xFFFF;
inline constexpr std::uint16_t kResultFailed = 0x0000;
inline constexpr std::uint16_t kCommandData = 0x8004;
inline constexpr int kCommandDataCount = 8;
inline constexpr std::uint16_t kBlackListEntry = 0x8006;
inline constexpr std::uint16_t kBankNumber = 0x800C;

// A counter group and its reset date: three input registers holding minute × 256 + second,
// day × 256 + hour and (year − 2000) × 256 + month.
struct CounterGroup {
    Command reset;
    std::uint16_t resetDate;
    std::uint16_t first; // the counters, input registers first..last
    std::uint16_t last;
};

inline constexpr CounterGroup kCounterGroups[] = {
    {Command::ResetPartial, 0xC200, 0xC203, 0xC21E},   // 14 pairs, high word first
    {Command::ResetTotal, 0xC21F, 0xC222, 0xC23D},     // 14 pairs, high word first
    {Command::ResetNotes, 0xC23E, 0xC241, 0xC247},     // 7 notes
    {Command::ResetCoins, 0xC248, 0xC24B, 0xC259},     // 15 coins
    {Command::ResetHappyHour, 0xC25A, 0xC25D, 0xC260}, // 2 pairs, high word first
    {Command::ResetProducts, 0xC263, 0xC266, 0xC2C9},  // 50 cash, then 50 key sales
    {Command::ResetBail, 0xC2CA, 0xC2CD, 0xC2CF},      // key count, bail total high, low
};

// A factory-fresh reader: coils and registers first..last hold the value; all others 0.
struct FactoryValue {
    std::uint16_t first;
    std::uint16_t last;
    std::uint16_t value;
};

inline constexpr FactoryValue kFactoryValues[] = {
    {0xC000, 0xC000, 0x1000}, // firmware 1000
    {0xC001, 0xC001, 0x1035}, // release date
    {0xC002, 0xC002, 0x0001}, // bugfix 1
    {0x0100, 0x0101, 1},      // notes need a key, executive selling mode
    {0x010B, 0x010E, 1},      // discount-key and VIP discounts on, by policy 1
    {0x0110, 0x0111, 1},      // price error
    {0x01FF, 0x0202, 1},      // cash-box inputs 1-4
    {0x8100, 0x8100, 5},      // slave address
    {0x8101, 0x8101, 1},      // mode of operation
    {0x8102, 0x8102, 0x005D}, // enabled keys
    {0x810D, 0x810D, 0x1234}, // reader serial, low word
    {0x810E, 0x810E, 0x5678}, // reader serial, high word
    {0x810F, 0x810F, 5000},   // maximum recharge
    {0x8110, 0x8110, 0x0201}, // currency 1 with 2 decimals
    {0x8111, 0x8111, 1},      // base value
    {0x8119, 0x8119, 5},      // coin values
    {0x811A, 0x811A, 10},     {0x811B, 0x811B, 20},     {0x811C, 0x811C, 50}, {0x811D, 0x811D, 100},
    {0x811E, 0x811E, 200},    {0x814A, 0x814A, 0x1978}, // ISO currency 978
    {0x814B, 0x814B, 2},      {0x814C, 0x814C, 0x0010}, // MDB address selector
    {0x814D, 0x814D, 0x0201},                           // 2 decimals, base value 1
    {0x814E, 0x814E, 0x0307},                           // MDB selling mode on, MDB time-out 7
    {0x8185, 0x818B, 100},                              // key prices of lines 1-7
    {0x81FF, 0x81FF, 5},                                // cash-box multiplier
};

} // namespace devsim::modbus_reader
