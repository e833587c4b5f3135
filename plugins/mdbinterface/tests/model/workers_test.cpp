// The window's two workers on one interface, without the window: the poll cycle on the poll
// worker's thread and configuration reads on the command worker's thread, sharing the device
// lock, against the interface simulator. Under ThreadSanitizer (label tsan) any race between
// them fails; here every command gets the device's record and the polling goes on beside it.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>

#include "mdbinterface/mdb_interface_sim.h"
#include "model/DeviceLink.h"
#include "model/PollCycle.h"
#include "pluginsupport/BusToken.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/PollWorker.h"
#include "testsupport/EventCounter.h"

using namespace tq3mdb;
using devsim::MdbInterfaceSim;

namespace {

// Counts what the poll worker reports; read by the test's thread.
class CountingSink : public IPollSink {
public:
    void PollFailed() override { failures.Add(); }
    void Identified(const std::optional<std::string>&) override {}
    void ReadStarting() override {}
    void ConfigurationRead(const DeviceImage&) override { reads.Add(); }
    void ReadFailed() override { failures.Add(); }

    testsupport::EventCounter reads;
    testsupport::EventCounter failures;
};

TEST(MdbWorkers, PollingAndCommandsShareTheInterface) {
    devsim::PortsDirectory ports;
    MdbInterfaceSim sim{ports, "COM3"};
    std::uint8_t session = kNoSession;
    ASSERT_TRUE(StartSession(2, session));
    pluginsupport::CBusToken deviceLock;
    CountingSink sink;
    CPollCycle cycle(session, deviceLock, sink);
    std::atomic<int> cycles{0};
    {
        pluginsupport::CPollWorker poller([&] {
            cycle.RunOnce();
            ++cycles;
            return std::chrono::milliseconds(1);
        });
        poller.Start();
        ASSERT_TRUE(sink.reads.WaitFor(1));

        pluginsupport::CCommandWorker commands;
        for (int i = 0; i < 5; ++i) {
            std::promise<std::optional<DeviceImage>> read;
            ASSERT_TRUE(commands.Run([&] {
                std::optional<DeviceImage> image;
                if (deviceLock.TakeWithin(std::chrono::seconds(30))) {
                    image = ReadConfiguration(session);
                    cycle.ReadAgain(); // the window's own read asks the cycle for a fresh one
                    deviceLock.Release();
                }
                read.set_value(image);
            }));
            const std::optional<DeviceImage> image = read.get_future().get();
            commands.Join();
            ASSERT_TRUE(image) << "command " << i;
            EXPECT_EQ(*image, MdbInterfaceSim::FactoryRecord());
        }
        // The cycle goes on reading after each command's request for a fresh read.
        EXPECT_TRUE(sink.reads.WaitFor(2));
        poller.Stop();
    }
    EXPECT_EQ(sink.failures.Count(), 0);
    EXPECT_GT(cycles.load(), 1);
    EXPECT_TRUE(deviceLock.IsFree());
    EndSession(session);
}

} // namespace
