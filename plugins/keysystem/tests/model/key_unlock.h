// The key in the reader's field as the user comes to change it: read on request into the key
// page's model, shown, and unlocked with its three codes (the demo keys' 1, 2, 3).
#pragma once

#include "model/KeyCommands.h"
#include "model/KeyPageModel.h"

#include <gtest/gtest.h>

inline void ReadShowAndUnlock(tolvane::CProtocolManager& manager, tolvane::CKeyPageModel& key) {
    using tolvane::KeyCode;
    key.SetCurrencyNames({"EUR", "USD"});
    ASSERT_TRUE(tolvane::ReadKeyOnRequest(manager, key));
    key.ShowKey();
    key.EnterCode(KeyCode::Operator, "1");
    key.EnterCode(KeyCode::Location, "2");
    ASSERT_TRUE(key.EnterCode(KeyCode::Machine, "3"));
}
