// Configuration keys cross-checked against the reader: the pages of a legacy reader are written
// with Write M / P / V to one simulator, and the same pages go onto configuration keys that a
// second simulator applies through its own command table. Both must then hold the same
// settings, in Executive mode and in parallel multi-price mode.
#include "legacy_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "model/BlackListModel.h"
#include "model/ConfigKeyPages.h"
#include "model/ModeModel.h"
#include "model/PriceModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "model/ReaderOperations.h"
#include "model/ValidatorModel.h"
#include "protocol/KeyImage.h"
#include "protocol/LegacyCommands.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tolvane;
namespace ck = tolvane::config_key;

// Fixture run once per reader mode: `sim` gets the pages through Write M / P / V, and `second`, a
// separate simulator on COM2, gets the same pages only from configuration keys.
class ConfigKeyApply : public legacy_test::LegacyReaderTest,
                       public ::testing::WithParamInterface<std::uint16_t> {
protected:
    void SetUp() override {
        legacy_test::LegacyReaderTest::SetUp();
        ASSERT_TRUE(port.SetReadTimeouts(500, 10, 1000));
        mode = GetParam();
        // Both simulators get the same identity, with the mode under test, and the same currency
        // record. Any later difference between them can then come only from what the keys applied.
        for (devsim::LegacyReaderSim* s : {&sim, &second}) {
            s->SetIdentity(static_cast<std::uint8_t>(mode), 2, 49, 0x3E6F);
            s->SetExtended(false);
            s->SetRecord(legacy_cmd::kReadCurrency, {5, 2});
        }
        // Both start as the same reader in service; what the keys do not carry stays alike.
        sim.SeedDemo();
        // `second` is seeded as well. Records and entries that no key carries still compare equal.
        second.SeedDemo();
        // These four models are the pages the test edits and snapshots. Their values are read from
        // the reader the manager talks to.
        models.Add(std::make_unique<CModeDialogModel>());
        models.Add(std::make_unique<CPriceDialogModel>());
        models.Add(std::make_unique<CValidatorDialogModel>());
        models.Add(std::make_unique<CBlackListModel>());
        ReaderIdentity identity;
        ASSERT_TRUE(ReadReaderIdentity(manager, identity));
        ReloadResult reader;
        reader.identity = identity;
        reader.identityOk = true;
        // The sizes are decided for a legacy, non-extended reader in this mode. The context built
        // from them supplies `priceLines` and `keyBlackListSize`, which `Everything` and the
        // black-list comparison use as row counts.
        reader.sizes = DecideReaderSizes(kDeviceLegacy, false, mode, manager);
        context = MakeReaderContext(kDeviceLegacy, reader);
        // The models are handed the reader context before the pages are read from the device.
        models.SetReader(context);
        ASSERT_TRUE(models.ReadAllFromDevice(manager));
        // The black list is read on its own, and its result is not checked.
        // `SnapshotConfigKeyPages` later takes the list from this model.
        static_cast<CBlackListModel*>(models.BlackList())->ReadList(manager, {});
    }

    // Every option and row the dialog offers this reader, reset options left out.
    ConfigKeySelection Everything() const {
        // The reset options are left out, so applying the keys only copies settings. The
        // comparison below has no counters to judge.
        ConfigKeySelection s;
        for (int id : ck::kCheckBoxes) {
            const bool reset = id == ck::kResetPartial || id == ck::kResetCoin ||
                               id == ck::kResetNotes || id == ck::kResetPrice ||
                               id == ck::kResetHappyHours;
            // Only options the dialog enables for this reader are set, so the build asks for
            // nothing this mode cannot take.
            if (!reset && ConfigOptionEnabled(id, Reader())) {
                s.Set(id, true);
            }
        }
        // Rows are numbered from 1. A grid the reader lacks contributes no rows at all.
        const auto rows = [&](int gridId, int count, std::set<int>& into) {
            if (ConfigOptionEnabled(gridId, Reader())) {
                for (int r = 1; r <= count; ++r) {
                    into.insert(r);
                }
            }
        };
        // Grid sizes: 15 coins and 7 notes are fixed. Black-list, cash and key rows follow the
        // context, so they change with the mode.
        rows(ck::kCoinGrid, 15, s.coinRows);
        rows(ck::kNotesGrid, 7, s.noteRows);
        rows(ck::kBlackListGrid, int(context.keyBlackListSize), s.blackListRows);
        rows(ck::kCashGrid, int(context.priceLines), s.cashRows);
        rows(ck::kKeysGrid, int(context.priceLines), s.keyRows);
        return s;
    }
    // Describes the reader to the builder from the fixture's context. `extendedReader` is left at
    // its default.
    ConfigKeyReader Reader() const {
        ConfigKeyReader r;
        r.deviceKind = kDeviceLegacy;
        r.mode = mode;
        r.priceLines = context.priceLines;
        r.blackListSize = context.keyBlackListSize;
        r.decimals = context.currencyDecimals;
        return r;
    }

    // Shares the fixture's `ports` with `sim` but sits on its own port. Only `sim` receives the
    // Write M / P / V traffic.
    devsim::LegacyReaderSim second{ports, "COM2"};
    CReaderModels models;
    ReaderContext context;
    std::uint16_t mode = 0;
};

TEST_P(ConfigKeyApply, SecondReaderHoldsWhatWriteMPVGaveTheFirst) {
    auto& m = static_cast<CModeDialogModel*>(models.Mode())->Values();
    m.operatorCode = 4321;
    m.locationCode = 77;
    m.machineCode = 12;
    m.machineSerial = 987654;
    m.maxRecharge = 5000;
    m.rechargeUnit = 50;
    m.multiTime = 20;
    // In parallel mode this field is not written, so setting it would make `sim` and the key data
    // disagree for a reason that has nothing to do with the keys.
    if (mode == kModeExecutive) {
        m.signalEmptyKey = 1; // a parallel reader's page neither shows nor writes it
    }
    m.multiResetTime = 9;
    m.multiLineTimes[3] = 33;
    auto& p = static_cast<CPriceDialogModel*>(models.Price())->Values();
    p.cash[0] = 155;
    p.key[1] = 145;
    p.happyHour[0].enabled = 1;
    p.happyHour[0].startHour = 8;
    p.happyHour[0].endHour = 9;
    p.lineFlags[0] = 1;
    p.bonus[0].enabling = 1;
    p.bonus[0].value = 20;
    p.bonus[0].maximum = 300;
    auto& v = static_cast<CValidatorDialogModel*>(models.Validators())->Values();
    v.coins[2] = 25;
    v.notes[1] = 1000;
    v.coinOutput = 1;
    v.keyRequired = 1;

    // The edited pages go to `sim` only. `second` still holds its seeded values until the keys are
    // applied.
    WriteAll(manager, models, {PageSlot::Mode, PageSlot::Price, PageSlot::Validators});

    // The snapshot is taken after the write, so the keys carry exactly the values `sim` was given.
    const ConfigKeyPages pages = SnapshotConfigKeyPages(models);
    const CConfigKeyData data = BuildConfigurationData(Reader(), Everything(), pages.Sources());
    // If the data needs more keys than allowed, there is nothing meaningful to apply, so the test
    // stops here.
    ASSERT_TRUE(data.Fits());
    ASSERT_GE(data.Keys(), 1);
    for (int k = 0; k < data.Keys(); ++k) {
        CTransponderBanks key;
        // Each key starts from the demo configuration key's bank 2, so the header keeps that key's
        // own bytes.
        key.bank2 = (*devsim::DemoKey("config"))[2];
        // The header values set type 0xFF, operator 1, location 2 and machine 3. `false` selects
        // the legacy layout, where slots 1 to 5 occupy banks 3 to 7.
        PrepareConfigurationKey(key, data, k, {0xFF, 1, 2, 3}, false);
        devsim::TransponderKey wire{};
        // The wire key is indexed by bank number. Banks 2 to 7 carry the header and the five
        // slots.
        for (int bank = 2; bank <= 7; ++bank) {
            wire[std::size_t(bank)] = KeyBankArea(key, bank);
        }
        second.InsertKey(wire);
        // Every key must be accepted on its own. The message numbers keys from 1.
        EXPECT_GT(second.ApplyConfigurationKey(), 0) << "key " << k + 1;
    }

    // Settings records.
    for (std::uint8_t record :
         {legacy_cmd::kReadOperator, legacy_cmd::kReadLocation, legacy_cmd::kReadMachine,
          legacy_cmd::kReadMachineSerial, legacy_cmd::kReadCurrency, legacy_cmd::kReadBaseValue,
          legacy_cmd::kReadMaxRecharge, legacy_cmd::kReadRechargeUnit, legacy_cmd::kReadEnabledKeys,
          legacy_cmd::kReadMultiVendTime, legacy_cmd::kReadW25, legacy_cmd::kReadW31,
          legacy_cmd::kReadBonus, legacy_cmd::kReadW69}) {
        // Records are compared byte for byte between `second` and `sim`. The record number in the
        // message shows which setting differs.
        EXPECT_EQ(second.Record(record), sim.Record(record)) << "record " << int(record);
    }
    // Compares the first `count` entries of one table, from index 0.
    const auto entries = [&](std::uint8_t table, int count) {
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(second.Entry(table, i), sim.Entry(table, i))
                << "table " << int(table) << " entry " << i;
        }
    };
    // 20 price entries are compared in every mode, whatever `priceLines` is.
    entries(legacy_cmd::kReadPrice, 20);
    entries(legacy_cmd::kReadCoinValue, 15);
    entries(legacy_cmd::kReadBlackList, int(context.keyBlackListSize));
    // Note values and happy hours are compared only in Executive mode, and line times only in
    // parallel multi-price mode. These follow the mode-dependent options `Everything` selects.
    if (mode == kModeExecutive) {
        entries(legacy_cmd::kReadNoteValue, 7);
        entries(legacy_cmd::kReadHappyHour, 2);
    } else {
        entries(legacy_cmd::kReadLineTime, 8);
    }
}

// Two instances: Executive mode and parallel multi-price mode.
INSTANTIATE_TEST_SUITE_P(Modes, ConfigKeyApply,
                         ::testing::Values(std::uint16_t{kModeExecutive},
                                           std::uint16_t{kLegacyModeParallelMulti}));

} // namespace
