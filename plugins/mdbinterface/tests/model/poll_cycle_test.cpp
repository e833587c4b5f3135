// The worker's cycle against the interface simulator: identification and the first read,
// quiet polling afterwards, losing the device and finding it again, failed reads.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "mdbinterface/mdb_interface_sim.h"
#include "model/DeviceLink.h"
#include "model/PollCycle.h"
#include "pluginsupport/BusToken.h"

using namespace tq3mdb;
using devsim::MdbInterfaceSim;
using devsim::cctalk::Reply;

namespace {

// Each IPollSink call is recorded as a short string in call order, so a test compares a cycle's
// reports with one Events list; Take hands the list over and empties it, so each check sees only
// what came after the previous Take.
class RecordingSink : public IPollSink {
public:
    void PollFailed() override { events.push_back("poll failed"); }
    void Identified(const std::optional<std::string>& code) override {
        // A product code that could not be read shows as "identified ?".
        events.push_back("identified " + code.value_or("?"));
    }
    void ReadStarting() override { events.push_back("reading"); }
    void ConfigurationRead(const DeviceImage& image) override {
        events.push_back("read");
        last = image;
    }
    void ReadFailed() override { events.push_back("read failed"); }
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    // Holds the image of the latest ConfigurationRead; zero-filled until one arrives.
    DeviceImage last{};
};

class PollCycleTest : public ::testing::Test {
protected:
    // Port number 2 is the simulator's "COM3".
    void SetUp() override { ASSERT_TRUE(StartSession(2, session)); }
    void TearDown() override { EndSession(session); }

    devsim::PortsDirectory ports;
    // Declared after ports, which it is built on, so ports is constructed first.
    MdbInterfaceSim sim{ports, "COM3"};
    std::uint8_t session = kNoSession;
    // The device lock shared with the cycle; a test takes it to act as a command holding the
    // device.
    pluginsupport::CBusToken lock;
    RecordingSink sink;
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(PollCycleTest, FirstCycleIdentifiesAndReadsLaterOnesOnlyPoll) {
    CPollCycle cycle(session, lock, sink);
    EXPECT_EQ(cycle.RunOnce(), CPollCycle::kRest);
    EXPECT_EQ(sink.Take(), (Events{"identified MDB INT REV 100", "reading", "read"}));
    EXPECT_EQ(sink.last, MdbInterfaceSim::FactoryRecord());
    sim.Slave().ClearRequests();
    // After the first cycle's identification and read, a cycle sends one simple poll and reports
    // nothing.
    cycle.RunOnce();
    EXPECT_TRUE(sink.Take().empty());
    ASSERT_EQ(sim.Slave().Requests().size(), 1u);
    EXPECT_EQ(sim.Slave().Requests()[0].header, MdbInterfaceSim::kSimplePoll);
    EXPECT_TRUE(lock.IsFree());
}

TEST_F(PollCycleTest, UnplugAndReplug) {
    CPollCycle cycle(session, lock, sink);
    cycle.RunOnce();
    sink.Take();
    sim.Unplug();
    cycle.RunOnce();
    // A silent device gives only "poll failed"; after the replug the cycle identifies and reads
    // again, as on a first cycle.
    EXPECT_EQ(sink.Take(), (Events{"poll failed"}));
    sim.Replug();
    cycle.RunOnce();
    EXPECT_EQ(sink.Take(), (Events{"identified MDB INT REV 100", "reading", "read"}));
}

TEST_F(PollCycleTest, FailedReadIsTriedAgainNextCycle) {
    CPollCycle cycle(session, lock, sink);
    // A 41-byte reply is refused, so the first cycle's read fails.
    sim.Slave().Script(MdbInterfaceSim::kReadBlock, {Reply::Ack(std::vector<std::uint8_t>(41))});
    cycle.RunOnce();
    EXPECT_EQ(sink.Take(), (Events{"identified MDB INT REV 100", "reading", "read failed"}));
    cycle.RunOnce();
    EXPECT_EQ(sink.Take(), (Events{"identified MDB INT REV 100", "reading", "read"}));
    cycle.ReadAgain(); // a failed read of the window's own
    cycle.RunOnce();
    // After ReadAgain the cycle reads without identifying again.
    EXPECT_EQ(sink.Take(), (Events{"reading", "read"}));
}

TEST_F(PollCycleTest, CycleLeavesTheDeviceAloneWhileACommandHoldsTheLock) {
    CPollCycle cycle(session, lock, sink);
    ASSERT_TRUE(lock.TryTake());
    sim.Slave().ClearRequests();
    // The cycle sends nothing while the lock is taken and asks to be run again.
    EXPECT_EQ(cycle.RunOnce(), CPollCycle::kLockRetry);
    EXPECT_TRUE(sim.Slave().Requests().empty());
    lock.Release();
}
