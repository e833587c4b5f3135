// CConfig on the registry stand-in: what Load reads back, with which types Save stores, and
// how missing or damaged values are taken.
#include "entry_fixture.h"

#include <gmock/gmock.h>

using entrytest::Store;
using entrytest::Stored;
using platform::RegType;
using platform::RegValue;

namespace {

// The eight names that Save must store as DWORD values. Together with the five text names they
// make the 13 values that the first test counts under the key.
constexpr const char* kDwordNames[] = {"PwdFields",   "SeparateDeviceNumbers", "SeparateKeyNumbers",
                                       "ExtendedEVA", "MassProduction",        "FTDIinstalled",
                                       "TL_Serial",   "LimitRechargeKey"};
// The five texts are stored as string values (RegType::Sz). A default save writes each of them as
// "".
constexpr const char* kTextNames[] = {"DeviceNumbersFile", "KeyNumbersFile", "ProductionModeFile",
                                      "ProductionPriceFile", "ProductionValidatorFile"};

// PwdFields and LimitRechargeKey are set to 0, against their saved default of 1. TL_Serial uses
// all 32 bits, with the top bit set. The texts carry quotes, a backslash and an accented letter,
// so the round trip proves that quoting and UTF-8 survive.
TolvaneSettings Changed() {
    TolvaneSettings s;
    s.PwdFields = 0;
    s.SeparateDeviceNumbers = 1;
    s.DeviceNumbersFile = "/srv/numbers/devices.txt";
    s.SeparateKeyNumbers = 1;
    s.KeyNumbersFile = "keys \"quoted\" \\ back.txt";
    s.ExtendedEVA = 1;
    s.MassProduction = 1;
    s.ProductionModeFile = "/srv/prod/mode.tlm";
    s.ProductionPriceFile = "/srv/prod/prix été.tlp";
    s.ProductionValidatorFile = "/srv/prod/validators.tlv";
    s.FTDIinstalled = 1;
    s.TL_Serial = 0xDEADBEEF;
    s.LimitRechargeKey = 0;
    return s;
}

// Compares the thirteen stored fields one by one. ExtraControls is left out: it is not one of the
// key's values and is checked on its own.
void ExpectSame(const TolvaneSettings& a, const TolvaneSettings& b) {
    EXPECT_EQ(a.PwdFields, b.PwdFields);
    EXPECT_EQ(a.SeparateDeviceNumbers, b.SeparateDeviceNumbers);
    EXPECT_EQ(a.DeviceNumbersFile, b.DeviceNumbersFile);
    EXPECT_EQ(a.SeparateKeyNumbers, b.SeparateKeyNumbers);
    EXPECT_EQ(a.KeyNumbersFile, b.KeyNumbersFile);
    EXPECT_EQ(a.ExtendedEVA, b.ExtendedEVA);
    EXPECT_EQ(a.MassProduction, b.MassProduction);
    EXPECT_EQ(a.ProductionModeFile, b.ProductionModeFile);
    EXPECT_EQ(a.ProductionPriceFile, b.ProductionPriceFile);
    EXPECT_EQ(a.ProductionValidatorFile, b.ProductionValidatorFile);
    EXPECT_EQ(a.FTDIinstalled, b.FTDIinstalled);
    EXPECT_EQ(a.TL_Serial, b.TL_Serial);
    EXPECT_EQ(a.LimitRechargeKey, b.LimitRechargeKey);
}

// Each test gets empty private hives and fresh module-wide settings through PrivateHives, so no
// test sees another's stored values.
class ConfigTest : public ::testing::Test {
protected:
    entrytest::PrivateHives hives;
};

TEST_F(ConfigTest, WithoutTheKeyLoadFailsAndChangesNothingThenSaveWritesEveryValue) {
    EXPECT_FALSE(CConfig().Load());
    // A failed Load keeps every default. The next line pins the default of LimitRechargeKey to 1.
    ExpectSame(tolvaneSettings, TolvaneSettings{});
    EXPECT_EQ(tolvaneSettings.LimitRechargeKey, 1u);
    EXPECT_EQ(tolvaneSettings.ExtraControls, 1u); // only a load that opened the key clears it

    EXPECT_TRUE(CConfig().Save());
    // ASSERT stops at a missing value before `v` is dereferenced, and the name in the message
    // shows which one was missing.
    for (const char* name : kDwordNames) {
        const auto v = Stored(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, RegType::Dword) << name;
    }
    for (const char* name : kTextNames) {
        const auto v = Stored(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, RegType::Sz) << name;
        EXPECT_EQ(v->text, "") << name;
    }
    EXPECT_EQ(Stored("LimitRechargeKey")->dword, 1u);
    EXPECT_EQ(Stored("PwdFields")->dword, 1u); // codes are masked until the user says otherwise
    // 8 DWORD names plus 5 text names give 13, so Save writes nothing beyond these values.
    EXPECT_EQ(
        platform::Registry::EnumValues(platform::Hive::CurrentUser, kTolvaneSettingsKey).size(),
        13u);

    // The key now exists, so Load succeeds and, unlike the failed load above, clears
    // ExtraControls.
    EXPECT_TRUE(CConfig().Load());
    EXPECT_EQ(tolvaneSettings.ExtraControls, 0u);
}

TEST_F(ConfigTest, SavedSettingsLoadBackWithTheirTypes) {
    tolvaneSettings = Changed();
    ASSERT_TRUE(CConfig().Save());
    EXPECT_EQ(Stored("TL_Serial")->dword, 0xDEADBEEFu);
    EXPECT_EQ(Stored("ProductionPriceFile")->text, "/srv/prod/prix été.tlp");

    // Starting from defaults means any field Load skipped would show its default instead of the
    // Changed() value.
    tolvaneSettings = TolvaneSettings{};
    EXPECT_TRUE(CConfig().Load());
    ExpectSame(tolvaneSettings, Changed());
}

// `count` characters of a path, accented ones included, so that its UTF-8 bytes are many more.
std::string AccentedPath(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // Even positions add "é" (two UTF-8 bytes) and odd ones add "a" (one byte). For 254
        // characters that is 127·2 + 127 = 381 bytes; for 255 it is 128·2 + 127 = 383 bytes.
        text += i % 2 == 0 ? "é" : "a";
    }
    return text;
}

TEST_F(ConfigTest, TextsAreLimitedBy254CharactersNotBytes) {
    tolvaneSettings.ProductionModeFile = AccentedPath(254); // 381 bytes
    ASSERT_TRUE(CConfig().Save());
    tolvaneSettings = TolvaneSettings{};
    EXPECT_TRUE(CConfig().Load()) << "a text the save took loads back";
    EXPECT_EQ(tolvaneSettings.ProductionModeFile, AccentedPath(254));

    // One more character is refused before anything is stored.
    tolvaneSettings.ProductionModeFile = AccentedPath(255);
    // TL_Serial changes together with the over-long text. Since the earlier save stored 0, reading
    // 0 back proves the refused save wrote no value at all.
    tolvaneSettings.TL_Serial = 99;
    EXPECT_FALSE(CConfig().Save());
    EXPECT_EQ(Stored("ProductionModeFile")->text, AccentedPath(254));
    EXPECT_EQ(Stored("TL_Serial")->dword, 0u);

    // A longer text put into the hive by hand is refused by the load, which then says so.
    Store("KeyNumbersFile", platform::RegValue::String(AccentedPath(255)));
    // The over-long text is not taken: KeyNumbersFile keeps the "" it had, and Load reports false.
    EXPECT_FALSE(CConfig().Load());
    EXPECT_EQ(tolvaneSettings.KeyNumbersFile, "");
}

TEST_F(ConfigTest, MaskingChoiceIsKeptAcrossLoads) {
    // The user's "PwdFields" 0 is read back instead of being forced on again.
    tolvaneSettings.PwdFields = 0;
    ASSERT_TRUE(CConfig().Save());
    tolvaneSettings.PwdFields = 1;
    EXPECT_TRUE(CConfig().Load());
    EXPECT_EQ(tolvaneSettings.PwdFields, 0u);

    // A key written without it, or with a damaged value, masks and still loads well.
    for (const RegValue& damaged : {RegValue::String("0"), RegValue::Number(5)}) {
        // Neither a string nor an out-of-range number counts as a load failure here. Unlike
        // MassProduction in the later table, a damaged PwdFields just falls back to masking (1).
        Store("PwdFields", damaged);
        // Presetting 0 means only Load can have put the 1 there.
        tolvaneSettings.PwdFields = 0;
        EXPECT_TRUE(CConfig().Load());
        EXPECT_EQ(tolvaneSettings.PwdFields, 1u);
    }
    ASSERT_TRUE(platform::Registry::DeleteValue(platform::Hive::CurrentUser, kTolvaneSettingsKey,
                                                "PwdFields"));
    tolvaneSettings.PwdFields = 0;
    EXPECT_TRUE(CConfig().Load());
    EXPECT_EQ(tolvaneSettings.PwdFields, 1u);
}

TEST_F(ConfigTest, MissingOrWrongValuesTakeTheirDefaultsAndTheRestIsStillRead) {
    tolvaneSettings = Changed();
    ASSERT_TRUE(CConfig().Save());

    struct Case {
        const char* name;
        std::optional<RegValue> value; // nothing: deleted
        bool loads;
    };
    // 254 'x' is the longest text the load takes; one more character makes it fail.
    const std::string longest(254, 'x');
    // A wrong type or a missing value makes Load report false for MassProduction, LimitRechargeKey
    // and KeyNumbersFile. TL_Serial and SeparateKeyNumbers load true either way. An expandable
    // string counts as text.
    const Case cases[] = {
        {"MassProduction", RegValue::String("1"), false},
        {"LimitRechargeKey", std::nullopt, false},
        {"KeyNumbersFile", RegValue::Number(3), false},
        {"KeyNumbersFile", RegValue::String(longest + "y"), false}, // no room for the zero
        {"KeyNumbersFile", RegValue::String(longest), true},
        {"KeyNumbersFile", RegValue::ExpandString("%HOME%/keys.txt"), true},
        {"TL_Serial", std::nullopt, true},
        {"TL_Serial", RegValue::String("12"), true},
        {"SeparateKeyNumbers", RegValue::Number(7), true},
    };
    // Each case starts from a fresh save of Changed(), so only the one altered value differs from
    // a good key.
    for (const Case& c : cases) {
        tolvaneSettings = Changed();
        ASSERT_TRUE(CConfig().Save());
        if (c.value) {
            Store(c.name, *c.value);
        } else {
            ASSERT_TRUE(platform::Registry::DeleteValue(platform::Hive::CurrentUser,
                                                        kTolvaneSettingsKey, c.name));
        }
        // Resetting first proves the checks below come from Load, not from values left in memory.
        tolvaneSettings = TolvaneSettings{};
        EXPECT_EQ(CConfig().Load(), c.loads) << c.name;
        // Every other value is read all the same.
        EXPECT_EQ(tolvaneSettings.ProductionModeFile, "/srv/prod/mode.tlm") << c.name;
        EXPECT_EQ(tolvaneSettings.ExtendedEVA, 1u) << c.name;
    }
    // The last case: a stored 7 loads as 1 and is saved as 1.
    EXPECT_EQ(tolvaneSettings.SeparateKeyNumbers, 1u);
    // The last case left 7 stored. Load turned it into 1, so this save writes 1.
    ASSERT_TRUE(CConfig().Save());
    EXPECT_EQ(Stored("SeparateKeyNumbers")->dword, 1u);

    // Spot checks of the defaults the failing cases gave.
    Store("MassProduction", RegValue::String("1"));
    // The Load result is ignored here; only the default taken by the damaged field matters:
    // MassProduction 0, LimitRechargeKey 1 (preset to 0 so only Load sets it), TL_Serial 0.
    CConfig().Load();
    EXPECT_EQ(tolvaneSettings.MassProduction, 0u);
    ASSERT_TRUE(platform::Registry::DeleteValue(platform::Hive::CurrentUser, kTolvaneSettingsKey,
                                                "LimitRechargeKey"));
    tolvaneSettings.LimitRechargeKey = 0;
    CConfig().Load();
    EXPECT_EQ(tolvaneSettings.LimitRechargeKey, 1u);
    Store("TL_Serial", RegValue::String("12"));
    CConfig().Load();
    EXPECT_EQ(tolvaneSettings.TL_Serial, 0u);
}

// Save writes only its own names and leaves any other value under the key in place.
TEST_F(ConfigTest, SaveKeepsOtherValuesOfTheKey) {
    Store("SomethingElse", RegValue::String("kept"));
    ASSERT_TRUE(CConfig().Save());
    EXPECT_EQ(Stored("SomethingElse")->text, "kept");
}

} // namespace
