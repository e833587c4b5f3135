// "Write M / P / V" with nothing typed, over reader contents the program did not make: every
// setting register or record of the reader holds a value of its own (values outside the pages'
// ranges, odd bits, bytes in every position), the window reads them, and a write of what it
// shows must leave the reader's memory byte for byte as it was. Both reader kinds, through the
// real window, its pages built and their edits collected as a user's press collects them.
#include "window_fixture.h"

#include "reader_memory.h"
#include "ui/ModePage.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace window_test {
namespace {

using reader_memory::Differences;
using reader_memory::FillLegacy;
using reader_memory::LegacyMemory;
using reader_memory::Memory;
using reader_memory::ModBusMemory;
using reader_memory::Odd;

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

// The ISO currency code as the mode page shows it.
std::string IsoShown(CTolvaneNewDialog* window) {
    QWidget* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    auto* iso = mode != nullptr
                    ? qobject_cast<QLineEdit*>(uikit::FindControl(mode, tolvane::mode_page::kIso))
                    : nullptr;
    return iso != nullptr ? iso->text().toStdString() : std::string("(no field)");
}

// ---- ModBus ----

struct ModBusCase {
    const char* name;
    std::uint16_t mode;
};

class ModBusUntouchedWrite : public WindowTest, public ::testing::WithParamInterface<ModBusCase> {};

TEST_P(ModBusUntouchedWrite, LeavesTheReaderAsItWas) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    // The settings after the reader's mode; the mode and currency (its decimals) stay as the
    // reader is seeded, so that the pages read.
    for (std::uint32_t a = reader_map::kOperatingMode + 1; a <= reader_memory::kLastSetting; ++a) {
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
    // is its value without cumulate; the MDB address 0x10 or 0x60; the decimals beside the base
    // value as the currency word has them. The ISO currency code's word is none of the program's
    // (no marker, no decimal digits): it reads and stays.
    for (std::uint16_t a = reader_map::kHappyHourStart[0]; a <= reader_map::kHappyHourEnd[1]; ++a) {
        sim.SetRegister(a, static_cast<std::uint16_t>((Odd(a) >> 8) % 60 << 8 | Odd(a) % 24));
    }
    sim.SetRegister(reader_map::kDiscountKeyValue, Odd(reader_map::kDiscountKeyValue) % 100);
    sim.SetRegister(reader_map::kBonusAllEnable + 3, sim.Register(reader_map::kBonusAllEnable + 2));
    sim.SetRegister(reader_map::kBonusKeyEnable + 3, sim.Register(reader_map::kBonusKeyEnable + 2));
    sim.SetRegister(reader_map::kIsoCurrencyCode, 0x0A5F);
    sim.SetRegister(reader_map::kMdbAddress, 0x60);
    sim.SetRegister(
        reader_map::kDecimalsAndBase,
        static_cast<std::uint16_t>(0x0200 | (sim.Register(reader_map::kBaseValue) & 0xFF)));
    AnswerAll boxes;
    buildAllPages = true;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    AwaitPagesReloaded(window);
    if (GetParam().mode == tolvane::kModBusModeMdb) {
        EXPECT_EQ(IsoShown(window), "0x0A5F");
    }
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

// A word that is no code but whose low digits look like one (no marker, or another high
// nibble) is shown as the word, never as a code the reader does not hold: typing the code its
// digits look like then gives the reader that code, and a write with nothing typed gives the
// word back.
class ModBusIsoLookalike : public WindowTest,
                           public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(ModBusIsoLookalike, IsShownAsTheWordAndATypedCodeReplacesIt) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeMdb);
    const std::uint16_t word = GetParam();
    sim.SetRegister(reader_map::kIsoCurrencyCode, word);
    AnswerAll boxes;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    AwaitPagesReloaded(window);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", word);
    EXPECT_EQ(IsoShown(window), hex);
    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kIsoCurrencyCode), word);

    QWidget* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    auto* iso = qobject_cast<QLineEdit*>(uikit::FindControl(mode, tolvane::mode_page::kIso));
    ASSERT_NE(iso, nullptr);
    iso->setText(QString::number(word & 0xFFF, 16));
    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kIsoCurrencyCode), 0x1000 | (word & 0xFFF));
    EXPECT_EQ(IsoShown(window), QString::number(word & 0xFFF, 16).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Words, ModBusIsoLookalike,
                         ::testing::Values(std::uint16_t{0x0978}, std::uint16_t{0xF978},
                                           std::uint16_t{0x2036}));

// ---- Legacy ----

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
    // An ISO currency code's word that is none of the program's: it reads and stays.
    sim.SetWord(legacy_cmd::kReadIsoCurrency, 0xFA0B);
    AnswerAll boxes;
    buildAllPages = true;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    AwaitPagesReloaded(window);
    if (GetParam().mode == tolvane::kLegacyModeMdb) {
        EXPECT_EQ(IsoShown(window), "0xFA0B");
    }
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
