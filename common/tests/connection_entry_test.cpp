#include <gtest/gtest.h>

#include "common/connection_entry.h"

namespace pantegra {
namespace {

TEST(ConnectionEntry, SerialConnectionIsAcquiredOnceUntilReleased) {
    CConnectionEntry com("COM3", kConnectionSerial);
    EXPECT_TRUE(com.IsFree());
    EXPECT_TRUE(com.TryAcquire());
    EXPECT_EQ(com.InUse(), 1);
    EXPECT_FALSE(com.IsFree());
    EXPECT_FALSE(com.TryAcquire());

    ReleaseConnection(&com);
    EXPECT_EQ(com.InUse(), 0);
    ReleaseConnection(&com); // a second release is harmless
    EXPECT_EQ(com.InUse(), 0);
    EXPECT_TRUE(com.TryAcquire());
    ReleaseConnection(nullptr); // ignored
    EXPECT_EQ(com.InUse(), 1);
}

TEST(ConnectionEntry, FileConnectionIsSharedAndNeverMarked) {
    CConnectionEntry file(kFileConnectionName, kConnectionFile);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(file.TryAcquire());
    }
    EXPECT_EQ(file.InUse(), 0);
    EXPECT_TRUE(file.IsFree());
}

TEST(ConnectionEntry, NewEntryIsEmptyAndFree) {
    CConnectionEntry entry;
    EXPECT_EQ(entry.GetName(), "");
    EXPECT_EQ(entry.GetType(), 0);
    EXPECT_EQ(entry.InUse(), 0);
}

struct PortIndexCase {
    std::int32_t type;
    const char* name;
    int expected;
};

TEST(GetPortIndex, FollowsTheNameOfSerialConnectionsOnly) {
    const PortIndexCase cases[] = {
        {kConnectionSerial, "COM1", 0},
        {kConnectionSerial, "COM3", 2},
        {kConnectionSerial, "COM10", 9},
        {kConnectionSerial, "COM256", 255},
        {kConnectionSerial, "COM257", 0},    // low 8 bits of 256
        {kConnectionSerial, "COM 7", 6},     // leading blanks accepted
        {kConnectionSerial, "COM+4", 3},     // and a sign
        {kConnectionSerial, "COM-1", 254},   // -1 - 1 wraps
        {kConnectionSerial, "COM12abc", 11}, // reading stops at the first other character
        {kConnectionSerial, "CMOCOM5", 4},   // every upper-case C, O and M goes
        {kConnectionSerial, "USB0", 255},    // letters in front: no number, 0 - 1 wraps
        {kConnectionSerial, "com3", 255},    // lower case letters stay
        {kConnectionSerial, "", 255},
        {kConnectionSerial, "COM99999999999999999999", 0xFE}, // overlong: exact low 8 bits
        {kConnectionFile, "File", 0},
        {kConnectionFile, "COM3", 0},
        {0, "COM3", 0},
        {2, "COM3", 0},
        {42, "COM3", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPortIndex(c.type, c.name), c.expected) << c.name << " type " << c.type;
    }
}

} // namespace
} // namespace pantegra
