// The mode page's model against both reader simulators, through the real serial layer: which
// operations it runs for each reader kind and mode, what reaches the reader, and the checks
// and conversions of amounts and currency-exchange settings.
#include "legacy_fixture.h"
#include "modbus_fixture.h"
#include "mode_recorder.h"
#include "model/ModeModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using tolvane::CModeDialogModel;
using tolvane::ReaderContext;

// Builds the reader context the model is told about. The ModBus tests pass kind 1 and the legacy
// tests kind 0. The firmware and bugfix defaults matter only where a test checks a version rule,
// such as the bail or Gorlund enabling below.
ReaderContext Reader(std::uint8_t kind, std::uint16_t mode, std::uint16_t firmware = 0x0207,
                     std::uint16_t bugfix = 0x0105) {
    ReaderContext r;
    r.deviceKind = kind;
    r.operatingMode = mode;
    r.firmware = firmware;
    r.bugfix = bugfix;
    return r;
}

// ---- ModBus reader ----

class ModBusMode : public modbus_test::ModbusReaderTest {
protected:
    // The base SetUp must run first: it prepares the manager and port that the recorder wraps, and
    // Init returns 1 on success. The three currency names let a reader's currency number fall past
    // the list, as in the currency test below.
    void SetUp() override {
        modbus_test::ModbusReaderTest::SetUp();
        ASSERT_EQ(recorder.Init(&modbus, &port), 1);
        model.SetCurrencyNames(std::vector<std::string>{"EUR", "USD", "GBP"});
    }
    // Gives the simulator's mode register and the model's reader context the same mode. This keeps
    // the operations the model picks consistent with what the reader reports. Call it before
    // ReadFromDevice.
    void Prepare(std::uint16_t mode, std::uint16_t firmware = 0x0207) {
        sim.SetRegister(reader_map::kOperatingMode, mode);
        model.SetReader(Reader(1, mode, firmware));
    }
    // Every read and write goes through the recorder, which keeps the operation names in order.
    // Tests compare Calls() with exact lists and use ClearCalls() between a read and a write, so
    // that only the write's operations are checked.
    mode_test::Recording<CModBusManager> recorder;
    CModeDialogModel model;
};

// These five reads come last for every ModBus mode. The expected lists append them after the
// mode's own reads, and the comparison is order-sensitive.
const Calls kModBusCommonReads{"ReadCurrency", "ReadOperatingMode", "ReadMaxRechargeAndBaseValue",
                               "ReadEnabledKeys", "ReadRechargeUnit"};

// Takes the first list by value and returns it extended, so a braced list can be passed for either
// argument without touching the shared constants.
Calls Join(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the ModBus read table. The name becomes the test's suffix through the naming lambda.
struct ReadCase {
    const char* name;
    std::uint16_t mode;
    std::uint16_t firmware;
    Calls calls;
};

class ModBusReads : public ModBusMode, public ::testing::WithParamInterface<ReadCase> {};

// Exact equality of the call list means an extra, missing or reordered read fails the case, not
// only a wrong value.
TEST_P(ModBusReads, RunTheOperationsOfTheMode) {
    Prepare(GetParam().mode, GetParam().firmware);
    EXPECT_TRUE(model.ReadFromDevice(recorder));
    EXPECT_EQ(recorder.Calls(), GetParam().calls);
}

// The settings reads shared by the Executive and MDB rows. The Orvanta row does not use them and
// reads the cash box instead.
const Calls kModBusSettingsReads{
    "ReadIdentification",       "ReadChangeCodes",    "ReadBailSettings",    "ReadVendingMode",
    "ReadMdbAddressAndTimeout", "ReadVendingFailure", "ReadPriceManagement", "ReadMdbSellingMode",
    "ReadChangeSettings",       "ReadSignalEmptyKey"};

// Mode 0 reads the settings block, then the common block. Mode 1 at firmware 0x0014 adds only
// ReadIsoCurrencyCode. At 0x0015 it also inserts ReadGorlundCompatible before it, matching the
// Gorlund enabling test. Mode 3 reads identification and the two cash-box blocks only.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModBusReads,
    ::testing::Values(
        ReadCase{"Executive", 0, 0x0207, Join(kModBusSettingsReads, kModBusCommonReads)},
        ReadCase{"MdbFirmware14", 1, 0x0014,
                 Join(Join(kModBusSettingsReads, {"ReadIsoCurrencyCode"}), kModBusCommonReads)},
        ReadCase{"MdbFirmware15", 1, 0x0015,
                 Join(Join(kModBusSettingsReads, {"ReadGorlundCompatible", "ReadIsoCurrencyCode"}),
                      kModBusCommonReads)},
        ReadCase{"Orvanta", 3, 0x0207,
                 Join({"ReadIdentification", "ReadCashBoxInputLevels", "ReadCashBoxSettings"},
                      kModBusCommonReads)}),
    [](const auto& info) { return std::string(info.param.name); });

// In Orvanta mode the model shows zero codes although the registers hold 11, 12 and 13. It keeps
// only the enabled-key bits that survive the mask: 0x7F & 0xFF81 is 0x0001. On write, the 500
// typed by the user never reaches the reader; the registers keep the codes read. The cash-box
// writes come before identification.
TEST_F(ModBusMode, OrvantaShowsCodesZeroAndWritesBackTheCodesRead) {
    Prepare(3);
    sim.SetRegister(reader_map::kLocationCode, 11);
    sim.SetRegister(reader_map::kMachineCode, 12);
    sim.SetRegister(reader_map::kOperatorCode, 13);
    sim.SetRegister(reader_map::kEnabledKeys, 0x7F);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    EXPECT_EQ(model.Values().locationCode, 0);
    EXPECT_EQ(model.Values().machineCode, 0);
    EXPECT_EQ(model.Values().operatorCode, 0);
    EXPECT_EQ(model.Values().enabledKeys, 0x01); // 0x7F & 0xFF81

    model.Values().locationCode = 500; // typed by the user
    recorder.ClearCalls();
    ASSERT_TRUE(model.WriteToDevice(recorder));
    EXPECT_EQ(sim.Register(reader_map::kLocationCode), 11);
    EXPECT_EQ(sim.Register(reader_map::kMachineCode), 12);
    EXPECT_EQ(sim.Register(reader_map::kOperatorCode), 13);
    EXPECT_EQ(recorder.Calls(),
              (Calls{"WriteCashBoxInputLevels", "WriteCashBoxSettings", "WriteIdentification",
                     "WriteCurrency", "WriteOperatingMode", "WriteMaxRechargeAndBaseValue",
                     "WriteEnabledKeys", "WriteRechargeUnit"}));
}

// Setting each old code equal to its current one means nothing changes, and WriteChangeCodes is
// absent. Once one old code differs (99 against 8), the second write starts with
// WriteIdentification immediately followed by WriteChangeCodes.
TEST_F(ModBusMode, ChangeCodesAreWrittenOnlyWhenAnOldCodeDiffers) {
    Prepare(0);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    auto& v = model.Values();
    v.locationCode = v.oldLocationCode = 7;
    v.machineCode = v.oldMachineCode = 8;
    v.operatorCode = v.oldOperatorCode = 9;
    recorder.ClearCalls();
    ASSERT_TRUE(model.WriteToDevice(recorder));
    const Calls unchanged = recorder.Calls();
    EXPECT_EQ(std::count(unchanged.begin(), unchanged.end(), "WriteChangeCodes"), 0);

    v.oldMachineCode = 99;
    recorder.ClearCalls();
    ASSERT_TRUE(model.WriteToDevice(recorder));
    const Calls changed = recorder.Calls();
    ASSERT_GE(changed.size(), 2u);
    EXPECT_EQ(changed[0], "WriteIdentification");
    EXPECT_EQ(changed[1], "WriteChangeCodes");
}

// Writes through one model and reads back with a fresh one, so every value checked must have
// passed through the simulator. The amount texts are maximum recharge, base value, recharge unit
// and bail. At two decimals they give 500, 5, 0 and 100, and no refusal is expected. The Executive
// selling-mode coil starts false, so the later check can tell the MDB choice from the Executive
// one.
TEST_F(ModBusMode, MdbSettingsRoundTripThroughTheReader) {
    Prepare(1, 0x0015);
    sim.SetCoil(reader_map::kExecutiveSellingMode, false); // Single outside MDB mode
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    auto& v = model.Values();
    v.readerSerial = 4000000000u;
    v.locationCode = 65535;
    v.machineCode = 255;
    v.operatorCode = 1234;
    v.machineSerial = 77;
    v.currencyIndex = 1;
    ASSERT_FALSE(model.SetAmountTexts({"5.00", "0.05", "0", "1.00"}));
    v.isoCurrencyCode = 840;
    v.mdbAddress = 0x60;
    v.mdbTimeout = 9;
    v.mdbSellingMode = 1;
    v.gorlundCompatible = 1;
    v.bailEnable = 1;
    v.bailMode = 1;
    v.enabledKeys = 0x55;
    v.factorLow = 0x1234;
    v.factorHigh = 0x0001;
    v.oldCurrency = 2;
    v.convertAllCurrencies = 1;
    v.oldCurrencyDecimals = 3;
    v.factorExponent = 4;
    v.conversionEnabled = 1;
    ASSERT_TRUE(model.WriteToDevice(recorder));

    CModeDialogModel back;
    back.SetCurrencyNames(std::vector<std::string>{"EUR", "USD", "GBP"});
    back.SetReader(Reader(1, 1, 0x0015));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    const auto& r = back.Values();
    EXPECT_EQ(r.readerSerial, 4000000000u);
    EXPECT_EQ(r.locationCode, 65535);
    EXPECT_EQ(r.machineCode, 255);
    EXPECT_EQ(r.operatorCode, 1234);
    EXPECT_EQ(r.machineSerial, 77u);
    EXPECT_EQ(r.currencyIndex, 1);
    EXPECT_EQ(r.currencyDecimals, 2);
    EXPECT_EQ(r.maxRecharge, 500u);
    EXPECT_EQ(r.baseValue, 5u);
    EXPECT_EQ(r.bailValue, 100u);
    EXPECT_EQ(r.isoCurrencyCode, 840u);
    EXPECT_EQ(r.mdbAddress, 0x60);
    EXPECT_EQ(r.mdbTimeout, 9);
    EXPECT_EQ(r.mdbSellingMode, 1u);
    EXPECT_EQ(r.exeSellingMode, 0u) << "the MDB choice stays out of the Executive vending mode";
    EXPECT_EQ(r.gorlundCompatible, 1u);
    EXPECT_EQ(r.bailEnable, 1u);
    EXPECT_EQ(r.bailMode, 1);
    EXPECT_EQ(r.enabledKeys, 0x55);
    EXPECT_EQ(r.factorLow, 0x1234);
    EXPECT_EQ(r.factorHigh, 0x0001);
    EXPECT_EQ(r.oldCurrency, 2);
    EXPECT_EQ(r.convertAllCurrencies, 1u);
    EXPECT_EQ(r.oldCurrencyDecimals, 3);
    EXPECT_EQ(r.factorExponent, 4);
    EXPECT_EQ(r.conversionEnabled, 1u);
    EXPECT_EQ(back.AmountTexts().maxRecharge, "5.00");
    EXPECT_EQ(back.AmountTexts().baseValue, "0.05");
}

// The register's currency 3 is past the last index 2 of the three names, so index 0 is selected.
// The decimals still come out as 2.
TEST_F(ModBusMode, ACurrencyBeyondTheListSelectsTheFirst) {
    Prepare(0);
    sim.SetRegister(reader_map::kCurrency, 0x0203); // currency 3 of a three-line list
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    EXPECT_EQ(model.Values().currencyIndex, 0);
    EXPECT_EQ(model.Values().currencyDecimals, 2);
}

// With no currency list and no selection (-1), the write sends back the reader's own register
// value 0x0207 unchanged.
TEST_F(ModBusMode, WithoutACurrencyListTheReadersNumberIsWrittenBack) {
    model.SetCurrencyNames(std::nullopt);
    Prepare(0);
    sim.SetRegister(reader_map::kCurrency, 0x0207);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    model.SetCurrencySelection(-1);
    ASSERT_TRUE(model.WriteToDevice(recorder));
    EXPECT_EQ(sim.Register(reader_map::kCurrency), 0x0207);
}

// A mode file saved with no currency selected: the page then has none selected, and a write
// keeps the reader's own currency number whatever was chosen before the load.
TEST_F(ModBusMode, AFileWithoutACurrencyLeavesNoneSelectedAndTheReadersNumberIsWritten) {
    // Three steps are needed. Read the reader's 0x0202, select index 1 by hand, then load a file
    // with no currency, which sets the index to 0xFFFF. The final write must keep 0x0202, not the
    // selection made before the load.
    Prepare(1);
    sim.SetRegister(reader_map::kCurrency, 0x0202);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    model.SetCurrencySelection(1);
    ASSERT_TRUE(
        model.LoadSettingsFile(std::string(KEYSYSTEM_TEST_DATA) + "/modbus_mdb_no_currency.tlm"));
    EXPECT_EQ(model.Values().currencyIndex, 0xFFFF) << "no entry selected";
    model.SetCurrencySelection(-1); // what the page collects with no entry selected
    ASSERT_TRUE(model.WriteToDevice(recorder));
    EXPECT_EQ(sim.Register(reader_map::kCurrency), 0x0202);
}

// ---- Legacy reader ----

class LegacyMode : public legacy_test::LegacyReaderTest {
protected:
    // Same pattern as the ModBus fixture: the base SetUp first, then the recorder around the
    // legacy manager. Two currency names are given here.
    void SetUp() override {
        legacy_test::LegacyReaderTest::SetUp();
        ASSERT_EQ(recorder.Init(&legacy, &port), 1);
        model.SetCurrencyNames(std::vector<std::string>{"EUR", "USD"});
    }
    // Sets the simulator's identity and a currency record so that ReadCurrency returns data. The
    // model gets the same mode, firmware and bugfix as kind 0. The defaults 2 and 49 give 2 × 100
    // + 49 = 249. That is at least 223, so bail is enabled, which is why WriteBailSettings appears
    // in the Executive and Mdb write lists.
    void Prepare(std::uint8_t mode, std::uint8_t firmware = 2, std::uint8_t bugfix = 49) {
        sim.SetIdentity(mode, firmware, bugfix, 0x3E6F);
        sim.SetRecord(legacy_cmd::kReadCurrency, {1, 2});
        model.SetReader(Reader(0, mode, firmware, bugfix));
    }
    // Records the legacy manager's operations, as the ModBus recorder does.
    mode_test::Recording<CVGLegacyManagerTL> recorder;
    CModeDialogModel model;
};

// One row of the legacy table. ok is the expected result of ReadFromDevice. reads and writes are
// the mode-specific operations placed between the common block and the change settings.
struct LegacyCase {
    const char* name;
    std::uint8_t mode;
    bool ok;
    Calls reads;
    Calls writes;
};

class LegacyModes : public LegacyMode, public ::testing::WithParamInterface<LegacyCase> {};

// Every legacy read starts with these seven, and ReadChangeSettings always ends the list. Bail
// settings are read here for every mode, though only some modes write them.
const Calls kLegacyCommonReads{
    "ReadIdentification",          "ReadChangeCodes", "ReadCurrency",    "ReadOperatingMode",
    "ReadMaxRechargeAndBaseValue", "ReadEnabledKeys", "ReadBailSettings"};
// Every legacy write starts with these six, and WriteChangeSettings always ends the list.
const Calls kLegacyCommonWrites{"WriteIdentification", "WriteCurrency",
                                "WriteOperatingMode",  "WriteMaxRechargeAndBaseValue",
                                "WriteEnabledKeys",    "WriteDecimalsAndBaseValue"};

// The write's result is not asserted, so the Unknown row can still check which writes run. Copying
// the current codes into the old ones keeps WriteChangeCodes out of every expected list.
TEST_P(LegacyModes, RunTheOperationsOfTheMode) {
    Prepare(GetParam().mode);
    EXPECT_EQ(model.ReadFromDevice(recorder), GetParam().ok);
    EXPECT_EQ(recorder.Calls(),
              Join(Join(kLegacyCommonReads, GetParam().reads), {"ReadChangeSettings"}));
    // Old codes equal to the current ones: no codes change.
    auto& v = model.Values();
    // Without these three copies an old code could differ from its current code, adding
    // WriteChangeCodes and breaking the list comparison.
    v.oldLocationCode = v.locationCode;
    v.oldMachineCode = v.machineCode;
    v.oldOperatorCode = v.operatorCode;
    recorder.ClearCalls();
    model.WriteToDevice(recorder);
    EXPECT_EQ(recorder.Calls(),
              Join(Join(kLegacyCommonWrites, GetParam().writes), {"WriteChangeSettings"}));
}

// Mode 4 (Mdb) reads no vending mode or recharge unit, but writes bail settings as Executive does.
// Mode 7 makes ReadFromDevice return false. Even then, the common reads and ReadChangeSettings
// still run, and the write runs only the common writes and WriteChangeSettings.
INSTANTIATE_TEST_SUITE_P(
    Modes, LegacyModes,
    ::testing::Values(
        LegacyCase{"Executive",
                   0,
                   true,
                   {"ReadVendingMode", "ReadRechargeUnit", "ReadVendingFailure",
                    "ReadPriceManagement", "ReadSignalEmptyKey"},
                   {"WriteVendingMode", "WriteBailSettings", "WriteRechargeUnit",
                    "WriteVendingFailure", "WritePriceManagement", "WriteSignalEmptyKey"}},
        LegacyCase{"ParallelMono",
                   3,
                   true,
                   {"ReadVendingMode", "ReadRechargeUnit", "ReadParallelMonoSettings",
                    "ReadParallelMonoMaxCash", "ReadParallelMonoOptions"},
                   {"WriteVendingMode", "WriteRechargeUnit", "WriteParallelMonoSettings",
                    "WriteParallelMonoMaxCash", "WriteParallelMonoOptions"}},
        LegacyCase{"Mdb",
                   4,
                   true,
                   {"ReadMdbSellingMode", "ReadMdbAddressAndTimeout", "ReadIsoCurrencyCode"},
                   {"WriteMdbSellingMode", "WriteBailSettings", "WriteMdbAddressAndTimeout",
                    "WriteIsoCurrencyCode"}},
        LegacyCase{"ParallelMulti",
                   5,
                   true,
                   {"ReadVendingMode", "ReadRechargeUnit", "ReadVendingFailure",
                    "ReadParallelMultiSettings"},
                   {"WriteVendingMode", "WriteRechargeUnit", "WriteVendingFailure",
                    "WriteParallelMultiSettings"}},
        LegacyCase{"Unknown", 7, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A round trip of the parallel-multi settings through the simulator. The line times 10, 20 … 80
// are distinct, so a swapped or shifted slot shows up. Index i is streamed with each failure.
TEST_F(LegacyMode, ParallelMultiSettingsRoundTripThroughTheReader) {
    Prepare(5);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    EXPECT_EQ(model.Values().multiUse2Decimals, 1u); // two decimals read
    auto& v = model.Values();
    v.multiMode = 1;
    v.multiResetTime = 300;
    v.multiResetMode = 1;
    v.multiResetLevel = 1;
    v.multiOutputLevel = 0;
    v.multiButtonLevel = 1;
    v.multiOutputTimer = 1;
    for (int i = 0; i < 8; ++i) {
        // Line i gets 10 × (i + 1), so slot 0 holds 10 and slot 7 holds 80.
        v.multiLineTimes[i] = static_cast<std::uint16_t>(10 * (i + 1));
    }
    v.oldChangeType = 1;
    v.oldChangeMultiplier = 3;
    v.oldChange = 125;
    ASSERT_TRUE(model.WriteToDevice(recorder));

    // The fresh model is given the same reader context, so it reads in mode 5 as the writer did.
    CModeDialogModel back;
    back.SetReader(Reader(0, 5, 2, 49));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    const auto& r = back.Values();
    EXPECT_EQ(r.multiMode, 1);
    EXPECT_EQ(r.multiResetTime, 300);
    EXPECT_EQ(r.multiButtonLevel, 1);
    EXPECT_EQ(r.multiOutputTimer, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.multiLineTimes[i], 10 * (i + 1)) << i;
    }
    EXPECT_EQ(r.oldChangeType, 1);
    EXPECT_EQ(r.oldChangeMultiplier, 3);
    EXPECT_EQ(r.oldChange, 125u);
}

TEST_F(LegacyMode, TheModelHandsItsValuesToTheSiblingsBeforeThePriceModelReads) {
    // Both fields start at 99 so the test can tell whether SetPriceManagement and ReadFromDevice
    // ever ran.
    struct Price : tolvane::CPriceModel {
        std::uint32_t management = 99;
        std::uint8_t decimalsAtRead = 99;
        void SetPriceManagement(std::uint32_t m) override { management = m; }
        bool ReadFromDevice(tolvane::CProtocolManager&) override {
            decimalsAtRead = Reader().currencyDecimals;
            return true;
        }
    };
    Prepare(0);
    tolvane::CReaderModels models;
    auto mode = std::make_unique<CModeDialogModel>();
    mode->SetReader(Reader(0, 0));
    auto price = std::make_unique<Price>();
    // The raw pointer is taken before the unique_ptr is moved into the container, because the test
    // inspects the object afterwards.
    Price* p = price.get();
    models.Add(std::move(mode));
    models.Add(std::move(price));
    models.ReadAllFromDevice(recorder);
    EXPECT_EQ(p->decimalsAtRead, 2);
    EXPECT_NE(p->management, 99u);
}

// ---- Rules without a reader ----

TEST(ModeEnabling, BailNeedsFirmwareTimesHundredPlusBugfixOf223) {
    // For a legacy reader the version counts as firmware × 100 + bugfix. 2 and 22 give 222, below
    // 223, so bail is disabled; 2 and 23 give exactly 223, so it is enabled. With false as
    // Enabling's argument, bail stays disabled even on a qualifying reader.
    CModeDialogModel m;
    m.SetReader(Reader(0, 0, 2, 22));
    EXPECT_FALSE(m.Enabling(true).bail);
    m.SetReader(Reader(0, 0, 2, 23));
    EXPECT_TRUE(m.Enabling(true).bail);
    // A ModBus reader's words count as their BCD digits: 0x0002 and 0x0023 give 223.
    m.SetReader(Reader(1, 0, 0x0002, 0x0022));
    EXPECT_FALSE(m.Enabling(true).bail);
    m.SetReader(Reader(1, 0, 0x0002, 0x0023));
    EXPECT_TRUE(m.Enabling(true).bail);
    EXPECT_FALSE(m.Enabling(false).bail);
}

// Only kind 1 in mode 1 qualifies. Firmware 0x0014 is too old, and 0x0015 in mode 0 still does not
// qualify.
TEST(ModeEnabling, GorlundOnlyForModBusMdbFromFirmware15) {
    CModeDialogModel m;
    m.SetReader(Reader(1, 1, 0x0014));
    EXPECT_FALSE(m.Enabling(true).gorlund);
    m.SetReader(Reader(1, 1, 0x0015));
    EXPECT_TRUE(m.Enabling(true).gorlund);
    m.SetReader(Reader(1, 0, 0x0015));
    EXPECT_FALSE(m.Enabling(true).gorlund);
}

// Three reader setups and the groups they switch on. Kind 1 mode 3 selects mode choice 2 and shows
// the Orvanta settings button. Kind 0 mode 5 selects choice 4 without base value or bail. Kind 1
// mode 2 has no choice (-1) and no mode radio, but still shows the settings button.
TEST(ModeEnabling, GroupsFollowKindAndMode) {
    CModeDialogModel m;
    m.SetReader(Reader(1, 3));
    auto e = m.Enabling(true);
    EXPECT_EQ(e.modeChoice, 2);
    EXPECT_FALSE(e.currency);
    EXPECT_TRUE(e.settingsButtonShown);
    EXPECT_TRUE(e.settingsButtonIsOrvanta);
    EXPECT_FALSE(e.changeCurrency);
    EXPECT_TRUE(e.keys[int(tolvane::KeyClass::Configuration)]);
    EXPECT_FALSE(e.keys[int(tolvane::KeyClass::Free)]);

    m.SetReader(Reader(0, 5));
    e = m.Enabling(true);
    EXPECT_EQ(e.modeChoice, 4);
    EXPECT_FALSE(e.baseValue);
    EXPECT_TRUE(e.rechargeUnit);
    EXPECT_FALSE(e.keys[int(tolvane::KeyClass::Discount)]);
    EXPECT_FALSE(e.keys[int(tolvane::KeyClass::DiscountVip)]);
    EXPECT_FALSE(e.bail);

    m.SetReader(Reader(1, 2));
    e = m.Enabling(true);
    EXPECT_EQ(e.modeChoice, -1);
    EXPECT_FALSE(e.modeRadio);
    EXPECT_TRUE(e.settingsButtonShown);
}

// Choice 2 sets the Executive selling mode to 1 and keeps the time 30. Choice 1 clears the time to
// 0 even though 30 is passed again.
TEST(ModeValues, VendingChoiceMultipleWithTimeAndBack) {
    CModeDialogModel m;
    m.SetReader(Reader(1, 0));
    m.SetVendingChoice(2, 30);
    EXPECT_EQ(m.Values().exeSellingMode, 1u);
    EXPECT_EQ(m.Values().multiTime, 30);
    EXPECT_EQ(m.VendingChoice(), 2);
    m.SetVendingChoice(1, 30);
    EXPECT_EQ(m.Values().multiTime, 0);
    EXPECT_EQ(m.VendingChoice(), 1);
}

// The same two key classes give different bits by reader kind: 0x50 on ModBus and 0x18 on legacy.
// Enabling DiscountVip and Bonus on the legacy reader leaves 0x18 unchanged. enabledKeys is reset
// between the two kinds so the bits don't accumulate.
TEST(ModeValues, KeyBitsByReaderKind) {
    CModeDialogModel m;
    m.SetReader(Reader(1, 0));
    m.SetKeyEnabled(tolvane::KeyClass::Maintenance, true);
    m.SetKeyEnabled(tolvane::KeyClass::Free, true);
    EXPECT_EQ(m.Values().enabledKeys, 0x50);
    m.Values().enabledKeys = 0;
    m.SetReader(Reader(0, 0));
    m.SetKeyEnabled(tolvane::KeyClass::Maintenance, true);
    m.SetKeyEnabled(tolvane::KeyClass::Free, true);
    m.SetKeyEnabled(tolvane::KeyClass::DiscountVip, true); // no such class on a legacy reader
    m.SetKeyEnabled(tolvane::KeyClass::Bonus, true);       // only on an extended reader
    EXPECT_EQ(m.Values().enabledKeys, 0x18);
}

// texts holds maximum recharge, base value, recharge unit and bail in that order. The four numbers
// after decimals are the expected reader units for the same four amounts.
struct AmountCase {
    const char* name;
    std::uint8_t kind;
    std::uint16_t mode;
    tolvane::ModeAmountTexts texts;
    bool refused;
    int decimals;
    std::uint32_t maxRecharge, baseValue, rechargeUnit, bailValue;
};

class Amounts : public ::testing::TestWithParam<AmountCase> {};

// maxRecharge starts at 4242, a value no case produces, so a refusal that changed anything would
// show.
TEST_P(Amounts, AreConvertedExactlyOrRefused) {
    const AmountCase& c = GetParam();
    CModeDialogModel m;
    m.SetReader(Reader(c.kind, c.mode));
    m.Values().maxRecharge = 4242;
    const auto refusal = m.SetAmountTexts(c.texts);
    EXPECT_EQ(refusal.has_value(), c.refused);
    if (c.refused) {
        EXPECT_EQ(m.Values().maxRecharge, 4242u); // nothing changed
        return;
    }
    EXPECT_EQ(m.Values().currencyDecimals, c.decimals);
    EXPECT_EQ(m.Values().maxRecharge, c.maxRecharge);
    EXPECT_EQ(m.Values().baseValue, c.baseValue);
    EXPECT_EQ(m.Values().rechargeUnit, c.rechargeUnit);
    EXPECT_EQ(m.Values().bailValue, c.bailValue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Amounts,
    ::testing::Values(
        AmountCase{"FiveCentsBase", 1, 0, {"5.00", "0.05", "0.57", "1"}, false, 2, 500, 5, 57, 100},
        AmountCase{
            "MaxRechargeCapped", 1, 0, {"700.00", "0.05", "0", "0"}, false, 2, 65000, 5, 0, 0},
        AmountCase{
            "TinyBaseBecomesMilli", 1, 0, {"1", "0.0001", "0", "0"}, false, 3, 1000, 1, 0, 0},
        AmountCase{"HalfAwayFromZero", 1, 0, {"0.125", "0.01", "0", "0"}, false, 2, 13, 1, 0, 0},
        AmountCase{"BaseAbove100", 1, 0, {"1", "150", "0", "0"}, true, 0, 0, 0, 0, 0},
        AmountCase{"BaseNot16Bits", 1, 0, {"1", "65.536", "0", "0"}, true, 0, 0, 0, 0, 0},
        AmountCase{
            "RechargeUnitNot16Bits", 1, 0, {"1", "0.01", "655.36", "0"}, true, 0, 0, 0, 0, 0},
        AmountCase{"LegacyBail14Bits", 0, 0, {"1", "0.01", "0", "163.84"}, true, 0, 0, 0, 0, 0},
        AmountCase{
            "LegacyBailFits", 0, 0, {"1", "0.01", "0", "163.83"}, false, 2, 100, 1, 0, 16383},
        AmountCase{"NegativeRefused", 1, 0, {"-1", "0.01", "0", "0"}, true, 0, 0, 0, 0, 0},
        AmountCase{"NotANumber", 1, 0, {"1", "abc", "0", "0"}, true, 0, 0, 0, 0, 0},
        AmountCase{
            "MultiPriceWithoutTwoDecimals", 0, 5, {"12", "0.05", "3", "0"}, false, 0, 12, 0, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored parallel-mono amount is rescaled to the decimals the new base value implies.
TEST(ModeAmounts, MonoMaxCashKeepsItsAmountWhenTheDecimalsChange) {
    struct Case {
        const char* base;
        std::uint16_t stored;              // at 2 decimals
        std::uint16_t expected;            // after the base value's decimals
    } cases[] = {{"0.5", 250, 25},         // 2.50 at one decimal
                 {"0.005", 250, 2500},     // 2.500 at three
                 {"0.05", 250, 250},       // unchanged
                 {"1", 255, 3},            // 2.55 at none, half away from zero
                 {"0.001", 65535, 65535}}; // 655.350 does not fit: the most the reader holds
    // Each case gets a fresh legacy parallel-mono model at two decimals. An empty refusal is
    // asserted before the stored amount is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        CModeDialogModel m;
        m.SetReader(Reader(0, tolvane::kLegacyModeParallelMono));
        m.Values().currencyDecimals = 2;
        m.Values().monoMaxCashWithoutKey = c.stored;
        ASSERT_FALSE(m.SetAmountTexts({"0", c.base, "0", "0"}));
        EXPECT_EQ(m.Values().monoMaxCashWithoutKey, c.expected);
    }
}

// Expected values computed with python's decimal module: int(Decimal(f) * 10**n) with n the
// number of decimals of f (at most 6 for ModBus, 3 for legacy).
struct ExchangeCase {
    // One exchange-factor case: newDecimals is set as the page's currency decimals before the
    // dialog values are taken.
    const char* name;
    std::uint8_t kind;
    // The current currency decimals, set before ExchangeDialogValues so the dialog starts from
    // them.
    std::uint8_t newDecimals;
    std::string factor;
    std::string oldDecimals;
    bool ok;
    std::uint32_t factorValue; // ModBus: high << 16 | low; legacy: oldChange
    std::uint8_t exponentOrMultiplier;
};

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

// The result starts as a copy of what was shown, then only the factor, old decimals, enabling and
// old currency 1 change. ApplyExchangeDialog compares the two. On success, ModBus stores the
// factor split into high and low words plus an exponent; legacy stores oldChange and a multiplier.
TEST_P(Exchange, EncodesTheFactorExactly) {
    const ExchangeCase& c = GetParam();
    CModeDialogModel m;
    m.SetReader(Reader(c.kind, 0));
    m.Values().currencyDecimals = c.newDecimals;
    const auto shown = m.ExchangeDialogValues();
    auto result = shown;
    result.factorText = c.factor;
    result.oldDecimalsText = c.oldDecimals;
    result.conversionEnabled = true;
    result.oldCurrencyIndex = 1;
    ASSERT_EQ(m.ApplyExchangeDialog(shown, result), c.ok);
    if (!c.ok) {
        return;
    }
    const auto& v = m.Values();
    if (c.kind == 1) {
        EXPECT_EQ(std::uint32_t(v.factorHigh) << 16 | v.factorLow, c.factorValue);
        EXPECT_EQ(v.factorExponent, c.exponentOrMultiplier);
    } else {
        EXPECT_EQ(v.oldChange, c.factorValue);
        EXPECT_EQ(v.oldChangeMultiplier, c.exponentOrMultiplier);
    }
}

// ModBus keeps up to six decimals. 1.15 becomes 115 with exponent 2. A seventh decimal is cut, not
// rounded (1123456). Trailing zeros are dropped, so 193627 has exponent 2. 4294967.295 gives 2^32
// − 1, the largest that fits, and .296 is refused. "1,5" is refused because the comma is not taken
// as a decimal point. The legacy TooLarge case (1048576, one past 0xFFFFF) is accepted but leaves
// 0 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Exchange,
    ::testing::Values(
        ExchangeCase{"ModBus115", 1, 2, "1.15", "2", true, 115, 2},
        ExchangeCase{"ModBusSixDecimals", 1, 2, "0.000001", "0", true, 1, 6},
        ExchangeCase{"ModBusSeventhDecimalCut", 1, 2, "1.1234567", "0", true, 1123456, 6},
        ExchangeCase{"ModBusTrailingZeros", 1, 2, "1936.270000", "0", true, 193627, 2},
        ExchangeCase{"ModBusLargest", 1, 2, "4294967.295", "0", true, 4294967295u, 3},
        ExchangeCase{"ModBusTooLarge", 1, 2, "4294967.296", "0", false, 0, 0},
        ExchangeCase{"ModBusNoNumber", 1, 2, "1,5", "0", false, 0, 0},
        ExchangeCase{"LegacyExample", 0, 2, "1.25", "0", true, 125, 3},
        ExchangeCase{"LegacyStepsUp", 0, 0, "2", "0", true, 2000, 0},
        ExchangeCase{"LegacyOneStep", 0, 1, "1.5", "0", true, 150, 1},
        ExchangeCase{"LegacyTwoSteps", 0, 2, "1936.27", "2", true, 193627, 1},
        ExchangeCase{"LegacyTooLarge", 0, 2, "1048.576", "0", true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// oldChange 125 with multiplier 3 and type 1 shows as "125.000000" with conversion on. Applying
// the shown values unchanged keeps 125 and 3. Turning conversion off zeroes oldChange and the
// type.
TEST(Exchange, LegacyConfirmedUnchangedKeepsItsSettings) {
    CModeDialogModel m;
    m.SetReader(Reader(0, 0));
    m.Values().currencyDecimals = 2;
    m.Values().oldChange = 125;
    m.Values().oldChangeMultiplier = 3;
    m.Values().oldChangeType = 1;
    const auto shown = m.ExchangeDialogValues();
    EXPECT_EQ(shown.factorText, "125.000000");
    EXPECT_TRUE(shown.conversionEnabled);
    ASSERT_TRUE(m.ApplyExchangeDialog(shown, shown));
    EXPECT_EQ(m.Values().oldChange, 125u);
    EXPECT_EQ(m.Values().oldChangeMultiplier, 3);

    // Only the conversion flag differs from what was shown.
    auto off = shown;
    off.conversionEnabled = false;
    ASSERT_TRUE(m.ApplyExchangeDialog(shown, off));
    EXPECT_EQ(m.Values().oldChange, 0u);
    EXPECT_EQ(m.Values().oldChangeType, 0);
}

// An old currency of 128 is refused. Nothing is stored: factorLow stays 7 and oldCurrency stays 0.
TEST(Exchange, ModBusOldCurrencyAbove127IsRefused) {
    CModeDialogModel m;
    m.SetReader(Reader(1, 0));
    m.Values().factorLow = 7;
    const auto shown = m.ExchangeDialogValues();
    auto result = shown;
    result.oldCurrencyIndex = 128;
    EXPECT_FALSE(m.ApplyExchangeDialog(shown, result));
    EXPECT_EQ(m.Values().factorLow, 7);
    EXPECT_EQ(m.Values().oldCurrency, 0);
}

} // namespace

// ---- The simulators' command-line options ----

namespace {

// No Prepare here, so the identity and mode come only from the options. Hex words up to 0xFFFF are
// taken; 0x10000, an unknown key and a non-numeric mode are rejected. The manager's Identify and
// ReadOperatingMode then return 1 and report the values set.
TEST_F(ModBusMode, SimulatorOptionsSetTheReadersIdentityAndMode) {
    EXPECT_TRUE(sim.ApplyOption("mode", "3"));
    EXPECT_TRUE(sim.ApplyOption("firmware", "0x0015"));
    EXPECT_TRUE(sim.ApplyOption("bugfix", "0x0201"));
    EXPECT_FALSE(sim.ApplyOption("bugfix", "0x10000"));
    EXPECT_FALSE(sim.ApplyOption("colour", "1"));
    EXPECT_FALSE(sim.ApplyOption("mode", "three"));
    std::uint16_t firmware = 0, release = 0, bugfix = 0, mode = 0;
    ASSERT_EQ(manager.Identify(&firmware, &release, &bugfix), 1);
    ASSERT_EQ(manager.ReadOperatingMode(&mode), 1);
    EXPECT_EQ(firmware, 0x0015);
    EXPECT_EQ(bugfix, 0x0201);
    EXPECT_EQ(mode, 3);
}

// Prepare sets mode 0 first, and the options then override it with 5. "extended" accepts 0 and
// rejects 2. A firmware of 256 is rejected.
TEST_F(LegacyMode, SimulatorOptionsSetTheReadersIdentityAndMode) {
    Prepare(0);
    for (const auto& [key, value] : {std::pair{"mode", "5"}, std::pair{"firmware", "2"},
                                     std::pair{"bugfix", "49"}, std::pair{"extended", "0"}}) {
        EXPECT_TRUE(sim.ApplyOption(key, value)) << key;
    }
    EXPECT_FALSE(sim.ApplyOption("extended", "2"));
    EXPECT_FALSE(sim.ApplyOption("firmware", "256"));
    std::uint16_t firmware = 0, release = 0, bugfix = 0, mode = 0;
    ASSERT_EQ(manager.Identify(&firmware, &release, &bugfix), 1);
    ASSERT_EQ(manager.ReadOperatingMode(&mode), 1);
    EXPECT_EQ(firmware, 2);
    EXPECT_EQ(bugfix, 49);
    EXPECT_EQ(mode, 5);
}

} // namespace

namespace {

// The legacy reader keeps amounts at two decimals: 12.30 is 1230, 0.05 is 5 and 0.50 is 50. A
// fresh model reads them back, and the mode is still the reader's 0.
TEST_F(LegacyMode, AmountsRoundTripAndTheModeIsTheReadersOwn) {
    Prepare(0);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    ASSERT_FALSE(model.SetAmountTexts({"12.30", "0.05", "0.50", "0"}));
    ASSERT_TRUE(model.WriteToDevice(recorder));
    CModeDialogModel back;
    back.SetReader(Reader(0, 0, 2, 49));
    ASSERT_TRUE(back.ReadFromDevice(recorder));
    EXPECT_EQ(back.Values().operatingMode, 0);
    EXPECT_EQ(back.Values().maxRecharge, 1230u);
    EXPECT_EQ(back.Values().baseValue, 5u);
    EXPECT_EQ(back.Values().rechargeUnit, 50u);
}

} // namespace

namespace {

// Reading in mode 0 takes location 66 from the reader and shows it. After the page's mode is
// changed to Orvanta, the write sends that shown code back together with the new mode, unlike a
// page read in Orvanta mode, which shows zero codes.
TEST_F(ModBusMode, APageSwitchedToOrvantaByAFileWritesTheCodesItShows) {
    Prepare(0);
    sim.SetRegister(reader_map::kLocationCode, 66);
    ASSERT_TRUE(model.ReadFromDevice(recorder));
    model.Values().operatingMode = tolvane::kModBusModeOrvanta; // as a loaded file sets it
    ASSERT_TRUE(model.WriteToDevice(recorder));
    EXPECT_EQ(sim.Register(reader_map::kLocationCode), 66);
    EXPECT_EQ(sim.Register(reader_map::kOperatingMode), tolvane::kModBusModeOrvanta);
}

} // namespace
