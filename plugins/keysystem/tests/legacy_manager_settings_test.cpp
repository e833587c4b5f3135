// The legacy protocol manager's identity, clock and mode-setting operations against the
// reader simulator: arguments to the exchanges on the wire, the reader's state to outputs.
#include "legacy_fixture.h"

#include <future>
#include <thread>

using namespace tolvane;

namespace {

using namespace legacy_test;
using X = devsim::LegacyExchange;
using M = CVGLegacyManagerTL;
using S = LegacyReaderSim;

// Checks a 16-bit reader record after the operation.
std::function<void(const S&)> WordIs(std::uint8_t readCommand, std::uint16_t value) {
    // The returned check copies both arguments, so it can sit in the static case table and run
    // after the operation against whatever the simulator then holds.
    return [=](const S& s) { EXPECT_EQ(s.Word(readCommand), value); };
}

// Each case gives a name, an optional simulator seed, the operation (its return is the manager's
// result), the exchanges it must put on the wire in order, and an optional check of the simulator
// afterwards; cases ending in 0 expect the operation to return 0. Most writes go out on the read
// command plus one and are followed by a read of the same record, as 22 then 21.
const OpCase kCases[] = {
    {"Identify",
     [](S& s) { s.SetIdentity(0, 3, 7, 0x30AA); },
     [](M& m) {
         // SetIdentity(0, 3, 7, 0x30AA) fills the single command 1 reply; the outputs take
         // firmware 3 from its second field, bug-fix 7 from its third and the date 0x30AA as is.
         std::uint16_t fw = 0, date = 0, bugfix = 0;
         const int r = m.Identify(&fw, &date, &bugfix);
         EXPECT_EQ(fw, 3);
         EXPECT_EQ(date, 0x30AA);
         EXPECT_EQ(bugfix, 7);
         return r;
     },
     {X{1, {}}}},
    {"ReadOperatingMode",
     [](S& s) { s.SetIdentity(5, 2, 0, 0); },
     [](M& m) {
         // The operating mode is the first field of the same command 1 reply that Identify reads.
         std::uint16_t mode = 0;
         const int r = m.ReadOperatingMode(&mode);
         EXPECT_EQ(mode, 5);
         return r;
     },
     {X{1, {}}}},
    {"ReadCurrency",
     [](S& s) {
         s.SetRecord(21, {4, 3});
     },
     [](M& m) {
         std::uint16_t word = 0;
         const int r = m.ReadCurrency(&word);
         // The record {4, 3} becomes 0x0304: its second byte lands in the high half, the reverse
         // of the big-endian words other records use, such as 0x1234 sent as {0x12, 0x34}.
         EXPECT_EQ(word, 0x0304); // decimals high, number low
         return r;
     },
     {X{21, {}}}},
    {"WriteCurrency",
     nullptr,
     [](M& m) { return m.WriteCurrency(0x0205); },
     {X{22, {5, 2}}, X{21, {}}},
     [](const S& s) {
         // The write sent 0x0205 as {5, 2}, low byte first, the same order the read undoes.
         EXPECT_EQ(s.Record(21), (Bytes{5, 2}));
     }},
    {"ReadIdentificationWithoutMachineSerial",
     [](S& s) {
         s.SetRecord(9, {0x01, 0x02, 0x03, 0x04});
         s.SetWord(11, 0x1111);
         s.SetWord(13, 0x2222);
         s.SetWord(15, 0x3333);
         s.SetRecord(58, {9, 9, 9, 9});
     },
     [](M& m) {
         // machineSerial starts at 7 so the test can see the manager set it.
         std::uint32_t serial = 0, machineSerial = 7;
         std::uint16_t location = 0, machine = 0, op = 0;
         const int r = m.ReadIdentification(&serial, &location, &machine, &op, &machineSerial);
         // Record 9's four bytes form the serial big-endian; word 11 goes to the fourth output,
         // word 13 to the second and word 15 to the third, not in the order the words are read.
         EXPECT_EQ(serial, 0x01020304u);
         EXPECT_EQ(op, 0x1111);
         EXPECT_EQ(location, 0x2222);
         EXPECT_EQ(machine, 0x3333);
         // The seeded record 58 is never asked for here, so the machine serial comes back as 0
         // rather than staying 7 or taking the nines.
         EXPECT_EQ(machineSerial, 0u);
         return r;
     },
     {X{9, {}}, X{11, {}}, X{13, {}}, X{15, {}}}},
    {"WriteIdentificationWithoutMachineSerial",
     nullptr,
     [](M& m) { return m.WriteIdentification(0xA1B2C3D4, 0x0102, 0x0304, 0x0506, 0x11223344); },
     {X{10, {0xA1, 0xB2, 0xC3, 0xD4}}, X{9, {}}, X{12, {0x05, 0x06}}, X{11, {}},
      X{14, {0x01, 0x02}}, X{13, {}}, X{16, {0x03, 0x04}}, X{15, {}}},
     [](const S& s) {
         // The second argument went on 14, the third on 16 and the fourth on 12, each read back;
         // WriteSerialNumber below sends 12345678 alone as 0x00BC614E big-endian.
         EXPECT_EQ(s.Record(9), (Bytes{0xA1, 0xB2, 0xC3, 0xD4}));
         EXPECT_EQ(s.Word(11), 0x0506);
         EXPECT_EQ(s.Word(13), 0x0102);
         EXPECT_EQ(s.Word(15), 0x0304);
         // The fifth argument, the machine serial, is not sent, so record 58 keeps its zeros.
         EXPECT_EQ(s.Record(58), (Bytes{0, 0, 0, 0}));
     }},
    {"WriteSerialNumber",
     nullptr,
     [](M& m) { return m.WriteSerialNumber(12345678); },
     {X{10, {0x00, 0xBC, 0x61, 0x4E}}, X{9, {}}}},
    {"ReadEnabledKeys",
     SeedWord(71, 0xBEEF),
     [](M& m) {
         // Word 71 is read whole; the write case below sends 0x1234 on 72 and reads 71 back.
         std::uint16_t map = 0;
         const int r = m.ReadEnabledKeys(&map);
         EXPECT_EQ(map, 0xBEEF);
         return r;
     },
     {X{71, {}}}},
    {"WriteEnabledKeys",
     nullptr,
     [](M& m) { return m.WriteEnabledKeys(0x1234); },
     {X{72, {0x12, 0x34}}, X{71, {}}},
     WordIs(71, 0x1234)},
    {"ReadMaxRechargeAndBaseValue",
     [](S& s) {
         s.SetWord(19, 50000);
         s.SetWord(23, 10);
     },
     [](M& m) {
         // Words 19 and 23 come back as doubles; the write case below sends 300 as {0x01, 0x2C} on
         // 20 and 20 as {0x00, 0x14} on 24, each read back.
         double max = 0, base = 0;
         const int r = m.ReadMaxRechargeAndBaseValue(&max, &base);
         EXPECT_EQ(max, 50000.0);
         EXPECT_EQ(base, 10.0);
         return r;
     },
     {X{19, {}}, X{23, {}}}},
    {"WriteMaxRechargeAndBaseValue",
     nullptr,
     [](M& m) { return m.WriteMaxRechargeAndBaseValue(300, 20); },
     {X{20, {0x01, 0x2C}}, X{19, {}}, X{24, {0x00, 0x14}}, X{23, {}}}},
    {"ReadIsoCurrencyCode",
     SeedWord(79, 0x1036),
     [](M& m) {
         // Word 79 holds a marker nibble 1 over three decimal digits: 0x1036 reads as 36, the
         // writes below turn 978 into 0x1978 and 8 into 0x1008, and 1000, having no three-digit
         // form, fails before any exchange.
         std::uint32_t code = 0;
         const int r = m.ReadIsoCurrencyCode(&code);
         EXPECT_EQ(code, 36u);
         return r;
     },
     {X{79, {}}}},
    // A word that is no code (contents the program did not make) reads as the word, and the
    // code read gives the reader the word back.
    {"ReadIsoCurrencyCodeThatIsNoNumber",
     SeedWord(79, 0x10A0),
     [](M& m) {
         std::uint32_t code = 5;
         const int r = m.ReadIsoCurrencyCode(&code);
         // Nibble A is no decimal digit, so the word returns flagged with kIsoCodeRawWord,
         // overwriting the 5; writing such a flagged value, as the case below does with 0xFA0B,
         // sends the word unchanged.
         EXPECT_EQ(code, tolvane::kIsoCodeRawWord | 0x10A0u);
         return r;
     },
     {X{79, {}}}},
    {"ReadIsoCurrencyCodeWithoutItsMarker",
     SeedWord(79, 0x0978),
     [](M& m) {
         std::uint32_t code = 5;
         const int r = m.ReadIsoCurrencyCode(&code);
         // The three digits are valid here, but the top nibble 0 is not the marker 1, and that
         // alone makes the word raw.
         EXPECT_EQ(code, tolvane::kIsoCodeRawWord | 0x0978u);
         return r;
     },
     {X{79, {}}}},
    {"WriteIsoCurrencyCodeThatCarriesTheReadersWord",
     nullptr,
     [](M& m) { return m.WriteIsoCurrencyCode(tolvane::kIsoCodeRawWord | 0xFA0Bu); },
     {X{80, {0xFA, 0x0B}}, X{79, {}}},
     WordIs(79, 0xFA0B)},
    {"WriteIsoCurrencyCode",
     nullptr,
     [](M& m) { return m.WriteIsoCurrencyCode(978); },
     {X{80, {0x19, 0x78}}, X{79, {}}},
     WordIs(79, 0x1978)},
    {"WriteIsoCurrencyCodeWithLeadingZeros",
     nullptr,
     [](M& m) { return m.WriteIsoCurrencyCode(8); },
     {X{80, {0x10, 0x08}}, X{79, {}}}},
    {"WriteIsoCurrencyCodeAbove999",
     nullptr,
     [](M& m) { return m.WriteIsoCurrencyCode(1000); },
     {},
     nullptr,
     0},
    {"ReadVendingModeWithMultiVend",
     [](S& s) {
         s.SetWord(25, 0x0003);
         s.SetWord(29, 45);
     },
     [](M& m) {
         // Bit 0 of word 25 gives selling; bit 1, set in 0x0003, turns multi-vend on, and only
         // then is word 29 reported as the time.
         std::uint32_t selling = 0;
         std::uint16_t time = 0;
         const int r = m.ReadVendingMode(&selling, &time);
         EXPECT_EQ(selling, 1u);
         EXPECT_EQ(time, 45);
         return r;
     },
     {X{25, {}}, X{29, {}}}},
    {"ReadVendingModeWithMultiVendOff",
     [](S& s) {
         s.SetWord(25, 0x0001);
         s.SetWord(29, 45);
     },
     [](M& m) {
         std::uint32_t selling = 0;
         std::uint16_t time = 9;
         const int r = m.ReadVendingMode(&selling, &time);
         // With bit 1 clear, word 29 is still read, as the exchanges show, yet time is reported as
         // 0 over the 9. The writes below read word 25 first and change only bits 0 and 1: 0x0F02
         // with (1, 0) becomes 0x0F01, a zero time clearing bit 1, and 0xFFFD with (0, 300)
         // becomes 0xFFFE before 300 goes out on 30.
         EXPECT_EQ(selling, 1u);
         EXPECT_EQ(time, 0);
         return r;
     },
     {X{25, {}}, X{29, {}}}},
    {"WriteVendingModeTimeZeroClearsMultiVend",
     SeedWord(25, 0x0F02),
     [](M& m) { return m.WriteVendingMode(1, 0); },
     {X{25, {}}, X{26, {0x0F, 0x01}}, X{25, {}}, X{30, {0, 0}}, X{29, {}}},
     WordIs(25, 0x0F01)},
    {"WriteVendingModeWithTime",
     SeedWord(25, 0xFFFD),
     [](M& m) { return m.WriteVendingMode(0, 300); },
     {X{25, {}}, X{26, {0xFF, 0xFE}}, X{25, {}}, X{30, {0x01, 0x2C}}, X{29, {}}}},
    {"ReadSignalEmptyKey",
     SeedWord(25, 0x0040),
     [](M& m) {
         // Signal empty key is bit 6 (0x0040) of word 25; the write below reads the word and sets
         // just that bit, 0x8001 becoming 0x8041, and the last case shows a failed first read
         // stops it before any write.
         std::uint32_t flag = 0;
         const int r = m.ReadSignalEmptyKey(&flag);
         EXPECT_EQ(flag, 1u);
         return r;
     },
     {X{25, {}}}},
    {"WriteSignalEmptyKey",
     SeedWord(25, 0x8001),
     [](M& m) { return m.WriteSignalEmptyKey(1); },
     {X{25, {}}, X{26, {0x80, 0x41}}, X{25, {}}}},
    {"ReadRechargeUnit",
     SeedWord(37, 250),
     [](M& m) {
         // The write case below cuts 99.9 to 99 (0x63) before sending, so the fraction is dropped,
         // not rounded.
         double unit = 0;
         const int r = m.ReadRechargeUnit(&unit);
         EXPECT_EQ(unit, 250.0);
         return r;
     },
     {X{37, {}}}},
    {"WriteRechargeUnitTruncates",
     nullptr,
     [](M& m) { return m.WriteRechargeUnit(99.9); },
     {X{38, {0x00, 0x63}}, X{37, {}}}},
    {"ReadMdbAddressAndTimeout",
     SeedWord(73, 0x3213),
     [](M& m) {
         // In word 73 0x3213 the high byte 0x32 is the timeout and bit 4 of the low byte 0x13 the
         // selector; writing (1, 0x45) over 0x00E2 replaces the high byte and sets bit 4, giving
         // 0x45F2.
         std::uint16_t selector = 0;
         std::uint32_t timeout = 0;
         const int r = m.ReadMdbAddressAndTimeout(&selector, &timeout);
         EXPECT_EQ(selector, 1);
         EXPECT_EQ(timeout, 0x32u);
         return r;
     },
     {X{73, {}}}},
    {"WriteMdbAddressAndTimeout",
     SeedWord(73, 0x00E2),
     [](M& m) { return m.WriteMdbAddressAndTimeout(1, 0x45); },
     {X{73, {}}, X{74, {0x45, 0xF2}}, X{73, {}}}},
    {"ReadVendingFailure",
     SeedWord(25, 0xFFDF),
     [](M& m) {
         // flag starts at 1; 0xFFDF has only bit 5 clear, and that bit is the vending failure, so
         // reading 0 shows no other bit counts. Writing 0 over 0xFFFF clears just that bit.
         std::uint32_t flag = 1;
         const int r = m.ReadVendingFailure(&flag);
         EXPECT_EQ(flag, 0u);
         return r;
     },
     {X{25, {}}}},
    {"WriteVendingFailure",
     SeedWord(25, 0xFFFF),
     [](M& m) { return m.WriteVendingFailure(0); },
     {X{25, {}}, X{26, {0xFF, 0xDF}}, X{25, {}}}},
    {"ReadPriceManagement",
     SeedWord(25, 0x001C),
     [](M& m) {
         // Bits 2-3 of word 25 hold the management value and bit 4 the error, so 0x001C gives 3
         // and 1; writing (2, 0) over 0xFFFF puts 10 in bits 2-3 and clears bit 4, giving 0xFFEB.
         std::uint32_t management = 0, error = 0;
         const int r = m.ReadPriceManagement(&management, &error);
         EXPECT_EQ(management, 3u);
         EXPECT_EQ(error, 1u);
         return r;
     },
     {X{25, {}}}},
    {"WritePriceManagement",
     SeedWord(25, 0xFFFF),
     [](M& m) { return m.WritePriceManagement(2, 0); },
     {X{25, {}}, X{26, {0xFF, 0xEB}}, X{25, {}}}},
    {"ReadMdbSellingMode",
     SeedWord(73, 0x0002),
     [](M& m) {
         // MDB selling mode is bit 1 of word 73, the word that also holds the MDB address and
         // timeout; writing 0 over 0x4512 clears only that bit, giving 0x4510.
         std::uint32_t flag = 0;
         const int r = m.ReadMdbSellingMode(&flag);
         EXPECT_EQ(flag, 1u);
         return r;
     },
     {X{73, {}}}},
    {"WriteMdbSellingMode",
     SeedWord(73, 0x4512),
     [](M& m) { return m.WriteMdbSellingMode(0); },
     {X{73, {}}, X{74, {0x45, 0x10}}, X{73, {}}}},
    {"ReadBailSettings",
     SeedWord(83, 0xC123),
     [](M& m) {
         // Word 83 packs enable in bit 15, mode in bit 14 and a 14-bit value below them. The write
         // case sends (1, 0, 0x7FFF) as 0xBFFF, the value's top bit dropped, with no read before
         // it or after.
         std::uint32_t enable = 0;
         std::uint8_t mode = 0;
         std::uint16_t value = 0;
         const int r = m.ReadBailSettings(&enable, &mode, &value);
         EXPECT_EQ(enable, 1u);
         EXPECT_EQ(mode, 1);
         EXPECT_EQ(value, 0x0123);
         return r;
     },
     {X{83, {}}}},
    {"WriteBailSettingsKeepsFourteenBits",
     nullptr,
     [](M& m) { return m.WriteBailSettings(1, 0, 0x7FFF); },
     {X{84, {0xBF, 0xFF}}},
     WordIs(83, 0xBFFF)},
    {"ReadChangeSettings",
     [](S& s) {
         s.SetRecord(41, {7, 0x35, 0x12, 0x34});
     },
     [](M& m) {
         // Record 41: byte 0 is the type, the high nibble of byte 1 the multiplier, and its low
         // nibble with bytes 2 and 3 a 20-bit value, so {7, 0x35, 0x12, 0x34} gives 7, 3 and
         // 0x51234; the fourth pointer may be null.
         std::uint32_t type = 0, multiplier = 0, value = 0;
         const int r = m.ReadChangeSettings(&type, &multiplier, &value, nullptr);
         EXPECT_EQ(type, 7u);
         EXPECT_EQ(multiplier, 3u);
         EXPECT_EQ(value, 0x51234u);
         return r;
     },
     {X{41, {}}}},
    {"WriteChangeSettings",
     nullptr,
     [](M& m) {
         // The same packing turns 9, 15 and 0xABCDE into {0x09, 0xFA, 0xBC, 0xDE}, sent with no
         // read-back.
         const std::uint32_t type = 9, multiplier = 15, value = 0xABCDE;
         return m.WriteChangeSettings(&type, &multiplier, &value, nullptr);
     },
     {X{42, {0x09, 0xFA, 0xBC, 0xDE}}}},
    {"ChangeSettingsWithoutTheirPointers",
     nullptr,
     [](M& m) {
         // A null among the first three pointers makes either call return 0 before any exchange.
         std::uint32_t v = 0;
         EXPECT_EQ(m.ReadChangeSettings(nullptr, &v, &v, &v), 0);
         return m.WriteChangeSettings(&v, &v, nullptr, &v);
     },
     {},
     nullptr,
     0},
    {"WriteDateTime",
     nullptr,
     [](M& m) { return m.WriteDateTime(5, 4, 3, 2, 1, 27, 0, 0); },
     {X{40, {5, 4, 3, 2, 1, 27}}, X{39, {}}}},
    {"BitFieldWriteStopsWhenTheWordCannotBeRead",
     [](S& s) { s.InjectFault(LegacyFault::Silence, S::kAlways, 25); },
     [](M& m) { return m.WriteSignalEmptyKey(1); },
     {X{25, {}}},
     nullptr,
     0},
};

LEGACY_OPERATION_TABLE(LegacySettings, kCases);

using LegacyManager = LegacyReaderTest;

// One manager runs the four readers in turn, and each Identify replaces what the one before
// decided: the reader at 0, 2, 1 has no machine serial, while bug-fix 2 at the same firmware, a
// higher first field, or a higher firmware has one.
TEST_F(LegacyManager, MachineSerialFollowsTheLastIdentify) {
    struct Reader {
        std::uint8_t first, firmware, bugfix;
        bool machineSerial;
    };
    for (const Reader reader : {Reader{0, 2, 1, false}, Reader{0, 2, 2, true},
                                Reader{1, 1, 0, true}, Reader{0, 3, 0, true}}) {
        SCOPED_TRACE(int(reader.bugfix));
        sim.SetIdentity(reader.first, reader.firmware, reader.bugfix, 0);
        // {0, 0, 0x30, 0x39} is 12345 big-endian, the machine serial expected where it is
        // supported.
        sim.SetRecord(58, {0, 0, 0x30, 0x39});
        ASSERT_EQ(manager.Identify(nullptr, nullptr, nullptr), 1);
        // Clearing after Identify leaves only ReadIdentification's commands, so the last one can
        // be checked for 58.
        sim.ClearExchanges();
        // machineSerial starts at 1 so the unsupported readers show it set to 0.
        std::uint32_t serial = 0, machineSerial = 1;
        std::uint16_t code = 0;
        ASSERT_EQ(manager.ReadIdentification(&serial, &code, &code, &code, &machineSerial), 1);
        const Bytes commands = sim.Commands();
        EXPECT_EQ(commands.back() == 58, reader.machineSerial);
        EXPECT_EQ(machineSerial, reader.machineSerial ? 12345u : 0u);

        sim.ClearExchanges();
        ASSERT_EQ(manager.WriteIdentification(1, 2, 3, 4, 0x0A0B0C0D), 1);
        const Wire wire = sim.Exchanges();
        // The eight exchanges of the plain write, plus, when supported, the machine serial on 59
        // and its read-back on 58.
        EXPECT_EQ(wire.size(), reader.machineSerial ? 10u : 8u);
        if (reader.machineSerial) {
            EXPECT_EQ(wire[8], (X{59, {0x0A, 0x0B, 0x0C, 0x0D}}));
            EXPECT_EQ(sim.Record(58), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
        }
    }
}

TEST_F(LegacyManager, ReadIdentificationStopsAtTheFirstFailure) {
    // Command 11 stays silent once, so the read stops after 9 and 11 and never asks for 13 or 15,
    // and returns 0.
    sim.InjectFault(LegacyFault::Silence, 1, 11);
    std::uint32_t serial = 0, machineSerial = 0;
    std::uint16_t code = 0;
    EXPECT_EQ(manager.ReadIdentification(&serial, &code, &code, &code, &machineSerial), 0);
    EXPECT_EQ(sim.Commands(), (Bytes{9, 11}));
    EXPECT_EQ(serial, 1234567u); // what was read stays
}

// The write sends the first six arguments as bytes on 40 and reads the clock back on 39; the
// simulator shifts what it keeps by the offset in seconds. Offsets up to 120 either way pass, 121
// fails, and 86400, a whole day, fails too, so the comparison covers the date and not only the
// time of day.
TEST_F(LegacyManager, ClockReadBackMayDifferByTwoMinutesAtMost) {
    for (const int offset : {0, 120, -120}) {
        sim.SetClockWriteOffset(offset);
        EXPECT_EQ(manager.WriteDateTime(30, 59, 23, 31, 12, 26, 0, 0), 1) << offset;
    }
    for (const int offset : {121, -121, 86400}) {
        sim.SetClockWriteOffset(offset);
        EXPECT_EQ(manager.WriteDateTime(30, 59, 23, 31, 12, 26, 0, 0), 0) << offset;
    }
    // A date the reader refuses (status not 0) fails as well.
    sim.SetClockWriteOffset(0);
    EXPECT_EQ(manager.WriteDateTime(0, 0, 0, 30, 2, 26, 0, 0), 0);
}

TEST_F(LegacyManager, EraseDeviceWaitsLongForTheReaderAndRestoresTheTimeouts) {
    // Longer than the port's usual wait: only the operation's own time-outs allow it.
    sim.SetReplyDelay(800);
    // The erase sends command 3 alone and makes the simulator count one initialisation.
    EXPECT_EQ(manager.EraseDevice(), 1);
    EXPECT_EQ(sim.Initialisations(), 1);
    EXPECT_EQ(sim.Exchanges(), (Wire{X{3, {}}}));
    EXPECT_EQ(Timeouts(), kRestTimeouts);

    sim.InjectFault(LegacyFault::WrongParameterCount, 1);
    // The 7s set before the failing erase come back as kRestTimeouts, not 7: the operation
    // restores fixed rest values, on failure as well.
    std::ignore = port.SetReadTimeouts(7, 7, 7);
    EXPECT_EQ(manager.EraseDevice(), 0);
    EXPECT_EQ(Timeouts(), kRestTimeouts);
}

TEST_F(LegacyManager, StubsAnswerWithoutThePortEvenWhenItIsClosed) {
    // With the port released every call still answers; ReservedOperation is the one that gives 0.
    port.Release();
    CTransponderBanks key;
    PriceLine lines[kCashBoxPriceLines] = {};
    std::uint16_t w16 = 9;
    std::uint32_t a = 9, b = 9, c = 9, d = 9;
    std::uint8_t b8 = 9;
    EXPECT_EQ(manager.ReadSlaveAddress(&w16), 1);
    EXPECT_EQ(manager.StoreSettings(100, 10), 1);
    EXPECT_EQ(manager.SetSlaveAddress(3), 1);
    EXPECT_EQ(manager.ReservedOperation(), 0);
    EXPECT_EQ(manager.WriteKeyExtended(2500, 500, 0, &key), 1);
    EXPECT_EQ(manager.WriteOperatingMode(2), 1);
    EXPECT_EQ(manager.WriteChangeCodes(1, 2, 3, 1), 1);
    EXPECT_EQ(manager.WriteVipDiscount(1, 1, 5), 1);
    EXPECT_EQ(manager.WriteDecimalsAndBaseValue(2, 10.0), 1);
    EXPECT_EQ(manager.ReadGorlundCompatible(&a), 1);
    EXPECT_EQ(manager.WriteGorlundCompatible(1), 1);
    EXPECT_EQ(manager.WriteCashBoxPrices(lines), 1);
    EXPECT_EQ(manager.ReadCashBoxPrices(lines), 1);
    EXPECT_EQ(manager.WriteCashBoxInputLevels(3), 1);
    EXPECT_EQ(manager.ReadCashBoxInputLevels(&b8), 1);
    EXPECT_EQ(manager.WriteCashBoxSettings(1, 1, 1), 1);
    EXPECT_EQ(manager.ReadCashBoxSettings(&w16, &a, &w16), 1);
    EXPECT_EQ(manager.ResetCashBoxData(), 1);
    EXPECT_EQ(manager.Ping(&a), 1);
    EXPECT_EQ(w16, 9); // true stubs leave their outputs alone
    EXPECT_EQ(a, 9u);
    EXPECT_EQ(b8, 9);

    // ReadChangeCodes and ReadVipDiscount differ from the calls above: they set each output to 0.
    std::uint16_t location = 9, machine = 9;
    EXPECT_EQ(manager.ReadChangeCodes(&location, &machine, &a, &b), 1);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(machine, 0);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(manager.ReadVipDiscount(&c, &d, &w16), 1);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(d, 0u);
    EXPECT_EQ(w16, 0);
    // None of the calls sent a byte to the device.
    EXPECT_TRUE(sim.Device().HostBytes().empty());
}

TEST_F(LegacyManager, StubsNeedNoLockAndOperationsWaitForIt) {
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        std::lock_guard<platform::CCriticalSection> hold(port.lock);
        held.set_value();
        release.get_future().wait();
    });
    // held is set only once the holder owns port.lock, so every call below starts with the lock
    // taken.
    held.get_future().wait();
    auto stubs = std::async(std::launch::async, [&] {
        std::uint32_t a = 0, b = 0;
        std::uint16_t c = 0, d = 0;
        return manager.ReservedOperation() == 0 && manager.WriteOperatingMode(1) == 1 &&
               manager.ReadChangeCodes(&c, &d, &a, &b) == 1 && manager.Ping(&a) == 1;
    });
    // The stubs' wait is measured before the lock is released, so finishing proves they never took
    // it; the 5-second limit keeps a blocked stub from hanging the test.
    const bool stubsReturned = stubs.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    auto operation = std::async(std::launch::async, [&] {
        std::uint16_t mode = 0;
        return manager.ReadOperatingMode(&mode);
    });
    // Still pending after 200 ms means ReadOperatingMode waits on the held lock; after release it
    // completes with 1.
    const bool operationWaited =
        operation.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
    release.set_value();
    holder.join();
    EXPECT_TRUE(stubsReturned);
    EXPECT_TRUE(stubs.get());
    EXPECT_TRUE(operationWaited);
    EXPECT_EQ(operation.get(), 1);
}

TEST_F(LegacyManager, UnboundManagerFailsWithoutTouchingAnything) {
    CVGLegacyManagerTL unbound;
    std::uint16_t fw = 0;
    // A manager built with no port returns 0 from each operation and sends nothing.
    EXPECT_EQ(unbound.Identify(&fw, nullptr, nullptr), 0);
    EXPECT_EQ(unbound.ProbeKey(100, 10), 0);
    EXPECT_TRUE(sim.Device().HostBytes().empty());
}

TEST_F(LegacyManager, FailedOperationReleasesThePortForTheOtherThread) {
    sim.InjectFault(LegacyFault::Silence, 1, 21);
    std::uint16_t word = 0;
    // One silent reply makes ReadCurrency fail; the other thread's operation finishing within 5
    // seconds shows the failure path gave up port.lock.
    EXPECT_EQ(manager.ReadCurrency(&word), 0);
    auto other = std::async(std::launch::async, [&] {
        std::uint16_t mode = 0;
        return manager.ReadOperatingMode(&mode);
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(other.get(), 1);
}

} // namespace
