// Shared pieces of the plug-in entry tests: private registry hives, a fresh start of the
// module-wide settings, and a release callback that counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "model/Config.h"
#include "entry/TolvaneApp.h"
#include "platform/registry.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

using namespace tolvane;

namespace entrytest {

// Empty HKLM and HKCU hives in a folder of their own, and the plug-in's settings and paths
// as a freshly loaded plug-in has them.
class PrivateHives {
public:
    PrivateHives()
        : hklm_("PANTEGRA_HKLM", dir_.File("HKLM.reg")),
          hkcu_("PANTEGRA_HKCU", dir_.File("HKCU.reg")) {
        tolvaneSettings = TolvaneSettings{};
        pluginPath.clear();
        currencyListPath.clear();
        reportTemplatePath.clear();
    }
    PrivateHives(const PrivateHives&) = delete;
    PrivateHives& operator=(const PrivateHives&) = delete;

    const std::string& Dir() const { return dir_.Path(); }

private:
    testsupport::TempDir dir_;
    testsupport::ScopedEnv hklm_;
    testsupport::ScopedEnv hkcu_;
};

inline std::optional<platform::RegValue> Stored(const char* name) {
    return platform::Registry::QueryValue(platform::Hive::CurrentUser, kTolvaneSettingsKey, name);
}

inline void Store(const char* name, const platform::RegValue& value) {
    ASSERT_TRUE(platform::Registry::SetValue(platform::Hive::CurrentUser, kTolvaneSettingsKey, name,
                                             value));
}

// Counts the calls of the release callback and checks their argument.
struct ReleaseCounter {
    static void Callback(void* arg) { ++static_cast<ReleaseCounter*>(arg)->calls; }
    int calls = 0;
};

} // namespace entrytest
