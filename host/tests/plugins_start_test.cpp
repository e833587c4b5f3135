// The program with every plug-in the build registers, on a profile that already holds the
// plug-ins' settings (texts empty and not empty): each plug-in starts when the host first calls
// it, never while it is being loaded, reads what is stored, and the program ends normally.
// Each case runs in a child process of its own, as the program would: a plug-in that crashes at
// load or at start ends that process, which is what the test checks.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "common/version_info.h"
#include "common/version_septet.h"
#include "host/pantegra_program.h"
#include "model/Config.h" // the data key's settings, as the loaded plug-in holds them
#include "platform/registry.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/test/application.h"

namespace {

using platform::Hive;
using platform::Registry;

constexpr const char* kKeySystemSettings = "Software\\Velmora Group\\PanTegra-Tolvane";

void StoreSettings(const std::string& text) {
    for (const char* flag :
         {"PwdFields", "SeparateDeviceNumbers", "SeparateKeyNumbers", "ExtendedEVA",
          "MassProduction", "FTDIinstalled", "LimitRechargeKey"}) {
        ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, kKeySystemSettings, flag, 1));
    }
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, kKeySystemSettings, "TL_Serial", 4711));
    for (const char* name : {"DeviceNumbersFile", "KeyNumbersFile", "ProductionModeFile",
                             "ProductionPriceFile", "ProductionValidatorFile"}) {
        ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, kKeySystemSettings, name, text));
    }
    const char* dk = tallivon::kTallivonSettingsKey;
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "PwdFields", 1));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "MassProduction", 1));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "ExtendedEVA", 1));
    ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, dk, "FTDIinstalled", 0));
    ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, dk, "DownloadPath", text));
}

// The program's life in the child: load every registered plug-in, call each one's version export
// (its first call, which starts it; each answers its own file's version), compare the data key's
// settings with what is stored, end. The exit code names the first thing that went wrong.
[[noreturn]] void RunProgram(const std::string& text) {
    uikit::test::EnsureApplication();
    int code = 0;
    {
        pantegra::CPantegraProgram program;
        if (!program.InitInstance()) {
            std::_Exit(10);
        }
        int plugins = 0;
        for (const auto& [name, device] : program.App().Devices()) {
            std::uint8_t v[6] = {};
            std::int32_t year = 0;
            // Each plug-in answers with its own file's version, not another loaded module's.
            const pantegra::VersionSeptet own =
                pantegra::ParseVersionSeptet(pantegra::CVersionInfo(device->GetDllPath()));
            if (device->GetDllVersion(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &year) == 0) {
                code = code != 0 ? code : 11;
            } else if (v[0] != own.productMajor || v[1] != own.productMinor ||
                       v[2] != own.productRelease || v[3] != own.buildNumber || v[4] != own.day ||
                       v[5] != own.month || year != own.year) {
                code = code != 0 ? code : 15;
            }
            ++plugins;
        }
        if (plugins != 5) {
            code = code != 0 ? code : 12;
        }
        void* datakey = ::dlopen(PANTEGRA_DATAKEY_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        const auto* settings = datakey == nullptr
                                   ? nullptr
                                   : static_cast<const tallivon::TallivonSettings*>(
                                         ::dlsym(datakey, "_ZN8tallivon16tallivonSettingsE"));
        if (settings == nullptr) {
            code = code != 0 ? code : 13;
        } else if (settings->DownloadPath != text || settings->MassProduction != 1 ||
                   settings->ExtendedEVA != 1 || settings->FTDIinstalled != 0 ||
                   settings->PwdFields != 1) {
            code = code != 0 ? code : 14;
        }
    }
    std::exit(code);
}

TEST(PluginsStart, EveryPluginStartsOnItsStoredSettingsAndTheProgramEndsNormally) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"empty texts", ""},
        {"texts", "/srv/pantegra/\xc3\xa8xports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir home;
        testsupport::ScopedEnv hklm("PANTEGRA_HKLM", PANTEGRA_BUILD_HIVE);
        testsupport::ScopedEnv hkcu("PANTEGRA_HKCU", home.Path() + "/HKCU.reg");
        StoreSettings(c.text);
        EXPECT_EXIT(RunProgram(c.text), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
