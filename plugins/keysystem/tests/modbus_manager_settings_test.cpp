// Every plain setting of the ModBus protocol manager: arguments to the addresses and values the
// reader holds after a write; values seeded in the reader to outputs after a read.
#include "modbus_fixture.h"

#include <functional>
#include <string>

using namespace tolvane;

namespace {

using modbus_test::ModbusReaderTest;
using modbus_test::Wire;
using Values = std::vector<long long>;
using Cells = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

class ModbusSettings : public ModbusReaderTest {
protected:
    // Coil cells and register cells are seeded alike through Seed.
    void SeedAll(const Cells& cells) {
        for (const auto& [address, value] : cells) {
            Seed(address, value);
        }
    }
    // Checks only the listed cells and prints a failing address in hex, so the table row can be
    // found.
    void ExpectReader(const Cells& cells) {
        for (const auto& [address, value] : cells) {
            EXPECT_EQ(ReaderValue(address), value) << std::hex << "address " << address;
        }
    }
};

// One table row: seed is applied before the call, write must return 1, expected cells are checked
// afterwards, and requests, when given, must match the traffic exactly.
struct WriteCase {
    std::string name;
    Cells seed;                                  // reader values before the call
    std::function<int(CProtocolManager&)> write; // the operation
    Cells expected;                              // reader values after it
    std::vector<Wire> requests = {};             // when not empty: the requests in order
};

TEST_F(ModbusSettings, WritesLandInTheirRegistersAndCoils) {
    // Fifteen coin values go out as two multiple-register writes, 10 from 0x8119 and 5 from
    // 0x8123, so coin 10 lands at 0x8122 and coin 11 at 0x8123.
    const std::uint16_t coins[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Seven notes fit one write of 7 registers from 0x8112; 50000 still fits in a 16-bit register.
    const std::uint16_t notes[7] = {500, 1000, 2000, 5000, 10000, 20000, 50000};
    // WriteChangeSettings takes pointers, so the values live here for the lambda to capture by
    // reference.
    const std::uint32_t changeLow = 0x1234, changeHigh = 0x0001, changeParams = 0x3456,
                        changeEnable = 1;
    // Worked packings in the rows: MakeCurrencyWord(5, 3) gives 0x0305, with the number in the low
    // byte; ISO codes carry their decimal digits as nibbles under a leading 1, so 978 gives 0x1978
    // and 5 gives 0x1005; WriteDecimalsAndBaseValue(2, 300.7) truncates to 300 = 0x12C and keeps
    // its low byte 0x2C under decimals 2, giving 0x022C; WriteRechargeUnit(250.9) stores 250.
    const std::vector<WriteCase> cases = {
        {"operating mode",
         {},
         [](auto& m) { return m.WriteOperatingMode(2); },
         {{0x8101, 2}},
         {{6, 0x8101, 2}}},
        {"currency",
         {},
         [](auto& m) { return m.WriteCurrency(MakeCurrencyWord(5, 3)); },
         {{0x8110, 0x0305}}},
        {"identification",
         {},
         [](auto& m) {
             // Both 32-bit values are split low word first: 0x12345678 gives 0x5678 at 0x810D and
             // 0x1234 at 0x810E, and 0x9ABCDEF0 gives 0xDEF0 at 0x810B and 0x9ABC at 0x810C; the
             // three small values go to 0x8106, 0x8107 and 0x8105 between those writes.
             return m.WriteIdentification(0x12345678, 0x1111, 0x22, 0x3333, 0x9ABCDEF0);
         },
         {{0x810D, 0x5678},
          {0x810E, 0x1234},
          {0x8106, 0x1111},
          {0x8107, 0x22},
          {0x8105, 0x3333},
          {0x810B, 0xDEF0},
          {0x810C, 0x9ABC}},
         {{6, 0x810D, 0x5678},
          {6, 0x810E, 0x1234},
          {6, 0x8106, 0x1111},
          {6, 0x8107, 0x22},
          {6, 0x8105, 0x3333},
          {6, 0x810B, 0xDEF0},
          {6, 0x810C, 0x9ABC}}},
        {"change codes",
         {},
         [](auto& m) { return m.WriteChangeCodes(0x0101, 0x0202, 0x0303, 1); },
         {{0x8109, 0x0101}, {0x810A, 0x0202}, {0x8108, 0x0303}, {0x0112, 1}}},
        {"enabled keys",
         {},
         [](auto& m) { return m.WriteEnabledKeys(0x00FF); },
         {{0x8102, 0x00FF}}},
        {"max recharge and base",
         {},
         [](auto& m) { return m.WriteMaxRechargeAndBaseValue(6000, 7); },
         {{0x810F, 6000}, {0x8111, 7}}},
        {"ISO code 978",
         {},
         [](auto& m) { return m.WriteIsoCurrencyCode(978); },
         {{0x814A, 0x1978}}},
        {"ISO code 36", {}, [](auto& m) { return m.WriteIsoCurrencyCode(36); }, {{0x814A, 0x1036}}},
        {"ISO code 5", {}, [](auto& m) { return m.WriteIsoCurrencyCode(5); }, {{0x814A, 0x1005}}},
        {"vending mode",
         {},
         [](auto& m) { return m.WriteVendingMode(1, 45); },
         {{0x0101, 1}, {0x812A, 45}},
         {{5, 0x0101, 0xFF00}, {6, 0x812A, 45}}},
        {"signal empty key", {}, [](auto& m) { return m.WriteSignalEmptyKey(1); }, {{0x0104, 1}}},
        {"recharge unit", {}, [](auto& m) { return m.WriteRechargeUnit(250.9); }, {{0x812B, 250}}},
        {"MDB address and time-out",
         {{0x814E, 0x0307}},
         [](auto& m) { return m.WriteMdbAddressAndTimeout(0x60, 30); },
         {{0x814C, 0x60}, {0x814E, 0x031E}},
         {{3, 0x814E, 1}, {6, 0x814C, 0x60}, {6, 0x814E, 0x031E}}},
        {"vending failure", {}, [](auto& m) { return m.WriteVendingFailure(1); }, {{0x0103, 1}}},
        {"price management",
         {},
         [](auto& m) { return m.WritePriceManagement(2, 1); },
         {{0x8104, 2}, {0x0110, 1}}},
        {"MDB selling mode on",
         {{0x814E, 0x0107}},
         [](auto& m) { return m.WriteMdbSellingMode(1); },
         {{0x814E, 0x0307}}},
        {"MDB selling mode off",
         {{0x814E, 0x0707}},
         [](auto& m) { return m.WriteMdbSellingMode(0); },
         {{0x814E, 0x0507}}},
        {"decimals and base",
         {},
         [](auto& m) { return m.WriteDecimalsAndBaseValue(2, 300.7); },
         {{0x814D, 0x022C}}},
        {"bail, mode 0",
         {{0x0115, 1}},
         [](auto& m) { return m.WriteBailSettings(1, 0, 500); },
         {{0x0115, 0}, {0x0114, 1}, {0x8149, 500}},
         {{5, 0x0115, 0}, {5, 0x0114, 0xFF00}, {6, 0x8149, 500}}},
        {"bail, mode 1",
         {{0x0114, 1}},
         [](auto& m) { return m.WriteBailSettings(1, 1, 7); },
         {{0x0115, 1}, {0x0114, 0}, {0x8149, 7}}},
        {"bail off",
         {{0x0114, 1}, {0x0115, 1}},
         [](auto& m) { return m.WriteBailSettings(0, 1, 9); },
         {{0x0115, 0}, {0x0114, 0}, {0x8149, 9}}},
        {"change settings",
         {},
         [&](auto& m) {
             // The four values pointed to go to 0x8146, 0x8147, 0x8148 and coil 0x0113, in that
             // order.
             return m.WriteChangeSettings(&changeLow, &changeHigh, &changeParams, &changeEnable);
         },
         {{0x8146, 0x1234}, {0x8147, 0x0001}, {0x8148, 0x3456}, {0x0113, 1}}},
        {"Gorlund compatible",
         {},
         [](auto& m) { return m.WriteGorlundCompatible(1); },
         {{0x0116, 1}}},
        {"discount key",
         {},
         [](auto& m) { return m.WriteDiscountKeyDiscount(1, 1, 250); },
         {{0x010C, 1}, {0x010B, 1}, {0x813C, 250}}},
        {"VIP discount",
         {{0x010E, 1}},
         [](auto& m) { return m.WriteVipDiscount(0, 1, 15); },
         {{0x010E, 0}, {0x010D, 1}, {0x813D, 15}}},
        {"bonus policy",
         {},
         [](auto& m) { return m.WriteBonusPolicy(1, 2, 1, 150.9f, 999.0f, 0, 2, 50.0f, 70.5f); },
         {{0x010F, 1},
          {0x813E, 1},
          {0x813F, 2},
          {0x8140, 150},
          {0x8141, 999},
          {0x8142, 2},
          {0x8143, 0},
          {0x8144, 50},
          {0x8145, 70}}},
        {"validators",
         {},
         [](auto& m) { return m.WriteValidatorSettings(2, 1, 3, 0, 1); },
         {{0x0100, 1}, {0x8128, 0x0201}, {0x8129, 0x0300}},
         {{5, 0x0100, 0xFF00}, {6, 0x8128, 0x0201}, {6, 0x8129, 0x0300}}},
        {"coin values",
         {},
         [&](auto& m) { return m.WriteCoinValues(coins); },
         {{0x8119, 1}, {0x8122, 10}, {0x8123, 11}, {0x8127, 15}},
         {{16, 0x8119, 10}, {16, 0x8123, 5}}},
        {"note values",
         {},
         [&](auto& m) { return m.WriteNoteValues(notes); },
         {{0x8112, 500}, {0x8118, 50000}},
         {{16, 0x8112, 7}}},
        {"cash-box input levels",
         {},
         [](auto& m) { return m.WriteCashBoxInputLevels(0b01100101); },
         {{0x01FF, 1},
          {0x0200, 0},
          {0x0201, 1},
          {0x0202, 0},
          {0x0203, 0},
          {0x0204, 1},
          {0x0205, 1},
          {0x0206, 0}},
         {{15, 0x01FF, 8}}},
        {"cash-box settings",
         {},
         [](auto& m) { return m.WriteCashBoxSettings(3, 1, 2); },
         {{0x81FF, 3}, {0x0207, 1}, {0x8200, 2}}},
        {"cash-box data reset",
         {{0x8201, 5}, {0x8202, 6}},
         [](auto& m) { return m.ResetCashBoxData(); },
         {{0x8201, 0}, {0x8202, 0}}},
    };
    // Cases share one simulator and run in table order with no reset, so each case seeds the cells
    // it depends on. The MDB rows seed 0x814E because the manager reads it first and keeps its
    // other bits: 0x0307 with time-out 30 becomes 0x031E, and selling mode changes only bit
    // 0x0200, so 0x0107 becomes 0x0307 and 0x0707 becomes 0x0507.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Bail rows seed the coil the call must clear: mode 0 sets 0x0114 and clears 0x0115, mode
        // 1 does the opposite, and off clears both, while 0x8149 takes the value in each of the
        // three rows.
        SeedAll(c.seed);
        // Clearing here limits the exact request checks to this one call. In the bonus row the
        // integer flags of each pair are stored in swapped order (the third argument at 0x813E,
        // the second at 0x813F), and floats are truncated, so 150.9 becomes 150.
        sim.ClearRequests();
        // The validators row packs (2, 1) as 0x0201 and (3, 0) as 0x0300, first value in the high
        // byte, and puts the last argument on coil 0x0100.
        EXPECT_EQ(c.write(manager), 1);
        // The cash-box input levels row spreads 0b01100101 over coils 0x01FF to 0x0206, bit 0
        // first, in one write of 8 coils.
        ExpectReader(c.expected);
        // Rows without requests check only the resulting reader state and leave the request order
        // free.
        if (!c.requests.empty()) {
            EXPECT_EQ(Requests(), c.requests);
        }
    }
}

TEST_F(ModbusSettings, WritePricesSendsTenBlocksOfTen) {
    // Fifty lines: cash prices belong at 0x8153 + k and key prices at 0x8185 + k.
    PriceLine lines[50];
    for (int k = 0; k < 50; ++k) {
        // The .99 shows truncation: line k stores 100 * k, not a rounded value.
        lines[k] = {100.0 * k + 0.99, 2.0 * k};
    }
    lines[3].cashPrice = -1.0; // truncated and cut to 16 bits
    ASSERT_EQ(manager.WritePrices(lines), 1);
    // Cash prices go first, in five blocks of ten registers, then key prices; the third value of
    // each Wire is the register count.
    std::vector<Wire> expected;
    for (int b = 0; b < 5; ++b) {
        expected.emplace_back(16, 0x8153 + 10 * b, 10);
    }
    for (int b = 0; b < 5; ++b) {
        expected.emplace_back(16, 0x8185 + 10 * b, 10);
    }
    EXPECT_EQ(Requests(), expected);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(sim.Register(std::uint16_t(0x8153 + k)), k == 3 ? 0xFFFF : 100 * k) << k;
        EXPECT_EQ(sim.Register(std::uint16_t(0x8185 + k)), 2 * k) << k;
    }

    sim.ClearRequests();
    PriceLine cashBox[10];
    for (int k = 0; k < 10; ++k) {
        cashBox[k] = {7.0 + k, 70.0 + k};
    }
    ASSERT_EQ(manager.WriteCashBoxPrices(cashBox), 1);
    EXPECT_EQ(Requests(), (std::vector<Wire>{{16, 0x8153, 10}, {16, 0x8185, 10}}));
    EXPECT_EQ(sim.Register(0x815C), 16);
    EXPECT_EQ(sim.Register(0x818E), 79);
    EXPECT_EQ(sim.Register(0x815D), 1000); // line 10 of the 50-line table is left alone
}

TEST_F(ModbusSettings, WriteHappyHourPacksLinesMostSignificantBitFirst) {
    // Holds 64 lines, period 1 at even indices and period 2 at odd ones, so flags[2 * k + 1] marks
    // line k for period 2.
    std::uint32_t flags[128] = {};
    for (int k : {0, 15, 16, 63}) {
        flags[2 * k + 1] = 1; // period 2
    }
    flags[2 * 5] = 1; // period 1 only: must not show in period 2
    // The arguments after the period go to coils 0x0106, 0x0108 and 0x010A, to register 0x8137,
    // and to two time words that hold the second value of each pair in the high byte: 7 and 30
    // give 30 * 256 + 7.
    ASSERT_EQ(manager.WriteHappyHour(2, 1, 0, 1, 20, 7, 30, 9, 45, flags), 1);
    EXPECT_EQ(Requests(), (std::vector<Wire>{{16, 0x8132, 4},
                                             {5, 0x0106, 0xFF00},
                                             {5, 0x0108, 0},
                                             {5, 0x010A, 0xFF00},
                                             {6, 0x8137, 20},
                                             {6, 0x8139, 30 * 256 + 7},
                                             {6, 0x813B, 45 * 256 + 9}}));
    EXPECT_EQ(sim.Register(0x8132), 0x8001);
    EXPECT_EQ(sim.Register(0x8133), 0x8000);
    EXPECT_EQ(sim.Register(0x8134), 0x0000);
    EXPECT_EQ(sim.Register(0x8135), 0x0001);
    EXPECT_EQ(sim.Register(0x812E), 0); // period 1 untouched
}

TEST_F(ModbusSettings, WriteDateTimeSetsTheReaderClock) {
    // Each register carries two arguments, the second in the high byte: 5 and 4 give 0x0405, and
    // 26 becomes 0x1A in 0x8006; coil 0x0005 then starts the command, and at least one more
    // request follows.
    ASSERT_EQ(manager.WriteDateTime(5, 4, 3, 2, 1, 26, 500, 10), 1);
    const auto requests = Requests();
    ASSERT_GE(requests.size(), 5u);
    EXPECT_EQ(
        std::vector<Wire>(requests.begin(), requests.begin() + 4),
        (std::vector<Wire>{
            {6, 0x8004, 0x0405}, {6, 0x8005, 0x0203}, {6, 0x8006, 0x1A01}, {5, 0x0005, 0xFF00}}));
    // The simulated clock holds the six arguments in call order.
    EXPECT_EQ(sim.Clock(), (std::array<std::uint8_t, 6>{5, 4, 3, 2, 1, 26}));
}

struct ReadCase {
    std::string name;
    Cells seed;
    // Returns the outputs as numbers to compare and passes the manager's result back through
    // result.
    std::function<Values(CProtocolManager&, int& result)> read;
    Values expected;
};

TEST_F(ModbusSettings, ReadsGiveTheReaderValues) {
    const std::vector<ReadCase> cases = {
        {"identify",
         {{0xC000, 0x0223}, {0xC001, (26 << 9) | (3 << 5) | 17}, {0xC002, 0x0004}},
         [](auto& m, int& r) {
             // The second identify word is passed through as seeded, without unpacking.
             std::uint16_t f = 0, d = 0, b = 0;
             r = m.Identify(&f, &d, &b);
             return Values{f, d, b};
         },
         {0x0223, (26 << 9) | (3 << 5) | 17, 4}},
        {"slave address",
         {{0x8100, 7}},
         [](auto& m, int& r) {
             std::uint16_t a = 0;
             r = m.ReadSlaveAddress(&a);
             return Values{a};
         },
         {7}},
        {"operating mode",
         {{0x8101, 3}},
         [](auto& m, int& r) {
             std::uint16_t v = 0;
             r = m.ReadOperatingMode(&v);
             return Values{v};
         },
         {3}},
        {"currency",
         {{0x8110, 0x0305}},
         [](auto& m, int& r) {
             std::uint16_t v = 0;
             r = m.ReadCurrency(&v);
             // CurrencyNumber and CurrencyDecimals undo MakeCurrencyWord: 0x0305 gives number 5
             // and decimals 3.
             return Values{CurrencyNumber(v), CurrencyDecimals(v)};
         },
         {5, 3}},
        {"identification",
         {{0x810D, 0x5678},
          {0x810E, 0x1234},
          {0x8106, 11},
          {0x8107, 22},
          {0x8105, 33},
          {0x810B, 0xDEF0},
          {0x810C, 0x9ABC}},
         [](auto& m, int& r) {
             std::uint32_t s = 0, ms = 0;
             std::uint16_t l = 0, mc = 0, o = 0;
             r = m.ReadIdentification(&s, &l, &mc, &o, &ms);
             return Values{s, l, mc, o, ms};
         },
         {0x12345678, 11, 22, 33, 0x9ABCDEF0}},
        {"change codes",
         {{0x8109, 1}, {0x810A, 2}, {0x8108, 3}, {0x0112, 1}},
         [](auto& m, int& r) {
             std::uint16_t l = 0, mc = 0;
             std::uint32_t o = 0, f = 0;
             r = m.ReadChangeCodes(&l, &mc, &o, &f);
             return Values{l, mc, o, f};
         },
         {1, 2, 3, 1}},
        {"enabled keys",
         {{0x8102, 0x0F81}},
         [](auto& m, int& r) {
             std::uint16_t v = 0;
             r = m.ReadEnabledKeys(&v);
             return Values{v};
         },
         {0x0F81}},
        {"max recharge and base",
         {{0x810F, 65535}, {0x8111, 12}},
         [](auto& m, int& r) {
             double a = 0, b = 0;
             r = m.ReadMaxRechargeAndBaseValue(&a, &b);
             // The doubles are cast back to whole numbers; 65535 shows that the register is read
             // unsigned.
             return Values{(long long)a, (long long)b};
         },
         {65535, 12}},
        {"ISO code 36",
         {{0x814A, 0x1036}},
         [](auto& m, int& r) {
             // The output starts at 1, so reading 36 proves it was written: 0x1036 drops its
             // leading 1 nibble and reads the rest as decimal digits.
             std::uint32_t v = 1;
             r = m.ReadIsoCurrencyCode(&v);
             return Values{v};
         },
         {36}},
        {"ISO code 978",
         {{0x814A, 0x1978}},
         [](auto& m, int& r) {
             std::uint32_t v = 1;
             r = m.ReadIsoCurrencyCode(&v);
             return Values{v};
         },
         {978}},
        {"vending mode",
         {{0x0101, 1}, {0x812A, 120}},
         [](auto& m, int& r) {
             std::uint32_t s = 0;
             std::uint16_t t = 0;
             r = m.ReadVendingMode(&s, &t);
             return Values{s, t};
         },
         {1, 120}},
        {"signal empty key",
         {{0x0104, 1}},
         [](auto& m, int& r) {
             std::uint32_t v = 0;
             r = m.ReadSignalEmptyKey(&v);
             return Values{v};
         },
         {1}},
        {"recharge unit",
         {{0x812B, 0xFFFF}},
         [](auto& m, int& r) {
             double v = 0;
             r = m.ReadRechargeUnit(&v);
             return Values{(long long)v};
         },
         {65535}},
        {"MDB address and time-out",
         {{0x814C, 0x60}, {0x814E, 0x051E}},
         [](auto& m, int& r) {
             std::uint16_t a = 0;
             std::uint32_t t = 0;
             // Only the low byte of 0x814E is the time-out: 0x051E gives 30, and the high byte is
             // ignored.
             r = m.ReadMdbAddressAndTimeout(&a, &t);
             return Values{a, t};
         },
         {0x60, 30}},
        {"vending failure",
         {{0x0103, 1}},
         [](auto& m, int& r) {
             std::uint32_t v = 0;
             r = m.ReadVendingFailure(&v);
             return Values{v};
         },
         {1}},
        {"price management",
         {{0x8104, 3}, {0x0110, 0}},
         [](auto& m, int& r) {
             // e starts at 9, so reading 0 from coil 0x0110 shows that the output is written even
             // when off.
             std::uint32_t p = 0, e = 9;
             r = m.ReadPriceManagement(&p, &e);
             return Values{p, e};
         },
         {3, 0}},
        {"MDB selling mode",
         {{0x814E, 0x0200}},
         [](auto& m, int& r) {
             std::uint32_t v = 0;
             // Bit 0x0200 of 0x814E alone gives the selling mode, so 0x0200 reads as 1.
             r = m.ReadMdbSellingMode(&v);
             return Values{v};
         },
         {1}},
        {"bail mode 0",
         {{0x0114, 1}, {0x0115, 1}, {0x8149, 300}},
         [](auto& m, int& r) {
             std::uint32_t e = 9;
             std::uint8_t mode = 9;
             std::uint16_t v = 0;
             // Coil 0x0114 on means enabled with mode 0, even though 0x0115 is also on here.
             r = m.ReadBailSettings(&e, &mode, &v);
             return Values{e, mode, v};
         },
         {1, 0, 300}},
        {"bail mode 1",
         {{0x0114, 0}, {0x0115, 1}, {0x8149, 301}},
         [](auto& m, int& r) {
             std::uint32_t e = 9;
             std::uint8_t mode = 9;
             std::uint16_t v = 0;
             // 0x0114 off with 0x0115 on gives enabled with mode 1.
             r = m.ReadBailSettings(&e, &mode, &v);
             return Values{e, mode, v};
         },
         {1, 1, 301}},
        {"bail off keeps the mode output",
         {{0x0114, 0}, {0x0115, 0}, {0x8149, 302}},
         [](auto& m, int& r) {
             std::uint32_t e = 9;
             std::uint8_t mode = 7;
             std::uint16_t v = 0;
             // With both coils off, enabled reads 0 and the mode output keeps its 7.
             r = m.ReadBailSettings(&e, &mode, &v);
             return Values{e, mode, v};
         },
         {0, 7, 302}},
        {"change settings",
         {{0x8146, 0xAAAA}, {0x8147, 0x0002}, {0x8148, 0x1234}, {0x0113, 1}},
         [](auto& m, int& r) {
             std::uint32_t a = 0, b = 0, c = 0, d = 0;
             r = m.ReadChangeSettings(&a, &b, &c, &d);
             return Values{a, b, c, d};
         },
         {0xAAAA, 2, 0x1234, 1}},
        {"Gorlund compatible",
         {{0x0116, 1}},
         [](auto& m, int& r) {
             std::uint32_t v = 0;
             r = m.ReadGorlundCompatible(&v);
             return Values{v};
         },
         {1}},
        {"ping",
         {{0x0010, 1}},
         [](auto& m, int& r) {
             std::uint32_t v = 0;
             r = m.Ping(&v);
             return Values{v};
         },
         {1}},
        {"discount key",
         {{0x010C, 0}, {0x010B, 1}, {0x813C, 1234}},
         [](auto& m, int& r) {
             std::uint32_t p = 9, e = 9;
             std::uint16_t v = 0;
             // Coil 0x010C feeds the first output and 0x010B the second, matching the write.
             r = m.ReadDiscountKeyDiscount(&p, &e, &v);
             return Values{p, e, v};
         },
         {0, 1, 1234}},
        {"VIP discount",
         {{0x010E, 1}, {0x010D, 0}, {0x813D, 77}},
         [](auto& m, int& r) {
             std::uint32_t p = 9, e = 9;
             std::uint16_t v = 0;
             r = m.ReadVipDiscount(&p, &e, &v);
             return Values{p, e, v};
         },
         {1, 0, 77}},
        {"bonus policy",
         {{0x010F, 1},
          {0x813E, 2},
          {0x813F, 1},
          {0x8140, 150},
          {0x8141, 65535},
          {0x8142, 1},
          {0x8143, 2},
          {0x8144, 50},
          {0x8145, 70}},
         [](auto& m, int& r) {
             std::uint32_t c = 0, fa = 0, ea = 0, fb = 0, eb = 0;
             float va = 0, ma = 0, vb = 0, mb = 0;
             // Registers 0x813F and 0x813E come back as fa and ea, and 0x8143 and 0x8142 as fb and
             // eb, undoing the exchange made by the write; 65535 survives the float.
             r = m.ReadBonusPolicy(&c, &fa, &ea, &va, &ma, &fb, &eb, &vb, &mb);
             return Values{
                 c, fa, ea, (long long)va, (long long)ma, fb, eb, (long long)vb, (long long)mb};
         },
         {1, 1, 2, 150, 65535, 2, 1, 50, 70}},
        {"validators",
         {{0x8128, 0x0201}, {0x8129, 0x0300}, {0x0100, 1}},
         [](auto& m, int& r) {
             std::uint32_t co = 9, ce = 9, no = 9, ne = 9, k = 9;
             // 0x8128 = 0x0201 splits into co 2 and ce 1, and 0x8129 = 0x0300 into no 3 and ne 0.
             r = m.ReadValidatorSettings(&co, &ce, &no, &ne, &k);
             return Values{co, ce, no, ne, k};
         },
         {2, 1, 3, 0, 1}},
        {"coin values",
         {{0x8119, 1}, {0x8122, 10}, {0x8123, 11}, {0x8127, 15}},
         [](auto& m, int& r) {
             std::uint16_t v[15] = {};
             r = m.ReadCoinValues(v);
             return Values{v[0], v[9], v[10], v[14]};
         },
         {1, 10, 11, 15}},
        {"note values",
         {{0x8112, 5}, {0x8118, 50000}},
         [](auto& m, int& r) {
             std::uint16_t v[7] = {};
             r = m.ReadNoteValues(v);
             return Values{v[0], v[6]};
         },
         {5, 50000}},
        {"cash-box input levels",
         {{0x01FF, 1},
          {0x0200, 0},
          {0x0201, 0},
          {0x0202, 1},
          {0x0203, 0},
          {0x0204, 0},
          {0x0205, 0},
          {0x0206, 1}},
         [](auto& m, int& r) {
             std::uint8_t v = 0;
             // Coils 0x01FF, 0x0202 and 0x0206 set bits 0, 3 and 7, giving 0b10001001.
             r = m.ReadCashBoxInputLevels(&v);
             return Values{v};
         },
         {0b10001001}},
        {"cash-box settings",
         {{0x81FF, 12}, {0x0207, 1}, {0x8200, 3}},
         [](auto& m, int& r) {
             std::uint16_t mul = 0, lang = 0;
             std::uint32_t bin = 0;
             r = m.ReadCashBoxSettings(&mul, &bin, &lang);
             return Values{mul, bin, lang};
         },
         {12, 1, 3}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SeedAll(c.seed);
        // Starts at -1, so a lambda that skips the assignment fails the check.
        int result = -1;
        EXPECT_EQ(c.read(manager, result), c.expected);
        EXPECT_EQ(result, 1);
    }
}

TEST_F(ModbusSettings, ReadPricesAndHappyHour) {
    for (int k = 0; k < 50; ++k) {
        sim.SetRegister(std::uint16_t(0x8153 + k), std::uint16_t(10 * k));
        sim.SetRegister(std::uint16_t(0x8185 + k), std::uint16_t(65535 - k));
    }
    PriceLine lines[50];
    // Ten requests: five blocks of ten for each table; the registers come back as doubles, and
    // 65535 - k stays unsigned.
    ASSERT_EQ(manager.ReadPrices(lines), 1);
    EXPECT_EQ(sim.Requests().size(), 10u);
    for (int k = 0; k < 50; ++k) {
        EXPECT_EQ(lines[k].cashPrice, 10.0 * k);
        EXPECT_EQ(lines[k].keyPrice, 65535.0 - k);
    }
    PriceLine cashBox[10];
    ASSERT_EQ(manager.ReadCashBoxPrices(cashBox), 1);
    EXPECT_EQ(cashBox[9].cashPrice, 90.0);
    EXPECT_EQ(cashBox[9].keyPrice, 65526.0);

    sim.SetRegisters(0x812E, {0x8001, 0x0000, 0x4000, 0x0001});
    for (auto [coil, on] : {std::pair{0x0105, true}, {0x0107, false}, {0x0109, true}}) {
        sim.SetCoil(std::uint16_t(coil), on);
    }
    sim.SetRegisters(0x8136, {0, 0, 15 * 256 + 8, 0, 59 * 256 + 23});
    // The block write above fills 0x8136 to 0x813A; this line then sets 0x8136 to 25 and leaves
    // the time words at 0x8138 and 0x813A.
    sim.SetRegister(0x8136, 25);
    sim.ClearRequests();
    std::uint32_t enabled = 0, keyOnly = 9, policy = 0;
    std::uint16_t value = 0;
    std::uint8_t sh = 0, sm = 0, eh = 0, em = 0;
    std::uint32_t flags[128];
    // Filling with 7 shows which flags the read writes: period 1's even entries become 0 or 1, and
    // period 2's odd ones stay 7.
    std::fill(std::begin(flags), std::end(flags), 7u);
    ASSERT_EQ(
        manager.ReadHappyHour(1, &enabled, &keyOnly, &policy, &value, &sh, &sm, &eh, &em, flags),
        1);
    EXPECT_EQ(Requests(), (std::vector<Wire>{{3, 0x812E, 4},
                                             {1, 0x0105, 1},
                                             {1, 0x0107, 1},
                                             {1, 0x0109, 1},
                                             {3, 0x8136, 1},
                                             {3, 0x8138, 1},
                                             {3, 0x813A, 1}}));
    // Time words split low byte first, so 15 * 256 + 8 gives sh 8 and sm 15; keyOnly reads 0 from
    // coil 0x0107.
    EXPECT_EQ((Values{enabled, keyOnly, policy, value, sh, sm, eh, em}),
              (Values{1, 0, 1, 25, 8, 15, 23, 59}));
    for (int k = 0; k < 64; ++k) {
        const bool set = k == 0 || k == 15 || k == 33 || k == 63;
        EXPECT_EQ(flags[2 * k], set ? 1u : 0u) << k;
        EXPECT_EQ(flags[2 * k + 1], 7u) << k; // period 2's flags are not touched
    }
}

TEST_F(ModbusSettings, ValidatorSettingsAreReadRegistersFirstThenTheKeyCoil) {
    std::uint32_t co = 0, ce = 0, no = 0, ne = 0, k = 0;
    ASSERT_EQ(manager.ReadValidatorSettings(&co, &ce, &no, &ne, &k), 1);
    // The expected list fixes the order: both registers, then coil 0x0100.
    EXPECT_EQ(Requests(), (std::vector<Wire>{{3, 0x8128, 1}, {3, 0x8129, 1}, {1, 0x0100, 1}}));
}

TEST_F(ModbusSettings, RefusedArgumentsNeverReachThePort) {
    std::uint32_t flags[128] = {};
    std::uint32_t u = 0;
    std::uint16_t w = 0;
    std::uint8_t b = 0;
    // Periods 0, 3 and 4 are refused in both directions before any request is sent.
    for (std::uint32_t period : {0u, 3u, 4u}) {
        EXPECT_EQ(manager.ReadHappyHour(period, &u, &u, &u, &w, &b, &b, &b, &b, flags), 0);
        EXPECT_EQ(manager.WriteHappyHour(period, 1, 1, 1, 1, 1, 1, 1, 1, flags), 0);
    }
    EXPECT_EQ(manager.ReadChangeSettings(nullptr, &u, &u, &u), 0);
    EXPECT_EQ(manager.ReadChangeSettings(&u, &u, &u, nullptr), 0);
    EXPECT_EQ(manager.WriteChangeSettings(&u, nullptr, &u, &u), 0);
    // 1000 is above 999 and carries no raw word, so it is refused.
    EXPECT_EQ(manager.WriteIsoCurrencyCode(1000), 0);
    // One check covers every refusal above: no request reached the simulator.
    EXPECT_TRUE(sim.Requests().empty());
}

// A word that is no code (contents the program did not make) reads as the word, and the code
// read gives the reader the word back; a code above 999 that carries no word is refused.
TEST_F(ModbusSettings, IsoWordsThatAreNoCodeReadAndWriteBackAsTheyAre) {
    for (const std::uint16_t word : {std::uint16_t{0x10A5}, std::uint16_t{0x0978},
                                     std::uint16_t{0xFFFF}, std::uint16_t{0x0000}}) {
        SCOPED_TRACE(word);
        sim.SetRegister(0x814A, word);
        std::uint32_t code = 1;
        EXPECT_EQ(manager.ReadIsoCurrencyCode(&code), 1);
        // Words outside the packed form come back marked with kIsoCodeRawWord, with the word in
        // the low bits: 0x10A5 has a non-decimal nibble, and 0x0978 lacks the leading 1.
        EXPECT_EQ(code, tolvane::kIsoCodeRawWord | word);
        // Reseeding with a valid code shows that the write really puts the raw word back.
        sim.SetRegister(0x814A, 0x1978);
        EXPECT_EQ(manager.WriteIsoCurrencyCode(code), 1);
        EXPECT_EQ(sim.Register(0x814A), word);
    }
    // kIsoCodeRawWord * 2 is refused with 0.
    EXPECT_EQ(manager.WriteIsoCurrencyCode(tolvane::kIsoCodeRawWord * 2), 0);
}

TEST_F(ModbusSettings, ReadModifyWriteStopsWhenTheReadFails) {
    // The dropped reply hits the read of 0x814E that both calls make first, so each call returns 0
    // before writing anything.
    sim.InjectFault(devsim::ModbusFault::DropReply, 5);
    EXPECT_EQ(manager.WriteMdbAddressAndTimeout(0x60, 30), 0);
    sim.InjectFault(devsim::ModbusFault::DropReply, 5);
    EXPECT_EQ(manager.WriteMdbSellingMode(1), 0);
    for (const Wire& w : Requests()) {
        EXPECT_EQ(std::get<0>(w), 3); // nothing was written
    }
}

TEST_F(ModbusSettings, CashBoxSettingsTryEveryRequest) {
    // Only the write to 0x81FF fails; the coil and 0x8200 are still written, but the call returns
    // 0.
    sim.InjectFault(devsim::ModbusFault::ExceptionReply, 5); // the first request fails
    EXPECT_EQ(manager.WriteCashBoxSettings(3, 1, 2), 0);
    // 0x81FF does not take the 3 that was sent.
    EXPECT_EQ(sim.Register(0x81FF), 5);
    EXPECT_TRUE(sim.Coil(0x0207));
    EXPECT_EQ(sim.Register(0x8200), 2);

    sim.InjectFault(devsim::ModbusFault::ExceptionReply, 5);
    sim.SetRegisters(0x8201, {1, 1});
    // The reset likewise tries both registers: 0x8201 keeps its 1, and 0x8202 becomes 0.
    EXPECT_EQ(manager.ResetCashBoxData(), 0);
    EXPECT_EQ(sim.Register(0x8201), 1);
    EXPECT_EQ(sim.Register(0x8202), 0);
}

} // namespace
