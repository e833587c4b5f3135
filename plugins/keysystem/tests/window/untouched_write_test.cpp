// "Write M / P / V" with nothing typed, over reader contents the program did not make: every
// setting register or record of the reader holds a value of its own (values outside the pages'
// ranges, odd bits, bytes in every position), the window reads them, and a write of what it
// shows must leave the reader's memory byte for byte as it was. Both reader kinds, through the
// real window, its pages built and their edits collected as a user's press collects them.
#include "window_fixture.h"

#include "keysystem_legacy/legacy_command_table.h"
#include "uikit/message_box.h"

#include <QApplication>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace window_test {
namespace {

// Every box: recorded and answered with Yes or OK (nothing here should ask).
class AnswerAll {
public:
    AnswerAll()
        : previous_(uikit::SetMessageBoxHook([this](const uikit::MessageBoxRequest& r) {
              asked_.push_back(r.text.toStdString());
              return r.buttons == uikit::MsgButtons::YesNo ? uikit::IDYES : uikit::IDOK;
          })) {}
    ~AnswerAll() { uikit::SetMessageBoxHook(previous_); }
    // What was said, but the missing currency list beside the test program.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const std::string& text : asked_) {
            if (text != "Currency File not found or damaged!") {
                out.push_back(text);
            }
        }
        return out;
    }

private:
    std::vector<std::string> asked_;
    uikit::MessageBoxHook previous_;
};

// A value for every position that is no pattern the program writes: differs from its neighbours
// and runs through every bit.
std::uint16_t Odd(std::uint32_t at) {
    return static_cast<std::uint16_t>((at * 40503u + 0x5A3Cu) ^ (at << 7));
}

using Memory = std::map<std::string, std::vector<std::uint16_t>>;

// What differs between two memories: the places, each with its before and after; `own` names
// places the pages write in a form of their own whatever they held.
std::string Differences(const Memory& before, const Memory& after,
                        const std::set<std::string>& own = {}) {
    std::ostringstream out;
    for (const auto& [place, values] : before) {
        if (own.count(place) != 0) {
            continue;
        }
        const std::vector<std::uint16_t>& now = after.at(place);
        if (now != values) {
            out << place << ":";
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i < now.size() && now[i] != values[i]) {
                    out << " [" << i << "] " << values[i] << " -> " << now[i];
                }
            }
            out << "\n";
        }
    }
    return out.str();
}

// ---- ModBus ----

// The settings registers the pages read and write; the reader's mode and currency (its
// decimals) stay as the reader is seeded, so that the pages read.
constexpr std::uint16_t kFirstSetting = reader_map::kOperatingMode + 1;
constexpr std::uint16_t kLastSetting = 0x820C;

Memory ModBusMemory(const devsim::ModbusReaderSim& sim) {
    Memory m;
    std::vector<std::uint16_t>& registers = m["registers"];
    for (std::uint32_t a = reader_map::kSlaveAddress; a <= kLastSetting; ++a) {
        registers.push_back(sim.Register(static_cast<std::uint16_t>(a)));
    }
    return m;
}

struct ModBusCase {
    const char* name;
    std::uint16_t mode;
};

class ModBusUntouchedWrite : public WindowTest, public ::testing::WithParamInterface<ModBusCase> {};

TEST_P(ModBusUntouchedWrite, LeavesTheReaderAsItWas) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    for (std::uint32_t a = kFirstSetting; a <= kLastSetting; ++a) {
        sim.SetRegister(static_cast<std::uint16_t>(a), Odd(a));
    }
    SeedModBusReader(sim, GetParam().mode);
    // What the page writes otherwise by its own rules: the key classes beyond bit 6 are 0 on
    // write, and in Orvanta mode only the configuration key's bit is read at all; a machine
    // code is 0 to 255 and refused beyond (nothing written).
    const std::uint16_t keys = GetParam().mode == tolvane::kModBusModeOrvanta ? 0x01 : 0x7F;
    sim.SetRegister(reader_map::kEnabledKeys, Odd(reader_map::kEnabledKeys) & keys);
    sim.SetRegister(reader_map::kMachineCode, Odd(reader_map::kMachineCode) & 0xFF);
    // Settings the pages hold in a form of their own, in that form: a happy hour's times as
    // hours to 23 and minutes to 59; the discount key's percentage to 99; a bonus maximum that
    // is its value without cumulate; the ISO currency code as 0x1000 and three digits; the MDB
    // address 0x10 or 0x60; the decimals beside the base value as the currency word has them.
    for (std::uint16_t a = reader_map::kHappyHourStart[0]; a <= reader_map::kHappyHourEnd[1]; ++a) {
        sim.SetRegister(a, static_cast<std::uint16_t>((Odd(a) >> 8) % 60 << 8 | Odd(a) % 24));
    }
    sim.SetRegister(reader_map::kDiscountKeyValue, Odd(reader_map::kDiscountKeyValue) % 100);
    sim.SetRegister(reader_map::kBonusAllEnable + 3, sim.Register(reader_map::kBonusAllEnable + 2));
    sim.SetRegister(reader_map::kBonusKeyEnable + 3, sim.Register(reader_map::kBonusKeyEnable + 2));
    sim.SetRegister(reader_map::kIsoCurrencyCode,
                    0x1000 | (Odd(reader_map::kIsoCurrencyCode) & 0xFFF));
    sim.SetRegister(reader_map::kMdbAddress, 0x60);
    sim.SetRegister(
        reader_map::kDecimalsAndBase,
        static_cast<std::uint16_t>(0x0200 | (sim.Register(reader_map::kBaseValue) & 0xFF)));
    AnswerAll boxes;
    buildAllPages = true;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    AwaitPagesReloaded(window);
    const Memory before = ModBusMemory(sim);
    WriteAllAndReload(window);
    EXPECT_EQ(Differences(before, ModBusMemory(sim)), "");
    for (const std::string& text : boxes.Asked()) {
        ADD_FAILURE() << "said: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ModBusUntouchedWrite,
                         ::testing::Values(ModBusCase{"Executive", 0}, ModBusCase{"Mdb", 1},
                                           ModBusCase{"Orvanta", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Legacy ----

// Every record and table entry the reader keeps, by its read command.
Memory LegacyMemory(const devsim::LegacyReaderSim& sim) {
    Memory m;
    for (int code = 0; code < 256; ++code) {
        const devsim::LegacyCommandInfo* info = devsim::FindLegacyCommand(std::uint8_t(code));
        if (info == nullptr) {
            continue;
        }
        if (info->action == devsim::LegacyAction::ReadRecord) {
            const auto bytes = sim.Record(std::uint8_t(code));
            m["record " + std::to_string(code)].assign(bytes.begin(), bytes.end());
        } else if (info->action == devsim::LegacyAction::ReadEntry) {
            for (int i = 0; i < info->entries; ++i) {
                const auto bytes = sim.Entry(std::uint8_t(code), i);
                m["entry " + std::to_string(code) + "/" + std::to_string(i)].assign(bytes.begin(),
                                                                                    bytes.end());
            }
        }
    }
    return m;
}

void FillLegacy(devsim::LegacyReaderSim& sim) {
    for (int code = 0; code < 256; ++code) {
        const devsim::LegacyCommandInfo* info = devsim::FindLegacyCommand(std::uint8_t(code));
        if (info == nullptr) {
            continue;
        }
        const auto odd = [&](std::size_t length, int index) {
            devsim::LegacyReaderSim::Bytes bytes(length);
            for (std::size_t i = 0; i < length; ++i) {
                bytes[i] = static_cast<std::uint8_t>(
                    Odd(std::uint32_t(code * 977 + index * 31) + std::uint32_t(i)));
            }
            return bytes;
        };
        if (info->action == devsim::LegacyAction::ReadRecord) {
            sim.SetRecord(std::uint8_t(code), odd(sim.Record(std::uint8_t(code)).size(), 0));
        } else if (info->action == devsim::LegacyAction::ReadEntry) {
            for (int i = 0; i < info->entries; ++i) {
                sim.SetEntry(std::uint8_t(code), i,
                             odd(sim.Entry(std::uint8_t(code), i).size(), i));
            }
        }
    }
}

struct LegacyCase {
    const char* name;
    std::uint8_t mode;
};

class LegacyUntouchedWrite : public WindowTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyUntouchedWrite, LeavesTheReaderAsItWas) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    sim.SetExtended(false);
    FillLegacy(sim);
    SeedLegacyReader(sim, GetParam().mode);
    // As on the ModBus reader: key classes beyond those of the reader (bit 5 only on an extended
    // reader) are 0 on write, and a machine code is 0 to 255.
    sim.SetWord(legacy_cmd::kReadEnabledKeys, sim.Word(legacy_cmd::kReadEnabledKeys) & 0x1F);
    sim.SetWord(legacy_cmd::kReadMachine, sim.Word(legacy_cmd::kReadMachine) & 0xFF);
    // The ISO currency code as the reader keeps one: 0x1000 and three decimal digits (the
    // protocol layer takes no other as a currency code, and the pages are then never read).
    sim.SetWord(legacy_cmd::kReadIsoCurrency, 0x1978);
    AnswerAll boxes;
    buildAllPages = true;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    AwaitPagesReloaded(window);
    const Memory before = LegacyMemory(sim);
    WriteAllAndReload(window);
    // Records the pages build from their own fields, whatever other bits the reader held: the
    // flags word (record 25) and the validator or parallel word (31) from their options, the
    // multiple-vending time (29) as 0 with a single vending, the happy hours' times (62) in
    // their five- and six-bit fields, the bonus record (67) with its first byte 0, its flags in
    // five bits and its maximum as its value without cumulate, and the all-keys policy's
    // second value (27/10) as 0 with a fixed amount.
    // In MDB mode the pages write none of them.
    const bool mdb = GetParam().mode == tolvane::kLegacyModeMdb;
    const std::set<std::string> own =
        mdb ? std::set<std::string>{}
            : std::set<std::string>{"record 25",  "record 29",  "record 31",  "record 67",
                                    "entry 62/0", "entry 62/1", "entry 27/10"};
    const Memory after = LegacyMemory(sim);
    EXPECT_EQ(Differences(before, after, own), "");
    if (!mdb) {
        EXPECT_EQ(after.at("record 67")[0], 0);
    }
    for (const std::string& text : boxes.Asked()) {
        ADD_FAILURE() << "said: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LegacyUntouchedWrite,
                         ::testing::Values(LegacyCase{"Executive", 0},
                                           LegacyCase{"ParallelMono", 3}, LegacyCase{"Mdb", 4},
                                           LegacyCase{"ParallelMulti", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace window_test
