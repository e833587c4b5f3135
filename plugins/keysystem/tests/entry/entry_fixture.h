// Shared pieces of the plug-in entry tests: private registry hives, a fresh start of the
// module-wide settings, and a release callback that counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "entry/Config.h"
#include "entry/TolvaneApp.h"
#include "platform/registry.h"

namespace entrytest {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous_) {
            ::setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Empty HKLM and HKCU hives in a folder of their own, and the plug-in's settings and paths
// as a freshly loaded plug-in has them.
class PrivateHives {
public:
    PrivateHives()
        : dir_(MakeDir()), hklm_("PANTEGRA_HKLM", dir_ + "/HKLM.reg"),
          hkcu_("PANTEGRA_HKCU", dir_ + "/HKCU.reg") {
        tolvaneSettings = TolvaneSettings{};
        pluginPath.clear();
        currencyListPath.clear();
        reportTemplatePath.clear();
    }
    ~PrivateHives() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    PrivateHives(const PrivateHives&) = delete;
    PrivateHives& operator=(const PrivateHives&) = delete;

    const std::string& Dir() const { return dir_; }

private:
    static std::string MakeDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keyentry-XXXXXX").string();
        return ::mkdtemp(pattern.data());
    }

    std::string dir_;
    ScopedEnv hklm_;
    ScopedEnv hkcu_;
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
