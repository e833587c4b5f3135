// The plug-in's settings stored in the current HKCU hive with every value present, so that a
// start through the host asks nothing.
#pragma once

#include <gtest/gtest.h>

#include "platform/registry.h"

namespace entrytest {

inline void StoreCompleteSettings() {
    constexpr const char* kSettingsKey = "Software\\Velmora Group\\PanTegra-Tolvane";
    using platform::Hive;
    using platform::Registry;
    for (const char* flag :
         {"PwdFields", "SeparateDeviceNumbers", "SeparateKeyNumbers", "ExtendedEVA",
          "MassProduction", "FTDIinstalled", "TL_Serial", "LimitRechargeKey"}) {
        ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, kSettingsKey, flag, 0));
    }
    for (const char* text : {"DeviceNumbersFile", "KeyNumbersFile", "ProductionModeFile",
                             "ProductionPriceFile", "ProductionValidatorFile"}) {
        ASSERT_TRUE(Registry::SetString(Hive::CurrentUser, kSettingsKey, text, ""));
    }
}

} // namespace entrytest
