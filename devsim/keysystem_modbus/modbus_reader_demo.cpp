// The "demo" option: a reader that has been in service for a while, so that a new user sees
// real figures on every audit page and a black list with a few keys.
#include "keysystem_modbus/modbus_reader_sim.h"
#include "keysystem_modbus/reader_map.h"

namespace devsim {
namespace {

using modbus_reader::CounterGroup;
using modbus_reader::kCounterGroups;

constexpr std::size_t kPartial = 0;
constexpr std::size_t kTotal = 1;
constexpr std::size_t kNotes = 2;
constexpr std::size_t kCoins = 3;
constexpr std::size_t kHappyHour = 4;
constexpr std::size_t kProducts = 5;
constexpr std::size_t kBail = 6;
constexpr std::uint16_t kNoteValues = 0x8112; // 7 registers
constexpr std::uint16_t kProductLines = 50;

} // namespace

void ModbusReaderSim::SeedDemo() {
    auto pairs = [this](std::uint16_t first, std::initializer_list<std::uint32_t> values) {
        std::uint16_t a = first;
        for (std::uint32_t v : values) {
            SetRegister(a++, static_cast<std::uint16_t>(v >> 16));
            SetRegister(a++, static_cast<std::uint16_t>(v));
        }
    };
    pairs(kCounterGroups[kPartial].first,
          {12500, 8340, 20000, 15760, 23120, 150, 420, 300, 250, 1800, 900, 600, 120, 75});
    pairs(kCounterGroups[kTotal].first, {412500, 268340, 520000, 495760, 723120, 2150, 11420, 5300,
                                         8250, 41800, 19900, 12600, 2120, 1075});
    pairs(kCounterGroups[kHappyHour].first, {3450, 1290});
    SetRegisters(kCounterGroups[kBail].first, {12, 0, 25000}); // keys, total high, low
    SetRegisters(kNoteValues, {500, 1000, 2000});
    SetRegisters(kCounterGroups[kNotes].first, {14, 6, 2});
    SetRegisters(kCounterGroups[kCoins].first, {40, 65, 38, 22, 17, 9});
    for (std::uint16_t line = 0; line < 8; ++line) {
        SetRegister(static_cast<std::uint16_t>(kCounterGroups[kProducts].first + line),
                    static_cast<std::uint16_t>(30 - 3 * line));
        SetRegister(
            static_cast<std::uint16_t>(kCounterGroups[kProducts].first + kProductLines + line),
            static_cast<std::uint16_t>(12 + 2 * line));
    }
    // Every group was last reset when the clock stands now.
    const auto clock = Clock();
    for (const CounterGroup& group : kCounterGroups) {
        for (int i = 0; i < 3; ++i) {
            SetRegister(static_cast<std::uint16_t>(group.resetDate + i),
                        static_cast<std::uint16_t>(clock[2 * i + 1] << 8 | clock[2 * i]));
        }
    }
    SetBlackList({100234, 100871, 2147483650u, 305517});
}

} // namespace devsim
