// The plug-in's settings in the user hive: what a load reads and reports, what a save writes.
#include <gtest/gtest.h>

#include "model/Config.h"
#include "platform/registry.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

using platform::Hive;
using platform::Registry;
using platform::RegValue;
using tallivon::CConfig;
using tallivon::kTallivonSettingsKey;
using tallivon::tallivonSettings;

namespace {

// tallivonSettings is process-wide, so every test starts from zeroed settings. PANTEGRA_HKCU
// points the user hive at a file in a fresh temporary folder, so each test sees an empty hive.
class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() { tallivonSettings = {}; }
    // ASSERT_TRUE inside a void helper only returns from the helper, and the calling test goes on.
    void Store(const char* name, const RegValue& value) {
        ASSERT_TRUE(Registry::SetValue(Hive::CurrentUser, kTallivonSettingsKey, name, value));
    }
    // These five values, each of the type Load expects, make Load return true. DownloadPath is
    // stored as an expandable string.
    void StoreComplete() {
        Store("PwdFields", RegValue::Number(0));
        Store("MassProduction", RegValue::Number(5));
        Store("ExtendedEVA", RegValue::Number(1));
        Store("FTDIinstalled", RegValue::Number(0));
        Store("DownloadPath", RegValue::ExpandString("/srv/audits"));
    }

    testsupport::TempDir home;
    // home is declared before hkcu, so its folder exists when hkcu reads home.Path(), because
    // members are built in declaration order.
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
};

} // namespace

TEST_F(ConfigTest, MissingKeyChangesNothing) {
    tallivonSettings.DownloadPath = "/kept";
    EXPECT_FALSE(CConfig().Load());
    // With no key, PwdFields keeps its zero; it is not forced to 1 as it is on a successful load.
    EXPECT_EQ(tallivonSettings.PwdFields, 0u);
    EXPECT_EQ(tallivonSettings.DownloadPath, "/kept");
}

TEST_F(ConfigTest, CompleteKeyLoadsAndMaskingIsAlwaysOn) {
    StoreComplete();
    EXPECT_TRUE(CConfig().Load());
    EXPECT_EQ(tallivonSettings.PwdFields, 1u); // a stored 0 is overridden
    // The stored 5 reads back as 1.
    EXPECT_EQ(tallivonSettings.MassProduction, 1u);
    EXPECT_EQ(tallivonSettings.ExtendedEVA, 1u);
    EXPECT_EQ(tallivonSettings.FTDIinstalled, 0u);
    EXPECT_EQ(tallivonSettings.DownloadPath, "/srv/audits");
}

// A value of the wrong type falls back to its default (0, or an empty path) and makes Load return
// false.
TEST_F(ConfigTest, AValueOfAnotherTypeTakesItsDefaultAndFailsTheLoad) {
    StoreComplete();
    Store("ExtendedEVA", RegValue::String("1"));
    Store("DownloadPath", RegValue::Number(3));
    EXPECT_FALSE(CConfig().Load());
    EXPECT_EQ(tallivonSettings.ExtendedEVA, 0u);
    EXPECT_EQ(tallivonSettings.MassProduction, 1u); // the others are still read
    EXPECT_EQ(tallivonSettings.DownloadPath, "");
}

TEST_F(ConfigTest, SaveCreatesTheKeyWithItsTypes) {
    tallivonSettings.PwdFields = 1;
    tallivonSettings.ExtendedEVA = 1;
    tallivonSettings.DownloadPath = "/home/tech/EVA";
    ASSERT_TRUE(CConfig().Save());
    const auto pwd = Registry::QueryValue(Hive::CurrentUser, kTallivonSettingsKey, "PwdFields");
    ASSERT_TRUE(pwd);
    EXPECT_EQ(pwd->type, platform::RegType::Dword);
    // Save writes PwdFields as a DWORD and DownloadPath as a plain string, which Load also
    // accepts.
    EXPECT_EQ(pwd->dword, 1u);
    const auto path = Registry::QueryValue(Hive::CurrentUser, kTallivonSettingsKey, "DownloadPath");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, platform::RegType::Sz);
    EXPECT_EQ(path->text, "/home/tech/EVA");
    // Clearing the settings and loading again shows that what Save wrote reads back.
    tallivonSettings = {};
    EXPECT_TRUE(CConfig().Load());
    EXPECT_EQ(tallivonSettings.ExtendedEVA, 1u);
}
