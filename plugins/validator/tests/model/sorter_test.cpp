// The Sorting page's model: which exit each coin takes, and its reads and writes through Serilon
// and the real serial layer against the validator simulator (what reached the device is read
// back from the simulator's own state).
#include <gtest/gtest.h>

#include <mutex>

#include "model/ModelClass.h"
#include "model/SorterModel.h"
#include "serilon/Serilon.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port number handed to CCT_StartSession in Start; the simulator is opened on "COM3" in the same
// step.
constexpr std::uint8_t kCom3 = 2;
using B = SortCell;
// Single-letter cells keep each expected row of eight on one line in the table below.
constexpr B P = SortCell::Plain;
constexpr B R = SortCell::Blocked;
constexpr B G = SortCell::Taken;

// As the cases show, an exit byte counts as enabled only if it lies in 1..8 and bit (byte - 1) of
// the override is set. The first enabled exit is Taken, later enabled ones are Plain, and the rest
// are Blocked. For example, with path {8,1,8,...} and override 0x80, the first 8 is Taken, the 1
// is Blocked and the second 8 is Plain.
TEST(SorterColours, FirstEnabledExitTakesTheCoin) {
    struct Case {
        const char* name;
        SorterPath path;
        std::uint8_t override;
        std::array<SortCell, 8> cells;
    };
    const Case cases[] = {
        {"all enabled", {1, 2, 3, 4, 5, 6, 7, 8}, 0xFF, {G, P, P, P, P, P, P, P}},
        {"first disabled, second enabled",
         {1, 2, 3, 4, 5, 6, 7, 8},
         0xFE,
         {R, G, P, P, P, P, P, P}},
        {"none enabled", {1, 2, 3, 4, 5, 6, 7, 8}, 0x00, {R, R, R, R, R, R, R, R}},
        {"only exit 8", {8, 1, 8, 2, 3, 4, 5, 6}, 0x80, {G, R, P, R, R, R, R, R}},
        {"bytes outside 1..8 are disabled",
         {0, 9, 255, 3, 0, 0, 0, 0},
         0xFF,
         {R, R, R, G, R, R, R, R}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SortCells(c.path, c.override), c.cells) << c.name;
    }
    // DefaultPathTaken is true for an override of 0 and false for 0x10.
    EXPECT_TRUE(DefaultPathTaken(0));
    EXPECT_FALSE(DefaultPathTaken(0x10));
}

// A Professional device without the flag reads 16 coins but writes 64, which is why coin 17 can be
// sent without having been read. Setting the flag raises a Full device to 64 coins and 8-byte
// paths. A change-giver reads 64 coins, has 4-byte paths and never has a custom sorter.
TEST(SorterCounts, FollowClassAndSixtyFourCoinFlag) {
    struct Case {
        std::uint8_t modelClass;
        int flag;
        std::size_t read, write, length;
        bool custom;
    };
    const Case cases[] = {
        {kClassProfessional, 0, 16, 64, 8, true}, {kClassProfessional, 1, 64, 64, 8, true},
        {kClassFull, 0, 16, 16, 4, true},         {kClassFull, 1, 64, 64, 8, true},
        {kClassRestricted, 0, 16, 16, 4, false},  {kClassChangeGiver, 0, 64, 64, 4, false},
    };
    for (const Case& c : cases) {
        PageContext context;
        context.modelClass = c.modelClass;
        context.sixtyFourCoins = c.flag;
        SCOPED_TRACE(::testing::Message() << "class " << int(c.modelClass) << " flag " << c.flag);
        EXPECT_EQ(SorterReadCount(context), c.read);
        EXPECT_EQ(SorterWriteCount(context), c.write);
        EXPECT_EQ(SorterPathLength(context), c.length);
        EXPECT_EQ(HasCustomSorter(context), c.custom);
    }
}

// Each test builds a simulator from a preset in Start and opens a real serial session to it. The
// model's reads and writes then go over the wire, and the results are checked in the simulator's
// own state.
class SorterDevice : public ::testing::Test {
protected:
    void Start(const char* preset, std::uint8_t modelClass) {
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        // A return of 1 means the session opened and its handle was stored in session.
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context.session = session;
        context.modelClass = modelClass;
    }
    void TearDown() override {
        if (session != 0xFF) {
            CCT_EndSession(session);
        }
    }
    // Holds the slave's mutex for the whole callback, so the simulated model is never read or
    // edited while the simulator works on it under that lock.
    template <class F> auto WithModel(F f) {
        std::lock_guard lock(sim->Slave().Mutex());
        return f(sim->Slave().Model());
    }
    // Coins here are numbered as the device numbers them, so device coin 3 is model.readPaths[2].
    std::vector<std::uint8_t> DevicePath(std::uint8_t coin) {
        return WithModel([&](auto& m) { return m.sorterPaths[coin]; });
    }
    void SetDevicePath(std::uint8_t coin, std::vector<std::uint8_t> path) {
        WithModel([&](auto& m) {
            m.sorterPaths[coin] = std::move(path);
            return 0;
        });
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::validator::ValidatorSim> sim;
    // 0xFF marks that no session is open; TearDown and the per-case loops rely on it to avoid
    // ending a session twice.
    std::uint8_t session = 0xFF;
    PageContext context;
    // Holds editable values (paths, overrideStatus, defaultPath, actuation, times) alongside the
    // copies taken at the last read (readPaths, readTimes). Writes compare the two.
    CSorterModel model;
};

// With 16 coins read, device coin 17 is never asked for, so readPaths[16] stays empty.
TEST_F(SorterDevice, ReadTakesPathsOverrideDefaultAndCustomSorter) {
    Start("validator", kClassProfessional);
    SetDevicePath(3, {4, 5, 6, 7, 8, 1, 2, 3});
    SetDevicePath(17, {8, 8, 8, 8, 8, 8, 8, 8}); // beyond the 16 coins read
    WithModel([](auto& m) {
        m.sorterOverride = 0x5A;
        m.defaultSorterPath = 6;
        return 0;
    });
    sim->SetField("sep-actuation", {1, 2, 4, 7, 0, 0, 0, 0xFF});
    // Each time is two bytes, big-endian: 0x01,0x2C gives 300, 0xFF,0xFF gives 65535 and the last
    // pair gives 0x1234.
    sim->SetField("sep-times", {0x01, 0x2C, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34});

    ASSERT_TRUE(model.ReadFromDevice(context));
    EXPECT_EQ(model.readPaths[2], (SorterPath{4, 5, 6, 7, 8, 1, 2, 3}));
    EXPECT_EQ(model.readPaths[16], SorterPath{});
    EXPECT_EQ(model.paths, model.readPaths);
    EXPECT_EQ(model.overrideStatus, 0x5A);
    EXPECT_EQ(model.defaultPath, 6);
    EXPECT_EQ(model.actuation, (std::array<std::uint8_t, 8>{1, 2, 4, 7, 0, 0, 0, 0xFF}));
    EXPECT_EQ(model.times, (std::array<std::uint16_t, 8>{300, 65535, 0, 0, 0, 0, 0, 0x1234}));
    EXPECT_EQ(model.readTimes, model.times);
}

TEST_F(SorterDevice, ShortCustomRepliesFailAndLeaveTheValues) {
    Start("validator-full", kClassFull);
    model.times[0] = 77;
    model.actuation[0] = 3;
    // 15 time bytes instead of 16 and 9 actuation bytes instead of 8; replies of either wrong
    // length fail the read.
    sim->SetField("sep-times", std::vector<std::uint8_t>(15, 1));
    sim->SetField("sep-actuation", std::vector<std::uint8_t>(9, 1));
    EXPECT_FALSE(model.ReadFromDevice(context));
    EXPECT_EQ(model.times[0], 77);
    EXPECT_EQ(model.actuation[0], 3);
    // The paths were read all the same (4 bytes each on this model).
    EXPECT_EQ(model.readPaths[0], (SorterPath{2, 3, 4, 5, 0, 0, 0, 0}));
}

// Only coins whose path differs from its read copy are sent, each cut to the device's 4 bytes.
TEST_F(SorterDevice, FullValidatorWritesChangedCoinsWithFourBytes) {
    Start("validator-full", kClassFull);
    ASSERT_TRUE(model.ReadFromDevice(context));
    // Changed on the device behind the page's back: a coin the page does not send keeps it.
    SetDevicePath(2, {9, 9, 9, 9});
    model.paths[0] = {8, 7, 6, 5, 0, 0, 0, 0};
    model.paths[20] = {1, 1, 1, 1, 0, 0, 0, 0}; // coin 21: beyond what a 16-coin device takes
    model.overrideStatus = 0x0F;
    model.defaultPath = 3;
    model.actuation[1] = 5;
    model.times[7] = 0x0102;
    ASSERT_TRUE(model.WriteToDevice(context));
    EXPECT_EQ(DevicePath(1), (std::vector<std::uint8_t>{8, 7, 6, 5}));
    EXPECT_EQ(DevicePath(2), (std::vector<std::uint8_t>{9, 9, 9, 9}));
    EXPECT_EQ(DevicePath(21).size(), 4u) << "coin 21 was sent";
    // The first byte held for coin 21 is 1 + 21 % 8 = 6, not the 1 the page set.
    EXPECT_EQ(DevicePath(21)[0], 1 + (21 + 0) % 8);
    EXPECT_EQ(WithModel([](auto& m) { return m.sorterOverride; }), 0x0F);
    EXPECT_EQ(WithModel([](auto& m) { return m.defaultSorterPath; }), 3);
    // Actuation goes out as the whole 8-byte block, and times[7] = 0x0102 lands as the final pair
    // 1, 2.
    EXPECT_EQ(sim->Field("sep-actuation"), (std::vector<std::uint8_t>{0, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim->Field("sep-times"),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
    // The read copies stay as read: the same edits go out again with the next write.
    SetDevicePath(1, {1, 1, 1, 1});
    sim->SetField("sep-actuation", std::vector<std::uint8_t>(8, 0));
    ASSERT_TRUE(model.WriteToDevice(context));
    // paths[0] still differs from readPaths[0], so coin 1 is sent again and overwrites the
    // device's {1,1,1,1}.
    EXPECT_EQ(DevicePath(1), (std::vector<std::uint8_t>{8, 7, 6, 5}));
    EXPECT_EQ(sim->Field("sep-actuation")[1], 5);
}

// Values changed on the device after the read stay untouched, because the page's actuation and
// times still equal what was read.
TEST_F(SorterDevice, UnchangedCustomSorterIsNotSent) {
    Start("validator", kClassProfessional);
    ASSERT_TRUE(model.ReadFromDevice(context));
    sim->SetField("sep-actuation", std::vector<std::uint8_t>(8, 9));
    sim->SetField("sep-times", std::vector<std::uint8_t>(16, 9));
    ASSERT_TRUE(model.WriteToDevice(context));
    EXPECT_EQ(sim->Field("sep-actuation"), std::vector<std::uint8_t>(8, 9));
    EXPECT_EQ(sim->Field("sep-times"), std::vector<std::uint8_t>(16, 9));
}

// The page shows and collects only the three solenoid bits of each exit; the other bits a
// validator holds are not the page's to clear.
TEST_F(SorterDevice, ActuationBitsThePageDoesNotShowKeepTheDevicesValue) {
    using Actuation = std::array<std::uint8_t, 8>;
    struct Case {
        const char* name;
        Actuation device;
        Actuation checks; // what the page's check cells hold at Write
        std::vector<std::uint8_t> after;
    };
    // Only the low three bits come from the checks. In "one exit's checks changed", exit 2 goes
    // from 0xAF with check 0 to 0xA8, and exit 7 goes from 0xA8 with check 7 to 0xAF.
    const Case cases[] = {
        {"nothing typed",
         {0x4A, 0xAF, 0x14, 0x79, 0xDE, 0x43, 0xA8, 0x0D},
         {2, 7, 4, 1, 6, 3, 0, 5},
         {0x4A, 0xAF, 0x14, 0x79, 0xDE, 0x43, 0xA8, 0x0D}},
        {"one exit's checks changed",
         {0x4A, 0xAF, 0x14, 0x79, 0xDE, 0x43, 0xA8, 0x0D},
         {2, 0, 4, 1, 6, 3, 7, 5},
         {0x4A, 0xA8, 0x14, 0x79, 0xDE, 0x43, 0xAF, 0x0D}},
        {"every bit set, all checks cleared",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8, 0xF8}},
        {"only the shown bits, changed",
         {1, 2, 3, 4, 5, 6, 7, 0},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start("validator", kClassProfessional);
        sim->SetField("sep-actuation", {c.device.begin(), c.device.end()});
        ASSERT_TRUE(model.ReadFromDevice(context));
        model.actuation = c.checks;
        ASSERT_TRUE(model.WriteToDevice(context));
        EXPECT_EQ(sim->Field("sep-actuation"), c.after);
        // Each case needs a fresh simulator and session. The session handle is reset so the
        // fixture's own TearDown does not end it again, and sim is dropped so the next Start
        // builds a new one.
        TearDown();
        session = 0xFF;
        sim.reset();
    }
}

// readPaths[16] is empty after a 16-coin read, so any edited path for coin 17 differs from it and
// is written in full, with 8 bytes.
TEST_F(SorterDevice, ProfessionalWithoutFlagWritesCoin17WithEightBytes) {
    Start("validator", kClassProfessional);
    ASSERT_TRUE(model.ReadFromDevice(context));
    model.paths[16] = {2, 3, 4, 5, 6, 7, 8, 1};
    ASSERT_TRUE(model.WriteToDevice(context));
    EXPECT_EQ(DevicePath(17), (std::vector<std::uint8_t>{2, 3, 4, 5, 6, 7, 8, 1}));
}

// On this class only the first exit of a changed path is sent; the remaining bytes stay as the
// device held them. A path changed only after its first exit is not sent at all. The custom sorter
// fields keep their zeros despite the edits.
TEST_F(SorterDevice, RestrictedValidatorChangesOnlyTheFirstExitAndNoCustomSorter) {
    Start("validator-restricted", kClassRestricted);
    ASSERT_TRUE(model.ReadFromDevice(context));
    const SorterPath before = model.readPaths[4];
    model.paths[4] = {7, 7, 7, 7, 7, 7, 7, 7}; // coin 5
    model.paths[5] = model.readPaths[5];
    model.paths[5][3] = 1; // coin 6: only a later exit changed
    model.actuation[0] = 7;
    model.times[0] = 500;
    SetDevicePath(6, {9, 9, 9, 9});
    ASSERT_TRUE(model.WriteToDevice(context));
    EXPECT_EQ(DevicePath(5), (std::vector<std::uint8_t>{7, before[1], before[2], before[3]}));
    EXPECT_EQ(DevicePath(6), (std::vector<std::uint8_t>{9, 9, 9, 9})) << "nothing sent";
    EXPECT_EQ(sim->Field("sep-actuation"), std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(sim->Field("sep-times"), std::vector<std::uint8_t>(16, 0));
}

// The failing custom sorter fields cannot fail the read or the write, because this class never
// asks for them.
TEST_F(SorterDevice, ChangeGiverReadsSixtyFourCoinsAndNoCustomSorter) {
    Start("validator-kg", kClassChangeGiver);
    sim->FailField("sep-actuation");
    sim->FailField("sep-times");
    SetDevicePath(64, {5, 6, 7, 8});
    ASSERT_TRUE(model.ReadFromDevice(context)) << "the custom sorter is not asked for";
    EXPECT_EQ(model.readPaths[63], (SorterPath{5, 6, 7, 8, 0, 0, 0, 0}));
    model.actuation[0] = 1;
    ASSERT_TRUE(model.WriteToDevice(context));
}

// The write reports failure, yet the override and the times after the failed actuation still reach
// the device: times[0] = 9 arrives as bytes 0, 9.
TEST_F(SorterDevice, FailedExchangesFailThePageButEveryOneIsTried) {
    Start("validator", kClassProfessional);
    ASSERT_TRUE(model.ReadFromDevice(context));
    sim->FailField("sep-actuation");
    model.actuation[0] = 1;
    model.times[0] = 9;
    model.overrideStatus = 0x33;
    EXPECT_FALSE(model.WriteToDevice(context));
    EXPECT_EQ(WithModel([](auto& m) { return m.sorterOverride; }), 0x33);
    EXPECT_EQ(sim->Field("sep-times")[1], 9) << "the times after the failed actuation";
}

} // namespace
} // namespace qv4hd
