// Lock-key states from keyboard LEDs laid out as the kernel does in a temporary folder.
#include "platform/lock_keys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

using platform_test::TempDir;
using platform_test::WriteFile;

// Builds one LED folder holding a brightness file, in the layout ReadLockKeys reads.
void AddLed(const TempDir& dir, const std::string& name, const char* brightness) {
    std::filesystem::create_directories(dir.File(name));
    WriteFile(dir.File(name + "/brightness"), brightness);
}

// One lit capslock LED is enough even when another one reads 0. Unparsable brightness counts as
// off, an LED named without a lock kind is ignored, and a missing folder leaves every lock off.
TEST(LockKeysTest, AnyLitLedOfAKindTurnsItsLockOn) {
    TempDir dir;
    AddLed(dir, "input3::capslock", "0\n");
    AddLed(dir, "input7::capslock", "1\n");
    AddLed(dir, "input3::numlock", "0\n");
    AddLed(dir, "input3::scrolllock", "garbage");
    AddLed(dir, "phy0-led", "1\n");
    const platform::LockKeys keys = platform::ReadLockKeys(dir.Path());
    EXPECT_TRUE(keys.capsLock);
    EXPECT_FALSE(keys.numLock);
    EXPECT_FALSE(keys.scrollLock);

    const platform::LockKeys none = platform::ReadLockKeys(dir.File("absent"));
    EXPECT_FALSE(none.capsLock || none.numLock || none.scrollLock);
}

} // namespace
