// The Coins page's device side through Serilon and the real serial layer against the validator
// simulator (identifiers, masks, totalizer blocks, scaling factor), the exact money
// conversions checked against Python's decimal module, and the coin-ID text file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/CoinIdFile.h"
#include "model/CoinsModel.h"
#include "model/Identification.h"
#include "model/MonitorCycle.h"
#include "model/StatusModel.h"
#include "serilon/Serilon.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port number handed to CCT_StartSession; it has to reach the simulator that is registered as
// "COM3" in the same ports directory.
constexpr std::uint8_t kCom3 = 2;
using devsim::cctalk::Reply;

// Copies exactly kCoinIdSize characters and never looks for a terminator, so the argument must
// hold at least that many characters. Every call here passes a six-character literal such as
// "GB020A" or "xy    ".
CoinId Id(const char* six) {
    CoinId id;
    for (std::size_t i = 0; i < kCoinIdSize; ++i) {
        id[i] = six[i];
    }
    return id;
}

// Each test gets its own simulator and ports directory. Start opens the session, TearDown closes
// it, and the model under test works through the shared context.
class Coins : public ::testing::Test {
protected:
    // The preset and option bytes are applied before the session opens, so identification already
    // sees them. The all-0xFF default option gives the 16-coin, non-Totalizer setup that the first
    // test relies on.
    void Start(const char* preset, std::vector<std::uint8_t> option = {0xFF, 0xFF, 0xFF, 0xFF}) {
        sim.ApplyPreset(*devsim::validator::FindValidatorPreset(preset));
        sim.SetField("option", option);
        // The call reports 1 for an opened session. TearDown treats a session still at 0xFF as
        // never opened.
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context.session = session;
        const Identity id = Identify(session, 2000);
        ASSERT_TRUE(id.Ok());
        // The identity is copied into the context, which is how CoinCountFor later knows the coin
        // count.
        ApplyIdentity(context, id);
        // Clearing here means RequestCount and Sent only see the traffic caused by the test body,
        // not by identification.
        sim.Slave().ClearRequests();
    }
    void TearDown() override {
        if (session != 0xFF) {
            CCT_EndSession(session);
        }
    }
    // Returns the recorded requests with that header in the order they were sent, so retries show
    // up as repeated entries.
    std::vector<devsim::cctalk::Request> Sent(std::uint8_t header) {
        std::vector<devsim::cctalk::Request> out;
        for (const auto& r : sim.Slave().Requests()) {
            if (r.header == header) {
                out.push_back(r);
            }
        }
        return out;
    }

    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3"};
    // 0xFF means no session is open.
    std::uint8_t session = 0xFF;
    PageContext context;
    CQV7CoinsModel model;
};

// The two mask bytes hold one bit per coin. 0x05 sets bits 0 and 2 (coins 1 and 3 on, coin 2 off),
// and bit 7 of 0x80 is coin 16.
TEST_F(Coins, SixteenCoinModelReadsSixteenIdsAndWritesTwoMaskBytes) {
    Start("validator-full");
    {
        std::lock_guard lock(sim.Slave().Mutex());
        sim.Slave().Model().coinIds[2] = {'E', 'U', '0', '1', '0', 'A'};
        sim.Slave().Model().inhibitMask = {0x05, 0x80};
    }
    EXPECT_EQ(CoinCountFor(context), 16u);
    ASSERT_TRUE(model.ReadFromDevice(context));
    // Reading sends one header-184 request per coin, so the count equals the coin count.
    EXPECT_EQ(sim.Slave().RequestCount(184), 16u);
    EXPECT_EQ(model.GetCoinId(2), "EU010A");
    // A coin number past every coin reads as an empty text.
    EXPECT_EQ(model.GetCoinId(65), "");
    EXPECT_TRUE(CoinsValues::Enabled(model.values.inhibit, 1));
    EXPECT_FALSE(CoinsValues::Enabled(model.values.inhibit, 2));
    EXPECT_TRUE(CoinsValues::Enabled(model.values.inhibit, 16));
    sim.Slave().ClearRequests();
    // The mask is written back as read even though nothing in it was edited, while unchanged
    // identifiers are not sent at all.
    ASSERT_TRUE(model.WriteToDevice(context));
    ASSERT_EQ(Sent(231).size(), 1u);
    EXPECT_EQ(Sent(231)[0].data, (std::vector<std::uint8_t>{0x05, 0x80}));
    EXPECT_EQ(Sent(185).size(), 0u); // nothing changed
    EXPECT_EQ(sim.Field("virtual-dip").size(), 8u);
}

// idsEdited is indexed from 0, but the header-185 selector and GetCoinId count from 1: entry 2 is
// coin 3 and entry 63 is coin 64.
TEST_F(Coins, SixtyFourCoinsOnlyChangedIdsAndANakedIdRetriedByTheNextWrite) {
    Start("validator");
    EXPECT_EQ(CoinCountFor(context), 64u);
    ASSERT_TRUE(model.ReadFromDevice(context));
    EXPECT_EQ(sim.Slave().RequestCount(184), 64u);
    model.values.idsEdited[2] = Id("GB020A");
    model.values.idsEdited[63] = Id("GB100A");
    // Coin 64 is the top bit of the eighth mask byte, so clearing it turns 0xFF into 0x7F.
    CoinsValues::SetEnabled(model.values.inhibit, 64, false);
    sim.Slave().ClearRequests();
    // Three NAKs use up every try for coin 3. The write then goes on to coin 64 but reports
    // failure.
    sim.Slave().Script(185, {Reply::Nak(), Reply::Nak(), Reply::Nak()}); // coin 3, every try
    EXPECT_FALSE(model.WriteToDevice(context));
    std::vector<std::uint8_t> selectors;
    for (const auto& r : Sent(185)) {
        selectors.push_back(r.data.at(0));
    }
    EXPECT_EQ(selectors, (std::vector<std::uint8_t>{3, 3, 3, 64}));
    ASSERT_EQ(Sent(231).size(), 1u);
    EXPECT_EQ(Sent(231)[0].data.size(), 8u);
    EXPECT_EQ(Sent(231)[0].data[7], 0x7F);

    sim.Slave().ClearRequests();
    // The second write sends only the identifier still pending from the failed write. Coin 64
    // already went through and is not sent again.
    EXPECT_TRUE(model.WriteToDevice(context));
    ASSERT_EQ(Sent(185).size(), 1u); // only the identifier that failed
    // The request is the 1-based selector followed by the six identifier bytes.
    EXPECT_EQ(Sent(185)[0].data, (std::vector<std::uint8_t>{3, 'G', 'B', '0', '2', '0', 'A'}));
    EXPECT_EQ(model.GetCoinId(3), "GB020A");
}

TEST_F(Coins, RestrictedModelNeverWritesIdentifiers) {
    Start("validator-restricted");
    ASSERT_TRUE(model.ReadFromDevice(context));
    model.values.idsEdited[0] = Id("XX000X");
    sim.Slave().ClearRequests();
    // The result is not checked; only the absence of header-185 requests matters.
    model.WriteToDevice(context);
    EXPECT_EQ(Sent(185).size(), 0u);
}

TEST_F(Coins, TotalizerBlocksBigEndianAndCreditCounter) {
    Start("validator-full");
    // Mode 2 is the one in which the page handles the totalizer blocks. Once the mode is no longer
    // Totalizer, header 74 is not sent.
    context.operatingMode = 2;
    // Three big-endian (factor, decimals) triples. The first, 0x0005 with 2 decimals, is the base
    // value 0.05.
    sim.SetField("base-values", {0x00, 0x05, 2, 0, 1, 2, 0, 1, 0});
    // Big-endian pairs, low bonus 20, its credits 1, high bonus 40, its credits 3 and price 14,
    // then pulse time 25, the byte 10 and a flags byte. The flags byte has output code 4 in bits
    // 0-2 and code 5 in bits 3-5.
    sim.SetField("k52-params", {0x00, 0x14, 0x00, 0x01, 0x00, 0x28, 0x00, 0x03, 0x00, 0x0E, 25, 10,
                                (1u << 7) | (5u << 3) | 4u});
    std::vector<std::uint8_t> coinValues(32, 0);
    // Coin values are 16 big-endian pairs. Byte 0 = 0x01 makes coin 1 0x0100 = 256, and byte 3 =
    // 0x0A makes coin 2 0x000A = 10.
    coinValues[0] = 0x01; // coin 1: 256 units
    coinValues[3] = 0x0A; // coin 2: 10 units
    sim.SetField("coin-values", coinValues);
    sim.SetField("credit-counter", {0x00, 0x01, 0x02, 0x03});
    ASSERT_TRUE(model.ReadFromDevice(context));
    const CoinsValues& v = model.values;
    EXPECT_EQ(v.base.factor[0], 5);
    EXPECT_EQ(v.base.decimals[0], 2);
    EXPECT_EQ(v.totalizer.bonusLowUnits, 20);
    EXPECT_EQ(v.totalizer.bonusHighUnits, 40);
    EXPECT_EQ(v.totalizer.priceUnits, 14);
    EXPECT_EQ(v.totalizer.pulseTime, 25);
    EXPECT_EQ(OutputIndexOfCode(v.totalizer.flags & 7u), 4); // code 4 shows as Ch5
    // Code 5 maps to the same index 4 as code 4, so two codes share one shown output.
    EXPECT_EQ(OutputIndexOfCode((v.totalizer.flags >> 3) & 7u), 4);
    EXPECT_EQ(v.coinUnits[0], 256);
    EXPECT_EQ(v.coinUnits[1], 10);
    EXPECT_EQ(v.creditCounter, 0x00010203u);
    // 14 units at 0.05 each format as 0.70.
    EXPECT_EQ(v.CurrentScaling().Format(v.totalizer.priceUnits), "0.70");

    // The fields are base value, price, low bonus, high bonus, then the coin values.
    MoneyTexts texts{"0.05", "0.70", "1.00", "2.00", {}};
    texts.coinValues.fill("0");
    texts.coinValues[0] = "2";
    ASSERT_TRUE(ApplyMoneyTexts(model.values, texts).refused == MoneyField::None);
    // Index 4 converts back to code 5, not to the code 4 that was read.
    model.values.totalizer.flags = std::uint8_t((model.values.totalizer.flags & ~7u) |
                                                OutputCodeOfIndex(4)); // written back as 5
    ASSERT_TRUE(model.WriteToDevice(context));
    // Only the second and third triples are rewritten, to (1, 2) and (1, 0). The first keeps 0.05.
    EXPECT_EQ(sim.Field("base-values"),
              (std::vector<std::uint8_t>{0x00, 0x05, 2, 0x00, 0x01, 2, 0x00, 0x01, 0}));
    const auto k52 = sim.Field("k52-params");
    ASSERT_EQ(k52.size(), 13u);
    EXPECT_EQ(k52[9], 14); // price 0.70 / 0.05
    EXPECT_EQ(k52[12] & 7u, 5u);
    // Byte 1 is the low byte of coin 1's pair: 2 / 0.05 = 40.
    EXPECT_EQ(sim.Field("coin-values")[1], 40); // 2 / 0.05

    // With true, the counter ends at 0 although the simulator held 0x00010203.
    EXPECT_TRUE(model.ReadCreditCounter(session, true));
    EXPECT_EQ(model.values.creditCounter, 0u);
}

TEST_F(Coins, ChangeGiverScalingFactorLittleEndianAndDipSwitchNeverWritten) {
    Start("validator-kg");
    {
        std::lock_guard lock(sim.Slave().Mutex());
        // This preset stores the factor little-endian: 0x2C, 0x01 is 0x012C = 300, so the base
        // value is 0.300.
        sim.Slave().Model().countryScalingFactor = {0x2C, 0x01, 3}; // 300, 3 decimals
    }
    ASSERT_TRUE(model.ReadFromDevice(context));
    EXPECT_EQ(model.values.base.factor[0], 300);
    EXPECT_EQ(model.values.base.decimals[0], 3);
    EXPECT_EQ(model.values.dip,
              (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Reading never sends header 80, so the DIP bytes stay at their 0xFF default.
    EXPECT_EQ(sim.Slave().RequestCount(80), 0u);
    MoneyTexts texts{"2.56", "0", "0", "0", {}};
    texts.coinValues.fill("0");
    ASSERT_TRUE(ApplyMoneyTexts(model.values, texts).refused == MoneyField::None);
    sim.Slave().ClearRequests();
    ASSERT_TRUE(model.WriteToDevice(context));
    ASSERT_EQ(Sent(89).size(), 1u);
    // 2.56 becomes factor 256 with 2 decimals, sent little-endian as 0x00, 0x01.
    EXPECT_EQ(Sent(89)[0].data, (std::vector<std::uint8_t>{0x00, 0x01, 2})); // 256, 2 decimals
    EXPECT_EQ(sim.Slave().RequestCount(81), 0u);
}

TEST_F(Coins, RefusedMoneyLeavesTheTotalizerBlocksUnwrittenAndFails) {
    Start("validator-full");
    context.operatingMode = 2;
    ASSERT_TRUE(model.ReadFromDevice(context));
    // With the refusal flag set, the write skips both totalizer headers, 74 and 78, and returns
    // false while still sending the mask.
    model.moneyRefused = true;
    sim.Slave().ClearRequests();
    EXPECT_FALSE(model.WriteToDevice(context));
    EXPECT_EQ(sim.Slave().RequestCount(74), 0u);
    EXPECT_EQ(sim.Slave().RequestCount(78), 0u);
    EXPECT_EQ(sim.Slave().RequestCount(231), 1u); // the rest of the page is written
}

TEST_F(Coins, StatusSettingsReachTheCoinsPageWithinOneReadAndOneWrite) {
    // Option bytes clear bits to enable features: 0xFE in the second byte selects Totalizer, and
    // 0xFB in the first selects 64 coins.
    Start("validator-full", {0xFB, 0xFE, 0xFF, 0xFF}); // Totalizer, "64 Coins / 8 Paths"
    sim.SetField("base-values", {0x00, 0x05, 2, 0, 1, 2, 0, 1, 0});
    PageModels models;
    models[std::size_t(PageSlot::Status)] = std::make_unique<CQV7StatusModel>();
    models[std::size_t(PageSlot::Coins)] = std::make_unique<CQV7CoinsModel>();
    CPageSet pages(std::move(models));
    // The context still holds the 16-coin ccTalk values. The Coins page reads 64 identifiers and
    // the base value only because the Status page's read reaches it within this ReadAll.
    ASSERT_TRUE(pages.ReadAll(context, {})); // the window's context still says ccTalk, 16
    const auto& coins = static_cast<CQV7CoinsModel&>(*pages.Model(PageSlot::Coins));
    EXPECT_EQ(coins.values.base.factor[0], 5);
    EXPECT_EQ(sim.Slave().RequestCount(184), 64u);

    // "64 Coins / 8 Paths" turned off and written: the Coins page writes a 2-byte mask.
    auto& status = static_cast<CQV7StatusModel&>(*pages.Model(PageSlot::Status));
    status.values.operatingMode = 0;
    status.values.Box(StatusBox::SixtyFourCoins) = 0;
    // The context is set to the old Totalizer, 64-coin state on purpose. The write follows the
    // edited Status values, so a 2-byte mask and no header 74 show that those values win.
    context.operatingMode = 2;
    context.sixtyFourCoins = 1;
    sim.Slave().ClearRequests();
    pages.WriteAll(context, {});
    ASSERT_EQ(Sent(231).size(), 1u);
    EXPECT_EQ(Sent(231)[0].data.size(), 2u);
    EXPECT_EQ(sim.Slave().RequestCount(74), 0u); // no longer in Totalizer mode
}

// A Write with nothing typed after a read leaves the totalizer blocks as the device holds them,
// whatever it holds: a base value with more decimals than it needs, at most or fewer than the
// page would make, every amount at its largest. The amounts go through the texts the page shows
// for them. Only the second and third base-value pairs are rewritten, to (1, 2) and (1, 0),
// as every write of the page does.
TEST_F(Coins, UntouchedWriteKeepsTheTotalizerBlocksAsHeld) {
    // Each case holds the bytes the simulator starts with and the exact bytes expected after the
    // untouched write.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> base;
        std::vector<std::uint8_t> k52;
        std::uint8_t coinByte; // every coin value byte
    };
    const Case cases[] = {
        {"0.300 held as 300, 3 decimals",
         {0x01, 0x2C, 3, 0, 1, 2, 0, 1, 0},
         {0, 20, 0, 1, 0, 40, 0, 3, 0, 14, 25, 10, 0x80 | (1 << 3)},
         7},
        {"5.0000",
         {0xC3, 0x50, 4, 0, 1, 2, 0, 1, 0},
         {0, 2, 0, 1, 0, 3, 0, 3, 0, 1, 0, 0, 0x40 | (2 << 3) | 1},
         0},
        {"largest amounts",
         {0xFF, 0xFF, 3, 0, 1, 2, 0, 1, 0},
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF,
          0xC0 | (3 << 3) | 2},
         0xFF},
        {"0.0005, more decimals than typed",
         {0x00, 0x05, 4, 0, 1, 2, 0, 1, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1, 1, 0},
         0x11},
        {"1 with 9 decimals",
         {0x00, 0x01, 9, 0, 1, 2, 0, 1, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1, 1, 0},
         0x12},
    };
    Start("validator-full", {0xFF, 0xFE, 0xFF, 0xFF}); // Totalizer mode
    context.operatingMode = 2;
    // The same model is read again for every case, so each case also checks that nothing carries
    // over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetField("base-values", c.base);
        sim.SetField("k52-params", c.k52);
        sim.SetField("coin-values", std::vector<std::uint8_t>(32, c.coinByte));
        ASSERT_TRUE(model.ReadFromDevice(context));
        const Scaling shown = model.values.CurrentScaling();
        // Format(1) shows the base value as its one-unit amount, and each amount field gets the
        // text the page would display for its held units.
        MoneyTexts texts{shown.Format(1), {}, {}, {}, {}};
        for (const MoneyFieldRef field : MoneyAmountFields()) {
            MoneyText(texts, field) = shown.Format(MoneyUnits(model.values, field));
        }
        const MoneyResult result = ApplyMoneyTexts(model.values, texts);
        ASSERT_EQ(result.refused, MoneyField::None) << texts.baseValue;
        ASSERT_TRUE(model.WriteToDevice(context));
        EXPECT_EQ(sim.Field("base-values"), c.base);
        EXPECT_EQ(sim.Field("k52-params"), c.k52);
        EXPECT_EQ(sim.Field("coin-values"), std::vector<std::uint8_t>(32, c.coinByte));
    }
}

// Every amount of the page, typed at its bounds at base value 0.05: what the validator can hold
// arrives and reads back as typed; anything else is refused naming that field, with its range
// (and the base value's step when it lies between two units), and nothing of it is taken.
TEST_F(Coins, EveryAmountAtItsBoundsArrivesOrIsRefused) {
    // This starts in Totalizer mode with base value 0.05, so 65535 units is 3276.75.
    Start("validator-full", {0xFF, 0xFE, 0xFF, 0xFF});
    context.operatingMode = 2;
    sim.SetField("base-values", {0x00, 0x05, 2, 0, 1, 2, 0, 1, 0});
    ASSERT_TRUE(model.ReadFromDevice(context));
    struct Bound {
        const char* typed;
        int units; // -1: refused
        const char* step;
    };
    // 3276.80 is a whole 65536 units, out of range but not between units, so it has no step. 0.74
    // is 14.8 units and gets step 0.05. 3276.76 is both out of range and between units, and still
    // gets the step. "0,70" and "-0.05" are refused without one.
    const Bound bounds[] = {
        {"0", 0, ""},        {"0.00", 0, ""},      {"3276.75", 65535, ""}, {"0.05", 1, ""},
        {"3276.80", -1, ""}, {"0.74", -1, "0.05"}, {"0.01", -1, "0.05"},   {"3276.76", -1, "0.05"},
        {"0,70", -1, ""},    {"-0.05", -1, ""},
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.typed);
        for (const MoneyFieldRef field : MoneyAmountFields()) {
            SCOPED_TRACE(::testing::Message()
                         << "field " << int(field.field) << " coin " << field.coin);
            MoneyTexts texts{"0.05", "0", "0", "0", {}};
            texts.coinValues.fill("0");
            MoneyText(texts, field) = b.typed;
            // This copy lets a refusal be checked to leave the field's units untouched.
            CoinsValues before = model.values;
            const MoneyResult result = ApplyMoneyTexts(model.values, texts);
            if (b.units < 0) {
                EXPECT_EQ(result.refused, field.field);
                EXPECT_EQ(result.refusedCoin, field.coin);
                EXPECT_EQ(result.range.minimum, "0.00");
                EXPECT_EQ(result.range.maximum, "3276.75");
                EXPECT_EQ(result.range.step, b.step);
                EXPECT_EQ(MoneyUnits(model.values, field), MoneyUnits(before, field));
                continue;
            }
            ASSERT_EQ(result.refused, MoneyField::None);
            EXPECT_EQ(MoneyUnits(model.values, field), b.units);
        }
        if (b.units < 0) {
            continue;
        }
        // Every amount at once: written, read again and shown as the same amount.
        MoneyTexts all{"0.05", b.typed, b.typed, "0", {}};
        all.coinValues.fill(b.typed);
        ASSERT_EQ(ApplyMoneyTexts(model.values, all).refused, MoneyField::None);
        ASSERT_TRUE(model.WriteToDevice(context));
        // A fresh model rereads, so the values come from the simulator rather than from state the
        // writing model kept.
        CQV7CoinsModel reread;
        ASSERT_TRUE(reread.ReadFromDevice(context));
        for (const MoneyFieldRef field : MoneyAmountFields()) {
            if (field.field == MoneyField::BonusHigh) {
                continue;
            }
            EXPECT_EQ(MoneyUnits(reread.values, field), b.units);
            EXPECT_EQ(reread.values.CurrentScaling().Format(MoneyUnits(reread.values, field)),
                      model.values.CurrentScaling().Format(std::uint64_t(b.units)));
        }
    }
}

// Units of each amount at its base value as Python's decimal module computes them, -1 where the
// amount lies between two units: one interpreter for all of them, as each start is slow on a
// loaded machine.
std::vector<long> PythonUnits(const std::vector<std::pair<const char*, const char*>>& cases) {
    // The base and amount texts are pasted into the shell command unescaped, so they must contain
    // no quote characters.
    std::string pairs;
    for (const auto& [base, amount] : cases) {
        pairs += std::string("('") + base + "','" + amount + "'),";
    }
    // Each pair prints one line: the exact quotient as an integer, or -1. For example,
    // ('0.05','0.70') prints 14 and ('0.05','0.74'), being 14.8, prints -1.
    const std::string cmd =
        "python3 -c \"from decimal import Decimal as D, ROUND_DOWN\n"
        "for b, a in [" +
        pairs +
        "]:\n q = D(a) / D(b)\n"
        " print(q.quantize(D(1), rounding=ROUND_DOWN) if q == q.to_integral_value()"
        " else -1)\"";
    std::vector<long> units;
    // This needs popen and a python3 on the path. A failure yields an empty vector, which the
    // caller's size assertion catches.
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        return units;
    }
    char line[64] = {};
    while (fgets(line, sizeof line, p) != nullptr) {
        // std::stol parses the leading number of each line and ignores the trailing newline.
        units.push_back(std::stol(line));
    }
    pclose(p);
    return units;
}

TEST(CoinsMoney, UnitsMatchExactDecimalArithmetic) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0.05", "0.70"}, {"0.29", "1.00"}, {"0.01", "655.35"}, {"1", "0.99"},
        {"0.001", "0.3"}, {"0.1", "0.7"},   {"2.5", "7.49"},    {"0.07", "0.49"},
        {"0.29", "0.87"}, {"0.03", "0.09"}, {"0.005", "0.015"}, {"12", "600"},
        {"0.05", "0.74"}, {"0.05", "0.75"}, {"0.25", "1.2"},    {"0.001", "65.535"},
    };
    const std::vector<long> expected = PythonUnits(cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [base, amount] = cases[i];
        const auto scaling = ParseBaseValue(base);
        ASSERT_TRUE(scaling) << base;
        const auto units = AmountToUnits(amount, *scaling);
        if (expected[i] < 0) {
            EXPECT_FALSE(units) << base << " " << amount << ": between two units, refused";
            // For an amount between units the refusal's step is the base value text, as Format(1)
            // gives it.
            EXPECT_EQ(AmountRefusalRange(amount, *scaling).step, scaling->Format(1));
            continue;
        }
        ASSERT_TRUE(units) << base << " " << amount;
        EXPECT_EQ(long(*units), expected[i]) << base << " " << amount;
        EXPECT_EQ(AmountRefusalRange(amount, *scaling).step, "");
    }
    EXPECT_EQ(ParseBaseValue("0.29")->factor, 29);
    EXPECT_EQ(ParseBaseValue("0.05")->decimals, 2);
    EXPECT_EQ(ParseBaseValue("1")->factor, 1);
    EXPECT_EQ(ParseBaseValue("1")->decimals, 0);
}

TEST(CoinsMoney, RefusalsAndBonusRules) {
    // "65.536" needs 65536 at 3 decimals, one past the largest factor. "0.0005" is refused when
    // typed although a held 0.0005 is kept.
    for (const char* bad : {"0.0005", "0", "65.536", "abc", "", "-1"}) {
        EXPECT_FALSE(ParseBaseValue(bad)) << bad;
    }
    // Scaling {1, 2} is factor 1 with 2 decimals. 655.36 is 65536 units, one too many.
    EXPECT_FALSE(AmountToUnits("655.36", {1, 2}));
    EXPECT_FALSE(AmountToUnits("x", {1, 2}));

    CoinsValues v;
    // The low bonus 1.00 exceeds the high bonus 0.50, so the two are swapped. The low bonus
    // becomes 0.50 / 0.05 = 10 units and takes over the high bonus's credits, and the old low
    // credit 1 moves to the high bonus.
    MoneyTexts t{"0.05", "0.10", "1.00", "0.50", {}};
    t.coinValues.fill("0");
    v.totalizer.bonusLowCredits = 1;
    v.totalizer.bonusHighCredits = 2;
    MoneyResult r = ApplyMoneyTexts(v, t);
    EXPECT_TRUE(r.bonusesSwapped);
    EXPECT_EQ(v.totalizer.bonusLowUnits, 10);
    EXPECT_EQ(v.totalizer.bonusHighCredits, 1);
    EXPECT_FALSE(r.priceNotBelowBonuses);

    t = {"0.05", "1.00", "1.00", "0", {}}; // high 0: never swapped; price = low warns
    t.coinValues.fill("0");
    r = ApplyMoneyTexts(v, t);
    EXPECT_FALSE(r.bonusesSwapped);
    EXPECT_TRUE(r.priceNotBelowBonuses);
    // With both bonuses 0, a price of 3.00 raises no warning.
    t = {"0.05", "3.00", "0", "0", {}};
    t.coinValues.fill("0");
    EXPECT_FALSE(ApplyMoneyTexts(v, t).priceNotBelowBonuses);
    // Coin index 4 is reported as coin 5, and the refusal drops the whole set of texts, including
    // the new price.
    t.coinValues[4] = "seven";
    const std::uint16_t before = v.totalizer.priceUnits;
    t.price = "9";
    r = ApplyMoneyTexts(v, t);
    EXPECT_EQ(r.refused, MoneyField::CoinValue);
    EXPECT_EQ(r.refusedCoin, 5u);
    EXPECT_EQ(v.totalizer.priceUnits, before); // nothing taken
}

TEST(CoinIdFile, WrittenBytesAndTheLinesRead) {
    std::array<CoinId, kCoinCount> ids;
    ids.fill(Id("      "));
    ids[0] = Id("EU050A");
    // A zero byte ends the written line, so "AB" is all that is kept of this identifier.
    ids[1] = {'A', 'B', '\0', 'X', 'X', 'X'};
    const std::string bytes = FormatCoinIdFile(ids);
    EXPECT_EQ(bytes.substr(0, 16), "EU050A\r\nAB\r\n    ");
    // Every line ends in CRLF. 62 blank lines and "EU050A" make 63 lines of 8 bytes, and "AB\r\n"
    // adds 4.
    EXPECT_EQ(bytes.size(), 8u * 63 + 4);

    std::array<CoinId, kCoinCount> read;
    read.fill(Id("ZZZZZZ"));
    // Lines may end in LF or CRLF and the last may have no break. Long lines are cut to six
    // characters and short ones padded with blanks.
    ParseCoinIdFile("GB010A\nTOOLONGLINE\r\nxy\r\nlast", read);
    EXPECT_EQ(read[0], Id("GB010A"));
    EXPECT_EQ(read[1], Id("TOOLON"));
    EXPECT_EQ(read[2], Id("xy    "));
    EXPECT_EQ(read[3], Id("last  "));
    EXPECT_EQ(read[4], Id("ZZZZZZ")); // beyond the file
}

// Identifiers saved and loaded back over the ones they were saved from come back byte for
// byte, whatever the validator held (zero bytes, bytes outside Windows-1252, control bytes);
// loaded over other identifiers, a line shorter than six is completed with blanks.
TEST(CoinIdFile, SavedIdentifiersLoadBackToTheSameBytes) {
    const CoinId held[] = {
        {'E', 'U', '1', '0', '\0', '\0'},
        {'\0', '\0', '\0', '\0', '\0', '\0'},
        {'A', '\x81', 'B', 'C', 'D', 'E'},
        {'A', 'B', '\0', 'X', 'Y', 'Z'},
        {'\x80', '\x8D', '\x90', '\x9D', ' ', ' '},
        {'\t', 'x', '\0', '\0', '\0', '\0'},
        {' ', ' ', ' ', ' ', ' ', ' '},
        {'E', 'U', '0', '5', '0', 'A'},
        {'E', 'U', '1', '0', ' ', '\0'},
        // A line break the validator holds never splits the file's lines: every coin after it
        // keeps its own line.
        {'A', '\n', 'B', 'C', 'D', 'E'},
        {'\n', 'x', 'y', '\0', '\0', '\0'},
        {'A', 'B', '\r', '\n', 'C', 'D'},
        {'A', 'B', 'C', 'D', 'E', '\r'},
    };
    std::array<CoinId, kCoinCount> ids;
    ids.fill(Id("GB100A"));
    for (std::size_t i = 0; i < std::size(held); ++i) {
        ids[i] = held[i];
    }
    const std::string file = FormatCoinIdFile(ids);
    std::array<CoinId, kCoinCount> loaded = ids;
    // Loaded over the identifiers the file was saved from, every entry has to come back unchanged,
    // including zero and control bytes.
    ParseCoinIdFile(file, loaded);
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        EXPECT_EQ(loaded[i], ids[i]) << "coin " << i + 1;
    }

    std::array<CoinId, kCoinCount> other;
    other.fill(Id("ZZZZZZ"));
    ParseCoinIdFile(file, other);
    EXPECT_EQ(other[0], Id("EU10  "));
    EXPECT_EQ(other[1], Id("      "));
    // A byte outside Windows-1252 such as 0x81 loads as the same byte even over unrelated
    // identifiers.
    EXPECT_EQ(other[2], held[2]);
    EXPECT_EQ(other[3], Id("AB    "));
    // held has 13 entries, so index 13 is the first filler coin. It only still reads GB100A if no
    // held line break added a line.
    EXPECT_EQ(other[std::size(held)], Id("GB100A")) << "a line break moved the lines";
}

TEST(CoinIdFile, Cp1252FixtureMadeWithIconv) {
    testsupport::TempDir dir;
    // The text is written as UTF-8 and converted by iconv, so the fixture bytes do not depend on
    // how this source file is encoded.
    testsupport::WriteWholeFile(dir.File("ids.utf8"), "\u20AC050A\r\n\u00C4\u00D6\u00DC01\r\n");
    const std::string cmd =
        "iconv -f UTF-8 -t CP1252 " + dir.File("ids.utf8") + " > " + dir.File("ids.txt");
    // This needs iconv on the path; std::system returns 0 only when the conversion succeeded.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::array<CoinId, kCoinCount> read;
    read.fill(Id("      "));
    ParseCoinIdFile(testsupport::ReadWholeFile(dir.File("ids.txt")), read);
    // In Windows-1252 the euro sign is the single byte 0x80. The five-byte line is padded with one
    // blank.
    EXPECT_EQ(read[0], (CoinId{'\x80', '0', '5', '0', 'A', ' '}));
    EXPECT_EQ(read[1], (CoinId{'\xC4', '\xD6', '\xDC', '0', '1', ' '}));
}

} // namespace
} // namespace qv4hd
