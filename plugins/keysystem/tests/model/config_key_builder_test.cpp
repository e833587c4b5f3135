// The configuration-key builder: the records of each option byte for byte, the packing of
// records into slots and keys on both reader kinds, the dialog's availability and coupling
// rules, the key header and banks the writer puts on a key, and a check of a key in the field.
#include "keysystem_keys/transponder_key.h"
#include "model/ConfigKeyBuilder.h"
#include "model/ReaderInfo.h"
#include "protocol/KeyImage.h"

#include <pluginsupport/TransponderBanks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace tolvane;
using namespace tolvane::config_key;
using Bytes = std::vector<std::uint8_t>;

// An extended reader gets 120 price lines, any other reader 10. Every reader gets a 100-row black
// list and 2 decimals.
ConfigKeyReader Reader(std::uint8_t kind, std::uint16_t mode = 0, bool extended = false) {
    ConfigKeyReader r;
    r.deviceKind = kind;
    r.mode = mode;
    r.extendedReader = extended;
    r.priceLines = extended ? 120 : 10;
    r.blackListSize = 100;
    r.decimals = 2;
    return r;
}

// Page values with something distinct in every field the records carry.
struct Pages {
    // Most fields get a distinct value so a misplaced byte shows up in the expected records. For
    // example, operator 0x1234 becomes 0x0C, 0x12, 0x34.
    Pages() {
        mode.operatorCode = 0x1234;
        mode.locationCode = 0x0506;
        mode.machineCode = 0x07;
        mode.machineSerial = 0x0A0B0C0D;
        mode.mdbTimeout = 9;
        mode.mdbAddress = 1;
        mode.mdbSellingMode = 1;
        mode.currencyIndex = 0x0105;
        mode.currencyDecimals = 2; // the reader's
        mode.baseValue = 500;
        mode.multiTime = 30;
        mode.priceManagement = 2;
        mode.priceError = 1;
        mode.vendingFailure = 0;
        mode.signalEmptyKey = 1;
        mode.maxRecharge = 0x4E20;
        mode.rechargeUnit = 0x01F4;
        mode.enabledKeys = 0x00F0;
        mode.monoMode = 1;
        mode.monoEnabling = 1;
        mode.monoEnableButton = 1;
        mode.monoCountDownType = 1;
        mode.monoOptions[1] = 1;
        mode.monoMaxCashWithoutKey = 200;
        mode.monoImpulseDuration = 3;
        mode.monoResetDelay = 4;
        mode.monoTimer = 5;
        mode.multiMode = 1;
        mode.multiOutputTimer = 1;
        mode.multiResetTime = 77;
        for (int i = 0; i < 8; ++i) {
            mode.multiLineTimes[i] = std::uint16_t(10 + i);
        }
        validators.coinOutput = 2;
        validators.coinEnable = 1;
        validators.noteOutput = 1;
        validators.noteEnable = 0;
        validators.keyRequired = 1;
        validators.coins[0] = 5;
        validators.coins[14] = 200;
        validators.notes[6] = 5000;
        // These are the happy-hour fields read by the "happy hour" rows: enabled, the fixed
        // discount, and 07:30 to 09:15.
        price.happyHour[0] = {1, 0, kDiscountFixed, 0, 0, 7, 30, 9, 15, "07:30", "09:15"};
        price.lineFlags[0] = 1;                // line 1, period 1
        price.lineFlags[2 * 9] = 1;            // line 10, period 1
        price.lineFlags[2 * 10] = 1;           // line 11, period 1
        price.lineFlags[2 * 119] = 1;          // line 120, period 1
        price.bonus[0] = {1, 2, 1, 150, 1000}; // cumulate, enabling, frequency, value, maximum
        price.discount[kDiscountKey].enabled = 1;
        price.cash[0] = 120;
        price.cash[10] = 130;
        price.key[0] = 110;
        price.key[119] = 99;
        device.allPolicy = 1;
        device.allValue = 25;
        device.discountKeyPolicy = 1;
        device.discountKeyValue = 40;
        device.happyHourValue = {0x1F5, 0};
        // Two entries only. Black-list row 2 takes index 1 and 0x80000001, giving 0x3D, 1, 0x80,
        // 0, 0, 1. Row 3 is past the list and gives 0x3D, 2, then four zeros.
        blackList = {1000, 0x80000001u};
    }
    // The sources point into this object, so the Pages must outlive every build made from them.
    // `lines` and `priceManagement` describe the price page separately from the mode page.
    ConfigKeySources Sources(int lines = 10, std::uint32_t priceManagement = 0) const {
        ConfigKeySources s;
        s.mode = &mode;
        s.vendingChoice = 1;
        s.price = &price;
        s.priceDevice = device;
        s.pricePriceManagement = priceManagement;
        s.pricePageLines = lines;
        s.validators = &validators;
        s.blackList = &blackList;
        return s;
    }
    CModeValues mode;
    CPriceValues price;
    PriceDeviceValues device;
    CValidatorValues validators;
    std::vector<std::uint32_t> blackList;
};

// The record bytes of a one-key build: the chunk up to the first 0xFF of each slot.
Bytes Records(const CConfigKeyData& data, bool modBus) {
    Bytes out;
    for (int k = 0; k < data.Keys(); ++k) {
        const auto chunk = data.Chunk(k);
        // ModBus keys use only slots 3 to 5, so the loop starts there. Legacy keys use slots 1 to
        // 5.
        for (int slot = modBus ? 3 : 1; slot <= 5; ++slot) {
            for (int i = 0; i < 16; ++i) {
                // The chunk holds 16 bytes per slot from slot 1 on. ModBus data therefore begins
                // at offset 32.
                const std::uint8_t b = chunk[std::size_t((slot - 1) * 16 + i)];
                if (b == 0xFF && (i == 15 || chunk[std::size_t((slot - 1) * 16 + i + 1)] == 0xFF)) {
                    break;
                }
                out.push_back(b);
            }
        }
    }
    return out;
}

// Builds the key data and returns only the concatenated record bytes, dropping the padding.
Bytes Build(const ConfigKeyReader& reader, ConfigKeySelection selection, const Pages& pages,
            int lines = 10, std::uint32_t priceManagement = 0) {
    return Records(BuildConfigurationData(reader, selection, pages.Sources(lines, priceManagement)),
                   reader.IsModBus());
}

// A selection with one check box set and no grid rows.
ConfigKeySelection Only(int option) {
    ConfigKeySelection s;
    s.Set(option, true);
    return s;
}

// One case of the record table. `lines` goes to the price page and defaults to the 10 lines of a
// non-extended reader.
struct RecordRow {
    const char* name;
    ConfigKeySelection selection;
    ConfigKeyReader reader;
    Bytes expected;
    int lines = 10;
};

TEST(ConfigKeyRecords, EachOptionGivesItsRecordsBigEndian) {
    const Pages pages;
    const ConfigKeyReader legacy = Reader(kDeviceLegacy);
    const ConfigKeyReader multi = Reader(kDeviceLegacy, kLegacyModeParallelMulti);
    const ConfigKeyReader extended = Reader(kDeviceLegacy, 0, true);
    ConfigKeySelection coins;
    coins.coinRows = {1, 15};
    ConfigKeySelection black;
    black.blackListRows = {2, 3};
    ConfigKeySelection prices;
    prices.cashRows = {1, 11};
    prices.keyRows = {1, 120};
    const RecordRow rows[] = {
        {"machine serial", Only(kMachineSerial), legacy, {0x3B, 0x0A, 0x0B, 0x0C, 0x0D}},
        {"mdb", Only(kMdbTimeout), legacy, {0x4A, 9, 0x12}},
        {"currency", Only(kCurrencyBase), legacy, {0x16, 0x05, 2, 0x18, 0x01, 0xF4}},
        // multiTime; flags: Multiple, time, management 2, error, empty key; all-keys fixed 25
        // at line 0; the second value at line 10.
        {"vending",
         Only(kVendingMode),
         legacy,
         {0x1E, 0, 30, 0x1A, 0x00, 0x5B, 0x1C, 0, 0, 25, 0x1C, 10, 0, 0}},
        // Mode 5: management bits 3, multiMode at bit 7, multiOutputTimer at bit 12.
        {"vending multi-price",
         Only(kVendingFailure),
         multi,
         {0x1E, 0, 30, 0x1A, 0x10, 0xDF, 0x1C, 0, 0, 25, 0x1C, 10, 0, 0}},
        {"max recharge", Only(kMaxRecharge), legacy, {0x14, 0x4E, 0x20}},
        {"recharge unit", Only(kRechargeUnit), legacy, {0x26, 0x01, 0xF4}},
        {"enabled keys", Only(kEnabledKeys), legacy, {0x48, 0x00, 0xF0}},
        // coin output 2, enable 1, monoMode 1 (bits 3-4), enabling (bit 5), button (6),
        // count-down (8), second option (10); bit 11 stays 0.
        {"parallel mono",
         Only(kParallelMono),
         legacy,
         {0x20, 0x05, 0x6E, 0x1C, 1, 0, 200, 0x22, 0, 0, 3, 0x22, 1, 0, 4, 0x22, 2, 0, 5}},
        {"parallel multi",
         Only(kParallelMulti),
         multi,
         {0x18, 0,    77, 0x52, 0,  0,    10, 0x52, 1,  0,    11, 0x52, 2,  0,    12, 0x52, 3, 0,
          13,   0x52, 4,  0,    14, 0x52, 5,  0,    15, 0x52, 6,  0,    16, 0x52, 7,  0,    17}},
        {"resets", Only(kResetHappyHours), legacy, {0x42}},
        // coin output 2, enable 1 (bit 2), notes parallel (bits 3-4), key required (bit 6).
        {"validator", Only(kNotesValidatorCfg), legacy, {0x20, 0x00, 0x4E}},
        // enabled, fixed (bit 2), lines 1 and 10 (bits 3 and 12); value 0xF5, 7:30 to 9:15.
        {"happy hour", Only(kHappyHour1), legacy, {0x3F, 0, 0x10, 0x0D, 0x0F, 0x4B, 0xC7, 0xF5}},
        {"happy hour extended",
         Only(kHappyHour1),
         extended,
         {0x3F, 0, 0x10, 0x0D, 0x0F, 0x4B, 0xC7, 0xF5, 0x5E, 0, 1, 0,    0, 0,
          0,    0, 0,    0,    0x5E, 1,    0,    0,    0,    0, 0, 0x20, 0, 0},
         120},
        {"bonus", Only(kBonusPolicy), legacy, {0x44, 0x00, 0x16, 0x00, 0x96, 0x03, 0xE8}},
        {"bonus extended",
         Only(kBonusPolicy),
         extended,
         {0x44, 0x00, 0x16, 0x00, 0x96, 0x03, 0xE8, 0x5C, 0, 0, 0, 0, 0, 0}},
        // value 40, policy (bit 14), enabled (bit 15).
        {"discount key", Only(kDiscountKeyPolicy), legacy, {0x46, 0xC0, 40}},
        {"coins", coins, legacy, {0x24, 0, 0, 5, 0x24, 14, 0, 200}},
        {"black list", black, legacy, {0x3D, 1, 0x80, 0, 0, 1, 0x3D, 2, 0, 0, 0, 0}},
        {"prices",
         prices,
         extended,
         {0x1C, 0, 0, 120, 0x59, 10, 0, 130, 0x1C, 10, 0, 110, 0x59, 239, 0, 99},
         120},
        {"codes",
         [] {
             ConfigKeySelection s;
             s.Set(kMachineCode, true);
             s.Set(kOperatorCode, true);
             s.Set(kLocationCode, true);
             return s;
         }(),
         legacy,
         {0x0C, 0x12, 0x34, 0x0E, 0x05, 0x06, 0x10, 0x00, 0x07}},
    };
    for (const RecordRow& row : rows) {
        // The row name in the message shows which option's bytes differ.
        EXPECT_EQ(Build(row.reader, row.selection, pages, row.lines), row.expected) << row.name;
    }
    // A legacy reader whose price page keeps a price per line: no all-keys values.
    EXPECT_EQ(Build(legacy, Only(kPriceMng), pages, 10, 1), (Bytes{0x1E, 0, 30, 0x1A, 0x00, 0x5B}));
}

TEST(ConfigKeyRecords, RecordsComeInTheirOrderWhateverTheClickOrder) {
    const Pages pages;
    ConfigKeySelection s;
    // The options are set out of their record order, with the partial reset clicked before the
    // serial.
    for (int id : {kMachineCode, kResetPartial, kMachineSerial, kEnabledKeys}) {
        s.Set(id, true);
    }
    const Bytes records = Build(Reader(kDeviceLegacy), s, pages);
    std::vector<std::uint8_t> commands;
    // The offsets follow the record lengths. The serial record is 5 bytes, at 0. Enabled keys is 3
    // bytes, at 5. The one-byte partial reset sits at 8, and the machine code at 9. So the output
    // order is serial, enabled keys, reset, machine code.
    for (std::size_t i : {std::size_t(0), std::size_t(5), std::size_t(8), std::size_t(9)}) {
        commands.push_back(records.at(i));
    }
    EXPECT_EQ(commands, (Bytes{0x3B, 0x48, 0x2D, 0x10}));
}

// ---- packing ----

TEST(ConfigKeyPacking, OperatorCodeAloneOnEitherReader) {
    const Pages pages;
    for (const bool modBus : {false, true}) {
        const ConfigKeyReader reader = Reader(modBus ? kDeviceModBus : kDeviceLegacy);
        const CConfigKeyData data =
            BuildConfigurationData(reader, Only(kOperatorCode), pages.Sources());
        // The 3-byte operator record gives one key and one slot on either reader kind.
        EXPECT_EQ(data.Keys(), 1);
        EXPECT_EQ(data.TotalBytes(), 3);
        EXPECT_EQ(data.SlotChanges(), 1);
        CTransponderBanks key;
        PrepareConfigurationKey(key, data, 0, {0xFF, 1, 2, 3}, modBus);
        TransponderBank expected;
        expected.fill(0xFF);
        expected[0] = 0x0C;
        expected[1] = 0x12;
        expected[2] = 0x34;
        // Slot n lands in bank n + 2, so the ModBus record sits in bank 5 and the legacy one in
        // bank 3. On ModBus, bank 4 stays zero, and bank 3 is zero except for 0xFF at bytes 8 to
        // 11. On legacy, every unused slot bank is filled with 0xFF.
        if (modBus) {
            TransponderBank bank3{};
            std::fill(bank3.begin() + 8, bank3.begin() + 12, 0xFF);
            EXPECT_EQ(key.bank3, bank3);
            EXPECT_EQ(key.bank4, TransponderBank{});
            EXPECT_EQ(key.bank5, expected);
        } else {
            EXPECT_EQ(key.bank3, expected);
            TransponderBank rest;
            rest.fill(0xFF);
            EXPECT_EQ(key.bank4, rest);
            EXPECT_EQ(key.bank7, rest);
        }
    }
}

// Slot 1 holds 12 bytes after the currency, base, max recharge and recharge unit records. The
// 6-byte black-list record does not fit in the 4 bytes left, so it starts slot 2 at offset 16 and
// byte 12 is padding. That gives 18 bytes in total and 2 slots.
TEST(ConfigKeyPacking, SixByteRecordsNeverCrossASlot) {
    const Pages pages;
    ConfigKeySelection s;
    s.Set(kCurrencyBase, true); // 3 + 3
    s.Set(kMaxRecharge, true);  // 3
    s.Set(kRechargeUnit, true); // 3: 12 bytes in slot 1
    s.blackListRows = {1};
    const CConfigKeyData data = BuildConfigurationData(Reader(kDeviceLegacy), s, pages.Sources());
    const auto chunk = data.Chunk(0);
    EXPECT_EQ(chunk[12], 0xFF);
    EXPECT_EQ(chunk[16], 0x3D);
    EXPECT_EQ(data.SlotChanges(), 2);
    EXPECT_EQ(data.TotalBytes(), 18);
}

TEST(ConfigKeyPacking, AfterSlotFiveTheNextKeyStarts) {
    const Pages pages;
    // Two black-list records fill a slot on either reader: 10 fill a legacy key (slots 1-5), 6 a
    // ModBus key (slots 3-5).
    for (const auto& [modBus, perKey] : {std::pair{false, 10}, {true, 6}}) {
        ConfigKeySelection s;
        // perKey + 1 rows are exactly one record too many for one key, so the last record opens
        // the second key.
        for (int row = 1; row <= perKey + 1; ++row) {
            s.blackListRows.insert(row);
        }
        const CConfigKeyData data = BuildConfigurationData(
            Reader(modBus ? kDeviceModBus : kDeviceLegacy), s, pages.Sources());
        EXPECT_EQ(data.Keys(), 2);
        const auto second = data.Chunk(1);
        // The second key's first record sits at slot 1 (offset 0) on legacy and slot 3 (offset 32)
        // on ModBus. Its index byte is the row minus one.
        const int at = modBus ? 32 : 0;
        EXPECT_EQ(second[std::size_t(at)], 0x3D);
        EXPECT_EQ(second[std::size_t(at + 1)], perKey); // index of row perKey + 1
        if (modBus) {
            EXPECT_EQ(second[0], 0xFF);
            EXPECT_EQ(data.Chunk(0)[47], 0xFF); // a ModBus slot's last byte stays free
        }
    }
}

TEST(ConfigKeyPacking, EverythingOnABigModBusReaderNeedsMoreKeysThanOneRun) {
    const Pages pages;
    ConfigKeyReader reader = Reader(kDeviceModBus);
    // 50 price lines give 50 cash and 50 key records. With 100 black-list rows, 15 coins and every
    // enabled option, this is more than kMaxKeys keys.
    reader.priceLines = 50;
    ConfigKeySelection s;
    for (int id : kCheckBoxes) {
        if (ConfigOptionEnabled(id, reader)) {
            s.Set(id, true);
        }
    }
    for (int r = 1; r <= 100; ++r) {
        s.blackListRows.insert(r);
    }
    for (int r = 1; r <= 50; ++r) {
        s.cashRows.insert(r);
        s.keyRows.insert(r);
    }
    for (int r = 1; r <= 15; ++r) {
        s.coinRows.insert(r);
    }
    const CConfigKeyData data = BuildConfigurationData(reader, s, pages.Sources(50));
    EXPECT_GT(data.Keys(), CConfigKeyData::kMaxKeys);
    // `Fits` is false exactly when the key count goes past kMaxKeys here, so callers must check it
    // before writing.
    EXPECT_FALSE(data.Fits());
}

// ---- the dialog's rules ----

TEST(ConfigKeyDialogRules, OptionsFollowReaderKindAndMode) {
    // Each row's `enabled` column i matches `readers[i]` below.
    struct Row {
        int id;
        // ModBus modes 0, 1, 3; legacy modes 0, 3, 4, 5.
        bool enabled[7];
    };
    const Row rows[] = {
        {kOperatorCode, {true, true, true, true, true, true, true}},
        {kMachineSerial, {true, false, false, true, true, true, true}},
        {kCurrencyBase, {true, true, false, true, true, true, true}},
        {kMdbAddress, {false, false, false, false, false, true, false}},
        {kVendingMode, {true, false, false, true, true, false, true}},
        {kVendingFailure, {true, false, false, true, false, false, true}},
        {kPriceMng, {true, false, false, true, false, false, false}},
        {kParallelMono, {false, false, false, false, true, false, false}},
        {kParallelMulti, {false, false, false, false, false, false, true}},
        {kBlackListGrid, {true, false, false, true, true, true, true}},
        {kHappyHour1, {true, false, false, true, true, false, true}},
        {kNotesGrid, {true, false, false, true, false, false, true}},
        {kCoinGrid, {true, false, false, true, true, false, true}},
        {kCoinValidatorCfg, {true, false, false, true, false, false, true}},
    };
    const ConfigKeyReader readers[] = {Reader(kDeviceModBus, 0), Reader(kDeviceModBus, 1),
                                       Reader(kDeviceModBus, 3), Reader(kDeviceLegacy, 0),
                                       Reader(kDeviceLegacy, 3), Reader(kDeviceLegacy, 4),
                                       Reader(kDeviceLegacy, 5)};
    for (const Row& row : rows) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(ConfigOptionEnabled(row.id, readers[i]), row.enabled[i])
                << "option " << row.id << " reader " << i;
        }
    }
}

TEST(ConfigKeyDialogRules, CoupledBoxesFollowTheOneClicked) {
    const ConfigKeyReader multi = Reader(kDeviceLegacy, kLegacyModeParallelMulti);
    ConfigKeySelection s;
    // Setting MDB address also sets MDB timeout, and clearing the timeout clears the address.
    ApplyConfigCoupling(s, kMdbAddress, true, multi);
    EXPECT_TRUE(s.Has(kMdbTimeout));
    ApplyConfigCoupling(s, kMdbTimeout, false, multi);
    EXPECT_FALSE(s.Has(kMdbAddress));
    // Price management pulls in vending mode and vending failure, and the coin validator setting
    // pulls in the notes one.
    ApplyConfigCoupling(s, kPriceMng, true, multi);
    EXPECT_TRUE(s.Has(kVendingMode) && s.Has(kVendingFailure));
    ApplyConfigCoupling(s, kCoinValidatorCfg, true, multi);
    EXPECT_TRUE(s.Has(kNotesValidatorCfg));
    ApplyConfigCoupling(s, kParallelMulti, true, multi);
    // Clearing currency drops parallel multi only on a mode-5 reader. On a mode-0 reader the same
    // click leaves it set.
    ApplyConfigCoupling(s, kCurrencyBase, false, multi);
    EXPECT_FALSE(s.Has(kParallelMulti));
    ApplyConfigCoupling(s, kParallelMulti, true, Reader(kDeviceLegacy));
    ApplyConfigCoupling(s, kCurrencyBase, false, Reader(kDeviceLegacy));
    EXPECT_TRUE(s.Has(kParallelMulti)); // only in mode 5
}

// ---- the writer's key ----

TEST(ConfigKeyWriter, HeaderKeepsTheKeysOwnBytesOnBothReaderKinds) {
    const Pages pages;
    const CConfigKeyData data =
        BuildConfigurationData(Reader(kDeviceLegacy), Only(kOperatorCode), pages.Sources());
    // The key carries its own serial, type 0 and currency 4. The writer must keep the serial and
    // clear the currency.
    devsim::KeyFields fields;
    fields.serial = 0x01020304;
    fields.type = 0x00;
    fields.currency = 4;
    const devsim::TransponderKey wire = devsim::MakeKey(fields);
    for (const bool modBus : {false, true}) {
        CTransponderBanks key;
        // A legacy reader's configuration read stores wire order, a ModBus reader's device
        // order.
        std::copy(wire[2].begin(), wire[2].end(), key.bank2.begin());
        if (modBus) {
            key.bank2 = SwapBankPairs(key.bank2);
        }
        // The header arguments are type 0xF8, operator 0x0102, location 0x0304 and machine 5.
        PrepareConfigurationKey(key, data, 0, {0xF8, 0x0102, 0x0304, 5}, modBus);
        devsim::TransponderKey written{};
        std::copy(key.bank2.begin(), key.bank2.end(), written[2].begin());
        // For ModBus the bank is swapped back to wire order, so `ReadKeyFields` sees the same
        // layout in both cases.
        if (modBus) {
            const TransponderBank back = SwapBankPairs(key.bank2);
            std::copy(back.begin(), back.end(), written[2].begin());
        }
        const devsim::KeyFields f = devsim::ReadKeyFields(written);
        EXPECT_EQ(f.serial, 0x01020304u);
        EXPECT_EQ(f.type, 0xF8);
        EXPECT_EQ(f.operatorCode, 0x0102);
        EXPECT_EQ(f.locationCode, 0x0304);
        EXPECT_EQ(f.machineCode, 5);
        EXPECT_EQ(f.currency, 0); // bytes 13 to 15 cleared
    }
}

TEST(ConfigKeyWriter, AUserKeyWithMoneyIsNoticed) {
    devsim::KeyFields user;
    user.credit = 0;
    user.bonus = 3;
    devsim::KeyFields config;
    config.type = 0xFF;
    devsim::KeyFields recharge;
    recharge.type = 0xFE;
    recharge.credit = 70000;
    // A user key with only bonus, and a recharge key with credit 70000, must both count as holding
    // money. A blank key and a configuration key (type 0xFF) must not.
    const std::pair<devsim::KeyFields, bool> cases[] = {
        {user, true}, {devsim::KeyFields{}, false}, {config, false}, {recharge, true}};
    for (const auto& [fields, money] : cases) {
        const devsim::TransponderKey wire = devsim::MakeKey(fields);
        CTransponderBanks key;
        // Only banks 2 to 4 are copied; the inspection reads type and money from these.
        for (int bank = 2; bank <= 4; ++bank) {
            std::copy(wire[bank].begin(), wire[bank].end(), KeyBankArea(key, bank).begin());
        }
        // `false` inspects the key in the legacy layout. The type read back must match what
        // `MakeKey` wrote.
        EXPECT_EQ(InspectFieldKey(key, false).holdsMoney, money) << int(fields.type);
        EXPECT_EQ(InspectFieldKey(key, false).type, fields.type);
    }
}

} // namespace
