// Configuration keys built after a mode file was loaded and not yet written: the file's base
// value has other decimals than the reader's, the poll cycle keeps the reader's decimals for the
// key page, and every record the mode page gives a key must still carry the value the page
// shows — amounts as the shown amount times 10^d, d the decimals of the key's own currency
// record. Both reader kinds, through the real serial layer.
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "model/ConfigKeyBuilder.h"
#include "model/KeyCommands.h"
#include "model/KeyPageModel.h"
#include "model/ModeModel.h"
#include "model/ParallelMonoModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"
#include "testsupport/TempDir.h"

#include <platform/decimal_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tolvane;
namespace ck = tolvane::config_key;
using Bytes = std::vector<std::uint8_t>;

// One record of a key: its command byte and its data bytes.
struct Record {
    std::uint8_t command = 0;
    Bytes data;
};

// The data lengths of the records the mode page gives a key, by command byte.
const std::map<std::uint8_t, std::size_t> kDataLength{
    {0x3B, 4}, {0x4A, 2}, {0x16, 2}, {0x18, 2}, {0x1E, 2}, {0x1A, 2},
    {0x1C, 3}, {0x59, 3}, {0x14, 2}, {0x26, 2}, {0x48, 2}, {0x20, 2},
    {0x22, 3}, {0x52, 3}, {0x0C, 2}, {0x0E, 2}, {0x10, 2}};

// The records of every key, in order: each slot up to its first 0xFF.
std::vector<Record> Records(const CConfigKeyData& data, bool modBus) {
    std::vector<Record> out;
    for (int k = 0; k < data.Keys(); ++k) {
        const auto chunk = data.Chunk(k);
        for (int slot = modBus ? 3 : 1; slot <= 5; ++slot) {
            std::size_t at = std::size_t(slot - 1) * 16;
            const std::size_t end = at + 16;
            while (at < end && chunk[at] != 0xFF) {
                const auto length = kDataLength.find(chunk[at]);
                if (length == kDataLength.end() || at + 1 + length->second > end) {
                    ADD_FAILURE() << "no record of the mode page at byte " << at;
                    return out;
                }
                Record r{chunk[at], Bytes(chunk.begin() + long(at) + 1,
                                          chunk.begin() + long(at + 1 + length->second))};
                at += 1 + length->second;
                out.push_back(std::move(r));
            }
        }
    }
    return out;
}

std::uint32_t Number(const Bytes& b, std::size_t from = 0) {
    std::uint32_t v = 0;
    for (std::size_t i = from; i < b.size(); ++i) {
        v = v << 8 | b[i];
    }
    return v;
}

// What the mode page shows after the load.
struct Shown {
    const CModeDialogModel& page;
    ModeAmountTexts amounts;
    std::string monoCash; // the mono-price dialog's "Max Cash without Key"
};

// An amount shown as text, in units of `decimals`, rounded half away from zero.
std::uint32_t Units(const std::string& text, unsigned decimals) {
    const auto v =
        platform::ParseScaledDecimal(text, decimals, platform::DecimalRounding::HalfAwayFromZero);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? static_cast<std::uint32_t>(*v) : 0;
}

// A record of the mode page: the option that puts it on a key, its command byte, the records of
// the build before it (the currency record and the base-value record come first), its index byte
// where it has one, and the number it must carry for what the page shows, d being the decimals
// of the key's currency record.
struct RecordCase {
    const char* name;
    int option;
    std::uint8_t command;
    std::optional<std::uint8_t> index;
    std::function<std::uint32_t(const Shown&, unsigned d)> expected;
};

const std::vector<RecordCase>& RecordCases() {
    static const std::vector<RecordCase> cases{
        {"Base value", ck::kCurrencyBase, 0x18, std::nullopt,
         [](const Shown& s, unsigned d) { return Units(s.amounts.baseValue, d); }},
        {"Max recharge", ck::kMaxRecharge, 0x14, std::nullopt,
         [](const Shown& s, unsigned d) { return Units(s.amounts.maxRecharge, d); }},
        {"Recharge unit", ck::kRechargeUnit, 0x26, std::nullopt,
         [](const Shown& s, unsigned d) { return Units(s.amounts.rechargeUnit, d); }},
        {"Max cash without key", ck::kParallelMono, 0x1C, 1,
         [](const Shown& s, unsigned d) { return Units(s.monoCash, d); }},
        {"Machine serial", ck::kMachineSerial, 0x3B, std::nullopt,
         [](const Shown& s, unsigned) { return s.page.Values().machineSerial; }},
        {"Multiple vending time", ck::kVendingMode, 0x1E, std::nullopt,
         [](const Shown& s, unsigned) { return std::uint32_t{s.page.Values().multiTime}; }},
        {"Enabled keys", ck::kEnabledKeys, 0x48, std::nullopt,
         [](const Shown& s, unsigned) { return std::uint32_t{s.page.Values().enabledKeys}; }},
        {"Mono impulse", ck::kParallelMono, 0x22, 0,
         [](const Shown& s, unsigned) {
             return std::uint32_t{s.page.Values().monoImpulseDuration};
         }},
        {"Operator code", ck::kOperatorCode, 0x0C, std::nullopt,
         [](const Shown& s, unsigned) { return std::uint32_t{s.page.Values().operatorCode}; }},
        {"Location code", ck::kLocationCode, 0x0E, std::nullopt,
         [](const Shown& s, unsigned) { return std::uint32_t{s.page.Values().locationCode}; }},
        {"Machine code", ck::kMachineCode, 0x10, std::nullopt,
         [](const Shown& s, unsigned) { return std::uint32_t{s.page.Values().machineCode}; }},
    };
    return cases;
}

// The reader's models as the window holds them, with the mode file loaded and not written.
class LoadedPages {
public:
    LoadedPages(const ReaderContext& reader, std::optional<std::vector<std::string>> currencies) {
        auto mode = std::make_unique<CModeDialogModel>();
        mode_ = mode.get();
        mode_->SetCurrencyNames(std::move(currencies));
        models_.Add(std::move(mode));
        auto key = std::make_unique<CKeyPageModel>();
        key_ = key.get();
        models_.Add(std::move(key));
        models_.SetReader(reader);
        readerDecimals_ = reader.currencyDecimals;
    }

    // Reads the reader, saves a file whose base value has other decimals, reads again (the page
    // is the reader's once more) and loads the file as the mode page does; then the poll cycle
    // gives the pages the reader's decimals again.
    void ReadSaveAndLoad(CProtocolManager& manager, const ModeAmountTexts& typed,
                         std::uint16_t monoCash) {
        ASSERT_TRUE(models_.ReadAllFromDevice(manager));
        const std::uint8_t readerDecimals = mode_->Values().currencyDecimals;
        ASSERT_EQ(readerDecimals, readerDecimals_);
        mode_->Values().monoMaxCashWithoutKey = monoCash;
        mode_->Values().machineSerial = 7654321;
        mode_->Values().multiTime = 45;
        mode_->Values().monoImpulseDuration = 300;
        mode_->Values().operatorCode = 4321;
        mode_->Values().locationCode = 321;
        mode_->Values().machineCode = 21;
        ASSERT_FALSE(mode_->SetAmountTexts(typed).has_value());
        ASSERT_NE(mode_->Values().currencyDecimals, readerDecimals);
        const std::string file = dir_.File("other-decimals.tlm");
        std::string error;
        ASSERT_TRUE(mode_->SaveSettingsFile(file, &error)) << error;

        ASSERT_TRUE(models_.ReadAllFromDevice(manager));
        ASSERT_TRUE(mode_->LoadSettingsFile(file));
        models_.HandOverModeValues(true);
        models_.SetCurrencyDecimals(readerDecimals); // the poll cycle's next read
        ASSERT_EQ(mode_->AmountTexts().baseValue, typed.baseValue);
        ASSERT_EQ(key_->Reader().currencyDecimals, readerDecimals);
    }

    // Every record of the mode page, checked against what the page shows.
    void CheckRecords() {
        const CConfigKeyRun run(models_, *key_);
        const Shown shown{
            *mode_, mode_->AmountTexts(),
            CParallelMonoModel(MonoSettingsOf(mode_->Values(), mode_->VendingChoice()))
                .MaxCashText()};
        const bool modBus = run.Reader().IsModBus();
        int checked = 0;
        for (const RecordCase& c : RecordCases()) {
            SCOPED_TRACE(c.name);
            if (!ConfigOptionEnabled(c.option, run.Reader())) {
                continue;
            }
            ConfigKeySelection selection;
            selection.Set(ck::kCurrencyBase, true);
            selection.Set(c.option, true);
            const std::vector<Record> records =
                Records(BuildConfigurationData(run.Reader(), selection, run.Sources()), modBus);
            // The currency record: the number a write gives the reader, and its decimals.
            const auto currency = std::find_if(records.begin(), records.end(),
                                               [](const Record& r) { return r.command == 0x16; });
            ASSERT_NE(currency, records.end());
            EXPECT_EQ(currency->data[0], mode_->CurrencyWord() & 0xFF);
            EXPECT_EQ(currency->data[1], readerDecimals_);
            const unsigned d = currency->data[1];
            // The base value follows the currency record; every other record is neither.
            const auto base = currency + 1;
            const auto record =
                c.option == ck::kCurrencyBase
                    ? base
                    : std::find_if(records.begin(), records.end(), [&](const Record& r) {
                          return &r != &*currency && &r != &*base && r.command == c.command &&
                                 (!c.index || r.data[0] == *c.index);
                      });
            ASSERT_NE(record, records.end());
            ASSERT_EQ(record->command, c.command);
            EXPECT_EQ(Number(record->data, c.index ? 1 : 0), c.expected(shown, d));
            ++checked;
        }
        EXPECT_GE(checked, 7);
    }

private:
    testsupport::TempDir dir_;
    CReaderModels models_;
    CModeDialogModel* mode_ = nullptr;
    CKeyPageModel* key_ = nullptr;
    std::uint8_t readerDecimals_ = 0;
};

// The reader holds 2 decimals; the file's base value 0.5 gives 1, its 0.125 gives 3.
const ModeAmountTexts kOneDecimal{"25.5", "0.5", "1.5", "0"};
const ModeAmountTexts kThreeDecimals{"25.5", "0.125", "1.5", "0"};

// Each file's base value with the currency list, and without one (no "currencies.txt": the
// page selects none, the file says so, and a write keeps the reader's currency number 5).
struct LoadCase {
    ModeAmountTexts typed;
    std::optional<std::vector<std::string>> currencies;
};
const std::vector<LoadCase> kLoads{
    {kOneDecimal, std::vector<std::string>{"EUR", "USD", "GBP", "CHF", "SEK", "DKK"}},
    {kThreeDecimals, std::vector<std::string>{"EUR", "USD", "GBP", "CHF", "SEK", "DKK"}},
    {kOneDecimal, std::nullopt},
    {kThreeDecimals, std::nullopt}};

class LegacyKeyAmounts : public legacy_test::LegacyReaderTest,
                         public ::testing::WithParamInterface<std::uint16_t> {
protected:
    void SetUp() override {
        legacy_test::LegacyReaderTest::SetUp();
        ASSERT_TRUE(port.SetReadTimeouts(500, 10, 1000));
        sim.SetIdentity(static_cast<std::uint8_t>(GetParam()), 2, 49, 0x3E6F);
        sim.SetExtended(false);
        sim.SeedDemo();
        sim.SetRecord(legacy_cmd::kReadCurrency, {5, 2});
    }
    ReaderContext Context() const {
        ReaderContext r;
        r.deviceKind = kDeviceLegacy;
        r.operatingMode = GetParam();
        r.firmware = 2;
        r.currencyDecimals = 2;
        r.priceLines = 10;
        return r;
    }
};

TEST_P(LegacyKeyAmounts, EveryRecordCarriesWhatTheLoadedPageShows) {
    for (const LoadCase& load : kLoads) {
        SCOPED_TRACE(load.typed.baseValue + (load.currencies ? " with" : " without") + " list");
        LoadedPages pages(Context(), load.currencies);
        pages.ReadSaveAndLoad(manager, load.typed, 250);
        pages.CheckRecords();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, LegacyKeyAmounts,
                         ::testing::Values(std::uint16_t{kModeExecutive},
                                           std::uint16_t{kLegacyModeParallelMono}));

class ModBusKeyAmounts : public modbus_test::ModbusReaderTest {};

TEST_F(ModBusKeyAmounts, EveryRecordCarriesWhatTheLoadedPageShows) {
    for (const LoadCase& load : kLoads) {
        SCOPED_TRACE(load.typed.baseValue + (load.currencies ? " with" : " without") + " list");
        sim.SetRegister(reader_map::kOperatingMode, kModeExecutive);
        sim.SetRegister(reader_map::kCurrency, 0x0205);
        sim.SetRegister(reader_map::kBaseValue, 5);
        ReaderContext r;
        r.deviceKind = kDeviceModBus;
        r.operatingMode = kModeExecutive;
        r.firmware = 0x0207;
        r.bugfix = 0x0105;
        r.currencyDecimals = 2;
        r.priceLines = 10;
        LoadedPages pages(r, load.currencies);
        pages.ReadSaveAndLoad(manager, load.typed, 0);
        pages.CheckRecords();
    }
}

} // namespace
