// The transponder-key page's model: the key-type table of each reader kind, the copy rule, the
// codes that unlock a key, the key image built from typed values (exact amounts, the 16-bit
// and recharge limits, the bonus stamp and its week number), and keys read from and written to
// both reader simulators through the real serial layer.
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "model/KeyPageModel.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using tolvane::CKeyPageModel;
using tolvane::KeyCode;
using tolvane::KeyDate;
using tolvane::KeyEdits;
using tolvane::KeyReaderKind;
using tolvane::Privilege;
namespace key_type = tolvane::key_type;

// Builds the reader context handed to SetReader; by default a plain (not extended) reader in
// operating mode 0 whose amounts carry two decimals, so the text "1.50" means 150 key units.
ReaderContext Context(std::uint8_t kind, bool extended = false, std::uint16_t mode = 0,
                      std::uint8_t decimals = 2) {
    ReaderContext c;
    c.deviceKind = kind;
    c.extendedReader = extended;
    c.operatingMode = mode;
    c.currencyDecimals = decimals;
    return c;
}

// Stores the low 16 bits of v with the low byte first: 5000 (0x1388) becomes 0x88 at `at` and 0x13
// at `at + 1`, the bytes ShownKey writes by hand for its serial.
void Put16(TransponderBank& b, int at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
std::uint32_t Get16(const TransponderBank& b, int at) {
    return b[at] | std::uint32_t(b[at + 1]) << 8;
}
// Joins two 16-bit halves, low half first, so a 32-bit value spans four bytes, least significant
// first.
std::uint32_t Get32(const TransponderBank& b, int at) {
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

// A model showing a key of `type` with codes 11 / 22 / 33 and serial 5000.
struct ShownKey {
    // Fills bank 2 the way the model reads it: serial in bytes 0-1, type in byte 7, operator code
    // in bytes 8-9, location code in 10-11, machine code in 12 and currency number in 13. ShowKey
    // then turns that image into the shown state the tests check.
    explicit ShownKey(std::uint8_t type, ReaderContext context = Context(tolvane::kDeviceModBus)) {
        model.SetReader(context);
        model.SetCurrencyNames({"EUR", "USD"});
        // A reference into the model's own image: writes here change the key the model will show.
        // The bank is zeroed first so no bytes remain from earlier use.
        TransponderBank& b2 = model.KeyImage().bank2;
        b2 = {};
        b2[0] = 0x88;
        b2[1] = 0x13; // 5000
        b2[7] = type;
        Put16(b2, 8, 11);
        Put16(b2, 10, 22);
        b2[12] = 33;
        b2[13] = 1;
        model.ShowKey();
    }
    // Operator and location codes alone return false; only the third right code unlocks. An ASSERT
    // here ends only this helper, not the test that calls it.
    void Unlock() {
        model.EnterCode(KeyCode::Operator, "11");
        model.EnterCode(KeyCode::Location, "22");
        ASSERT_TRUE(model.EnterCode(KeyCode::Machine, "33"));
    }
    // The codes match the shown key so a build is accepted; tests change only the privilege and
    // amount texts, and the bonus defaults to nothing.
    KeyEdits Edits(Privilege p, std::string credit, std::string bonus = "0") const {
        KeyEdits e;
        e.operatorText = "11";
        e.locationText = "22";
        e.machineText = "33";
        e.currencyIndex = 1;
        e.privilege = p;
        e.creditText = std::move(credit);
        e.bonusText = std::move(bonus);
        return e;
    }
    CKeyPageModel model;
};

// Used as the build's date: a dated write stores day 15, month 3 and year 31 in bank 4 bytes 1-3.
const KeyDate kDay{2031, 3, 15};

// ---- the key-type table ----

struct TypeRow {
    std::uint8_t type;
    // Privilege and combo enabling on ModBus, extended legacy, other legacy readers.
    Privilege shown[3];
    // Whether the combo can be changed, one entry per reader kind, in the same order as the shown
    // array.
    bool combo[3];
    bool meaningless[3];
};

TEST(KeyTypeTable, EachReaderKindShowsAndEnablesAsItKnowsTheType) {
    using P = Privilege;
    // An empty {} brace leaves all three entries false. 0x42 matches no known type: it shows as
    // Unknown with the combo enabled.
    const TypeRow rows[] = {
        {0x00, {P::User, P::User, P::User}, {true, true, true}, {false, false, false}},
        {0xF1, {P::Audit, P::Audit, P::Audit}, {false, false, false}, {false, false, false}},
        {0xF2, {P::InfraRed, P::User, P::User}, {false, true, true}, {false, true, true}},
        {0xF3,
         {P::ConfigMdbNew, P::ConfigMdbNew, P::ConfigMdbNew},
         {false, false, false},
         {false, false, false}},
        {0xF4, {P::VipDiscount, P::User, P::User}, {true, true, true}, {false, true, true}},
        {0xF5, {P::Bonus, P::Bonus, P::User}, {true, true, true}, {false, false, true}},
        {0xF8,
         {P::ConfigMultiPrice, P::ConfigMultiPrice, P::ConfigMultiPrice},
         {false, false, false},
         {false, false, false}},
        {0xFA,
         {P::ConfigMonoPrice, P::ConfigMonoPrice, P::ConfigMonoPrice},
         {false, false, false},
         {false, false, false}},
        {0xFB, {P::Maintenance, P::Maintenance, P::Maintenance}, {true, true, true}, {}},
        {0xFC, {P::Free, P::Free, P::Free}, {true, true, true}, {}},
        {0xFD, {P::Discount, P::Discount, P::Discount}, {true, true, true}, {}},
        {0xFE, {P::Recharge, P::Recharge, P::Recharge}, {false, false, false}, {}},
        {0xFF,
         {P::ConfigExecutive, P::ConfigExecutive, P::ConfigExecutive},
         {false, false, false},
         {}},
        {0x42, {P::Unknown, P::Unknown, P::Unknown}, {true, true, true}, {}},
    };
    // The order of this array sets which column of each TypeRow a reader kind is checked against.
    const KeyReaderKind kinds[] = {KeyReaderKind::ModBus, KeyReaderKind::ExtendedLegacy,
                                   KeyReaderKind::OtherLegacy};
    for (const TypeRow& row : rows) {
        for (int k = 0; k < 3; ++k) {
            const tolvane::KeyTypeInfo info = tolvane::DescribeKeyType(row.type, kinds[k]);
            // Names the type and the column index, so a failure points to a single cell of the
            // table.
            SCOPED_TRACE(testing::Message() << "type " << int(row.type) << " kind " << k);
            EXPECT_EQ(info.privilege, row.shown[k]);
            EXPECT_EQ(info.comboEnabled, row.combo[k]);
            EXPECT_EQ(info.meaningless, row.meaningless[k]);
        }
    }
}

// Each reader kind lists only the privileges it knows: ModBus alone adds VipDiscount and InfraRed,
// and OtherLegacy also drops Bonus.
TEST(KeyTypeTable, PrivilegeListHoldsWhatTheReaderKnowsInOrder) {
    using P = Privilege;
    EXPECT_EQ(tolvane::PrivilegeList(KeyReaderKind::ModBus),
              (std::vector<P>{P::Recharge, P::Discount, P::VipDiscount, P::Free, P::Maintenance,
                              P::Bonus, P::ConfigMdbNew, P::ConfigExecutive, P::ConfigMonoPrice,
                              P::ConfigMultiPrice, P::InfraRed, P::User, P::Audit, P::Unknown}));
    EXPECT_EQ(tolvane::PrivilegeList(KeyReaderKind::ExtendedLegacy),
              (std::vector<P>{P::Recharge, P::Discount, P::Free, P::Maintenance, P::Bonus,
                              P::ConfigMdbNew, P::ConfigExecutive, P::ConfigMonoPrice,
                              P::ConfigMultiPrice, P::User, P::Audit, P::Unknown}));
    EXPECT_EQ(tolvane::PrivilegeList(KeyReaderKind::OtherLegacy),
              (std::vector<P>{P::Recharge, P::Discount, P::Free, P::Maintenance, P::ConfigMdbNew,
                              P::ConfigExecutive, P::ConfigMonoPrice, P::ConfigMultiPrice, P::User,
                              P::Audit, P::Unknown}));
}

TEST(KeyTypeTable, MdbNewPrivilegeFollowsTheLegacyModeAndUserKeepsAMeaninglessType) {
    // On a legacy reader, the operating mode picks the type that ConfigMdbNew writes. Mode 1 maps
    // to none of them, so the shown type 0x00 is kept.
    const std::pair<std::uint16_t, std::uint8_t> modes[] = {
        {0, 0xFF}, {4, 0xFF}, {3, 0xFA}, {5, 0xF8}, {1, 0x00} /* stays as it was */};
    for (const auto& [mode, type] : modes) {
        ShownKey key(0x00, Context(tolvane::kDeviceLegacy, false, mode));
        EXPECT_EQ(key.model.KeyTypeFor(Privilege::ConfigMdbNew), type) << "mode " << mode;
    }
    ShownKey modbus(0x00);
    EXPECT_EQ(modbus.model.KeyTypeFor(Privilege::ConfigMdbNew), 0xF3);

    // 0xF4 is unknown to a plain legacy reader, so the key is shown as User with a warning.
    // Choosing User then writes 0xF4 back and reports that the type was restored; on ModBus, User
    // writes 0x00 and reports nothing restored.
    ShownKey legacy(0xF4, Context(tolvane::kDeviceLegacy));
    EXPECT_TRUE(legacy.model.Shown().meaninglessWarning);
    bool restored = false;
    EXPECT_EQ(legacy.model.KeyTypeFor(Privilege::User, &restored), 0xF4);
    EXPECT_TRUE(restored);
    EXPECT_EQ(modbus.model.KeyTypeFor(Privilege::User, &restored), 0x00);
    EXPECT_FALSE(restored);
}

// ---- showing a key ----

TEST(KeyShow, CopyRuleTakesTheSecondCopyOrElseTheThirdAndEvensThemOut) {
    ShownKey key(0x00);
    // Credit copies sit at bank 3 bytes 0, 2 and 4 and hold 999, 0 and 150. The second copy is
    // zero, so the third copy (150) is used.
    TransponderBank& b3 = key.model.KeyImage().bank3;
    Put16(b3, 0, 999);
    Put16(b3, 2, 0);
    Put16(b3, 4, 150);
    // Bonus copies sit at bank 4 bytes 5, 7 and 9 and hold 1, 320 and 7. The second copy is
    // nonzero, so 320 is used.
    TransponderBank& b4 = key.model.KeyImage().bank4;
    Put16(b4, 5, 1);
    Put16(b4, 7, 320);
    Put16(b4, 9, 7);
    // Showing also writes into the image itself: all three copies are made equal, and the serial
    // is copied into bank 3 bytes 8-11.
    const tolvane::KeyShown shown = key.model.ShowKey();
    EXPECT_EQ(shown.credit, 150u); // 1.50 at 2 decimals
    EXPECT_EQ(shown.bonus, 320u);
    for (int at : {0, 2, 4}) {
        EXPECT_EQ(Get16(b3, at), 150u);
    }
    for (int at : {5, 7, 9}) {
        EXPECT_EQ(Get16(b4, at), 320u);
    }
    EXPECT_EQ(Get32(b3, 8), 5000u); // the serial's copy

    // Building again with the same amounts must keep the evened-out copies.
    key.Unlock();
    ASSERT_TRUE(key.model.BuildKeyImage(key.Edits(Privilege::User, "1.50", "3.20"), kDay).ok);
    for (int at : {0, 2, 4}) {
        EXPECT_EQ(Get16(b3, at), 150u);
    }
}

TEST(KeyShow, ConfigurationRechargeAndAuditKeysLimitWhatCanBeEdited) {
    // On a legacy reader in mode 3, a 0xFA key is a configuration key: credit, bonus and combo are
    // all locked.
    ShownKey config(0xFA, Context(tolvane::kDeviceLegacy, false, 3));
    EXPECT_EQ(config.model.ConfigKeyType(), 0xFA);
    EXPECT_FALSE(config.model.Shown().creditEnabled);
    EXPECT_FALSE(config.model.Shown().bonusEnabled);
    EXPECT_FALSE(config.model.Shown().comboEnabled);

    // A recharge key carries no bonus, so the bonus value, its date and its field are all absent;
    // only the credit can be edited.
    ShownKey recharge(0xFE);
    EXPECT_FALSE(recharge.model.Shown().bonus.has_value());
    EXPECT_TRUE(recharge.model.Shown().bonusDate.empty());
    EXPECT_FALSE(recharge.model.Shown().bonusEnabled);
    EXPECT_TRUE(recharge.model.Shown().creditEnabled);

    ShownKey audit(0xF1);
    EXPECT_TRUE(audit.model.Shown().pageDisabled);
}

// ---- unlocking ----

TEST(KeyCodes, AllThreeUnlockAndAWrongOneLocksAgain) {
    ShownKey key(0x00);
    EXPECT_FALSE(key.model.EnterCode(KeyCode::Operator, "11"));
    EXPECT_FALSE(key.model.EnterCode(KeyCode::Location, "22"));
    // A wrong machine code after the right operator and location codes: all must be typed again.
    EXPECT_FALSE(key.model.EnterCode(KeyCode::Machine, "34"));
    // The wrong machine code cleared all three codes. This right one counts again, so after the
    // operator code, the location code is the third right code and unlocks.
    EXPECT_FALSE(key.model.EnterCode(KeyCode::Machine, "33"));
    EXPECT_FALSE(key.model.Unlocked());
    EXPECT_FALSE(key.model.EnterCode(KeyCode::Operator, "11"));
    EXPECT_TRUE(key.model.EnterCode(KeyCode::Location, "22"));

    // A code once right and then typed wrong does not keep counting.
    ShownKey other(0x00);
    // The machine code is right but is then typed wrong, which clears it. Only operator and
    // location remain right, so the key stays locked.
    other.model.EnterCode(KeyCode::Machine, "33");
    other.model.EnterCode(KeyCode::Machine, "x");
    other.model.EnterCode(KeyCode::Operator, "11");
    EXPECT_FALSE(other.model.EnterCode(KeyCode::Location, "22"));
    EXPECT_FALSE(other.model.EnterCode(KeyCode::Operator, "11.0"));
}

TEST(KeyCodes, AnotherKeyInTheFieldIsShownLocked) {
    ShownKey key(0x00);
    key.Unlock();
    // The model is unlocked for one serial: showing the same serial again keeps it unlocked.
    key.model.ShowKey(); // the same key read again (after a write) stays unlocked
    EXPECT_TRUE(key.model.Unlocked());
    // Bumping the low serial byte from 0x88 to 0x89 makes the serial 5001, a different key, which
    // must be unlocked again.
    key.model.KeyImage().bank2[0] = 0x89; // serial 5001
    key.model.ShowKey();
    EXPECT_FALSE(key.model.Unlocked());
}

// ---- building the image ----

TEST(KeyBuild, AmountsAreExactAndRoundHalfAwayFromZero) {
    ShownKey key(0x00);
    key.Unlock();
    // "0.57" must become exactly 57, with no binary fraction error. "0.125" is 12.5 units, which
    // rounds half away from zero to 13.
    ASSERT_TRUE(key.model.BuildKeyImage(key.Edits(Privilege::Discount, "0.57", "0.125"), kDay).ok);
    const CTransponderBanks& image = key.model.KeyImage();
    EXPECT_EQ(Get16(image.bank3, 0), 57u);
    // The bonus reaches its second copy. Discount writes type 0xFD, currency index 1 goes to bank
    // 2 byte 13, and the operator code keeps 11.
    EXPECT_EQ(Get16(image.bank4, 5), 13u);
    EXPECT_EQ(image.bank2[7], 0xFD);
    EXPECT_EQ(image.bank2[13], 1);
    EXPECT_EQ(Get16(image.bank2, 8), 11u);
}

TEST(KeyBuild, CreditOrBonusBeyondSixteenBitsIsRefusedWithTheRange) {
    // 700.00 is 70000 units and 655.36 is 65536, both above the 16-bit 65535. -1 is below zero.
    // All three are refused with the 0.00 to 655.35 range.
    for (const auto& [credit, bonus] :
         {std::pair<const char*, const char*>{"700.00", "0"}, {"1", "655.36"}, {"-1", "0"}}) {
        ShownKey key(0x00);
        key.Unlock();
        // A copy of the image, taken to prove that a refused build leaves bank 3 untouched.
        const CTransponderBanks before = key.model.KeyImage();
        const tolvane::KeyBuildResult r =
            key.model.BuildKeyImage(key.Edits(Privilege::User, credit, bonus), kDay);
        EXPECT_FALSE(r.ok) << credit << " / " << bonus;
        ASSERT_TRUE(r.refusal.has_value());
        EXPECT_EQ(r.refusal->messageId, tolvane::kIdsKeyAmountRange);
        EXPECT_EQ(r.refusal->minimum, "0.00");
        EXPECT_EQ(r.refusal->maximum, "655.35");
        EXPECT_EQ(key.model.KeyImage().bank3, before.bank3); // nothing half-built
    }
    ShownKey key(0x00);
    key.Unlock();
    KeyEdits e = key.Edits(Privilege::User, "1");
    // Codes have their own range: a machine code of 256 is refused with a maximum of 255.
    e.machineText = "256";
    const auto r = key.model.BuildKeyImage(e, kDay);
    ASSERT_TRUE(r.refusal.has_value());
    EXPECT_EQ(r.refusal->messageId, tolvane::kIdsKeyCodeRange);
    EXPECT_EQ(r.refusal->maximum, "255");
}

TEST(KeyBuild, RechargeKeyKeepsThirtyTwoBitsAndTheLimitWhenItIsOn) {
    for (const bool limit : {true, false}) {
        ShownKey key(0xFE);
        // With the limit on, a typed 400.00 (40000 units) is written as 30000.
        key.model.SetLimitRechargeKey(limit);
        key.Unlock();
        ASSERT_TRUE(key.model.BuildKeyImage(key.Edits(Privilege::Recharge, "400.00"), kDay).ok);
        // A recharge credit is 32 bits wide, kept three times in bank3Alt at bytes 0, 4 and 8.
        const TransponderBank& alt = key.model.KeyImage().bank3Alt;
        for (int at : {0, 4, 8}) {
            EXPECT_EQ(Get32(alt, at), limit ? 30000u : 40000u);
        }
        // The recharge build clears the bonus copy and writes the day of kDay.
        EXPECT_EQ(Get16(key.model.KeyImage().bank4, 5), 0u);
        EXPECT_EQ(key.model.KeyImage().bank4[1], 15); // a recharge write is dated
    }
    // 70000.00 is 7000000 units, beyond 16 bits but within 32. It is kept whole when the limit is
    // off.
    ShownKey big(0xFE);
    big.model.SetLimitRechargeKey(false);
    big.Unlock();
    ASSERT_TRUE(big.model.BuildKeyImage(big.Edits(Privilege::Recharge, "70000.00"), kDay).ok);
    EXPECT_EQ(Get32(big.model.KeyImage().bank3Alt, 0), 7000000u);
}

TEST(KeyBuild, BonusDateStaysUnlessTheBonusChanged) {
    ShownKey key(0x00);
    TransponderBank& b4 = key.model.KeyImage().bank4;
    // Bank 4 bytes 1-4 hold the bonus date: day 2, month 1, year 30, week 0. The bonus copy holds
    // 250.
    b4[1] = 2;
    b4[2] = 1;
    b4[3] = 30;
    b4[4] = 0;
    Put16(b4, 7, 250);
    key.model.ShowKey();
    key.Unlock();
    // 2.50 typed as 2.5: the same in key units.
    ASSERT_TRUE(key.model.BuildKeyImage(key.Edits(Privilege::User, "0", "2.5"), kDay).ok);
    EXPECT_EQ(b4[1], 2);
    EXPECT_EQ(b4[3], 30);
    // 2.51 is 251 units, a real change, so the date becomes kDay and its Sunday-based week number.
    ASSERT_TRUE(key.model.BuildKeyImage(key.Edits(Privilege::User, "0", "2.51"), kDay).ok);
    EXPECT_EQ(b4[1], 15);
    EXPECT_EQ(b4[2], 3);
    EXPECT_EQ(b4[3], 31);
    EXPECT_EQ(b4[4], tolvane::SundayWeekNumber(kDay));
}

std::string DateWeek(const KeyDate& d) {
    char command[96];
    // Runs the system's date command in the C locale with %U, the week of the year counted from
    // Sunday, where days before the first Sunday are week 00. The %% in the format yields one %
    // for the shell.
    std::snprintf(command, sizeof command, "LC_ALL=C date -d %04d-%02d-%02d +%%U", d.year, d.month,
                  d.day);
    std::FILE* pipe = ::popen(command, "r");
    char out[16] = {};
    if (pipe != nullptr) {
        if (std::fgets(out, sizeof out, pipe) == nullptr) {
            out[0] = '\0';
        }
        ::pclose(pipe);
    }
    // Keeps the two digits and drops the newline. If the command could not run, the result is
    // empty and the comparison fails.
    return std::string(out).substr(0, 2);
}

TEST(KeyBuild, WeekNumberCountsFromSundayAsDateDoes) {
    // Dates at the start and end of years, where a Sunday-based count differs most from other week
    // rules.
    const KeyDate days[] = {{2031, 3, 15}, {2026, 1, 1},   {2026, 1, 4},   {2023, 1, 1},
                            {2022, 1, 1},  {2024, 12, 31}, {2028, 12, 31}, {2017, 1, 1}};
    for (const KeyDate& d : days) {
        // Two zero-padded digits plus the terminator, matching date's %U output.
        char expected[4];
        std::snprintf(expected, sizeof expected, "%02d", tolvane::SundayWeekNumber(d));
        EXPECT_EQ(DateWeek(d), expected) << d.year << "-" << d.month << "-" << d.day;
    }
}

TEST(KeyBuild, ModBusEraseClearsAllButTypeAndSerial) {
    ShownKey key(0xFD);
    CTransponderBanks& image = key.model.KeyImage();
    image.bank2[14] = 9;
    image.bank3[6] = 9;
    image.bank4[12] = 9;
    image.bank5.fill(7);
    key.Unlock();
    // The erase is prepared and marked as running before the build, so the build empties the key
    // instead of encoding the edits.
    key.model.PrepareErase();
    key.model.SetEraseInProgress(true);
    KeyEdits e = key.Edits(Privilege::Discount, "0");
    // All codes and the currency are zero, as an erase writes them.
    e.operatorText = e.locationText = e.machineText = "0";
    e.currencyIndex = 0;
    ASSERT_TRUE(key.model.BuildKeyImage(e, kDay).ok);
    EXPECT_EQ(image.bank2[7], 0xFD);
    // Only the type and the serial survive the erase. The stray bytes set above in banks 2-5 are
    // gone.
    EXPECT_EQ(CKeyPageModel::Serial(image), 5000u);
    EXPECT_EQ(image.bank2[14], 0);
    EXPECT_EQ(image.bank3, TransponderBank{});
    EXPECT_EQ(image.bank4, TransponderBank{});
    EXPECT_EQ(image.bank5, TransponderBank{});
    EXPECT_EQ(Get16(image.bank2, 8), 0u);
}

// ---- through the readers ----

template <class Write>
void ReadChangeWrite(CProtocolManager& manager, std::uint8_t kind, Write placeKey) {
    (void)placeKey;
    CKeyPageModel model;
    model.SetReader(Context(kind));
    model.SetCurrencyNames({"EUR", "USD"});
    // Reads the inserted key through the serial layer straight into the model's image; 1 is taken
    // as success.
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &model.KeyImage()), 1);
    const tolvane::KeyShown shown = model.ShowKey();
    EXPECT_EQ(shown.serial, 40001u);
    EXPECT_EQ(shown.credit, 1250u);
    EXPECT_EQ(shown.bonus, 200u);
    // The demo user key's bonus date is shown as day/month/year. ExpectWritten finds day 3 and
    // year 26 on the key.
    EXPECT_EQ(shown.bonusDate, "3/11/2026");
    EXPECT_EQ(shown.operatorCode, 1);
    EXPECT_EQ(shown.locationCode, 2);
    EXPECT_EQ(shown.machineCode, 3);
    model.EnterCode(KeyCode::Operator, "1");
    model.EnterCode(KeyCode::Location, "2");
    ASSERT_TRUE(model.EnterCode(KeyCode::Machine, "3"));
    // New codes, a switch to Free and a new credit. The bonus text equals the shown 2.00, so its
    // date must stay.
    KeyEdits e;
    e.operatorText = "7";
    e.locationText = "8";
    e.machineText = "9";
    e.currencyIndex = 1;
    e.privilege = Privilege::Free;
    e.creditText = "12.34";
    e.bonusText = "2.00";
    ASSERT_TRUE(model.BuildKeyImage(e, kDay).ok);
    // Writes the built image back. An ASSERT here ends only this helper; the calling test then
    // checks the simulator's key.
    ASSERT_EQ(manager.WriteKey(2500, 500, 0, &model.KeyImage()), 1);
}

void ExpectWritten(const devsim::TransponderKey& key) {
    const devsim::KeyFields f = devsim::ReadKeyFields(key);
    EXPECT_EQ(f.serial, 40001u);
    // The Free privilege is written as type 0xFC. The serial of the key that was read is kept.
    EXPECT_EQ(f.type, 0xFC);
    EXPECT_EQ(f.operatorCode, 7);
    EXPECT_EQ(f.locationCode, 8);
    EXPECT_EQ(f.machineCode, 9);
    EXPECT_EQ(f.currency, 1);
    EXPECT_EQ(devsim::CreditCopies(key), (std::array<std::uint32_t, 3>{1234, 1234, 1234}));
    EXPECT_EQ(devsim::BonusCopies(key), (std::array<std::uint16_t, 3>{200, 200, 200}));
    EXPECT_EQ(f.day, 3); // the bonus did not change: its date stays
    EXPECT_EQ(f.year, 26);
}

// Provides the legacy simulator `sim` and the `manager` connected to it.
class LegacyKeys : public legacy_test::LegacyReaderTest {};

TEST_F(LegacyKeys, DemoUserKeyIsShownChangedAndWrittenBack) {
    sim.InsertKey(*devsim::DemoKey("user"));
    ReadChangeWrite(manager, tolvane::kDeviceLegacy, 0);
    ExpectWritten(*sim.Key());
}

TEST_F(LegacyKeys, DemoRechargeKeyShowsItsThirtyTwoBitCredit) {
    sim.InsertKey(*devsim::DemoKey("recharge"));
    CKeyPageModel model;
    model.SetReader(Context(tolvane::kDeviceLegacy));
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &model.KeyImage()), 1);
    // The demo recharge key holds 25000 units (250.00) in its 32-bit credit, shown whole.
    EXPECT_EQ(model.ShowKey().credit, 25000u);
    EXPECT_EQ(model.Shown().privilege, Privilege::Recharge);
}

// Provides the ModBus simulator and the manager that talks to it; the user-key round trip is the
// same as on the legacy reader.
class ModBusKeys : public modbus_test::ModbusReaderTest {};

TEST_F(ModBusKeys, DemoUserKeyIsShownChangedAndWrittenBack) {
    sim.PlaceKey(*devsim::DemoKey("user"));
    ReadChangeWrite(manager, tolvane::kDeviceModBus, 0);
    ExpectWritten(*sim.Key());
}

} // namespace
