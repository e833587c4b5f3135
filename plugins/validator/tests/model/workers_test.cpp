// The validator window's monitor and its commands, without the window: the monitor cycle with
// every real page on the poll worker's thread, and writes of all pages (the window's Write) on
// the command worker's thread, each under the device lock as its own holder, against the
// validator simulator. Under ThreadSanitizer (label tsan) any race between them fails; here
// every write succeeds and the monitor reads the pages again afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "model/ChannelsModel.h"
#include "model/CoinsModel.h"
#include "model/DeviceLock.h"
#include "model/MonitorCycle.h"
#include "model/SorterModel.h"
#include "model/StatusModel.h"
#include "model/TestModel.h"
#include "model/TuningModel.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/PollWorker.h"
#include "real_pages.h"
#include "serilon/Serilon.h"
#include "testsupport/EventCounter.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

constexpr std::uint8_t kCom3 = 2;

// Counts what the monitor reports; read by the test's thread.
class CountingView : public IMonitorView {
public:
    void PollFailed() override { failures.Add(); }
    void Identified(const Identity&) override {}
    void PagesCleared() override {}
    void Reading(PageSlot) override {}
    void PagesRead(PageSnapshots) override { reads.Add(); }

    testsupport::EventCounter reads;
    testsupport::EventCounter failures;
};

using validator_test::RealPages;

TEST(ValidatorWorkers, MonitorAndWritesShareTheDevice) {
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator")};
    std::uint8_t session = 0xFF;
    ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
    std::atomic<bool> stop{false};
    PageContext context;
    context.session = session;
    context.stopRequested = [&stop] { return stop.load(); };
    CDeviceLock lock;
    CPageSet pages(RealPages());
    CountingView view;
    CMonitorCycle monitor(lock, pages, context, view);
    {
        pluginsupport::CPollWorker poller([&] {
            monitor.Run();
            return std::chrono::milliseconds(1);
        });
        poller.Start();
        ASSERT_TRUE(view.reads.WaitFor(1));

        pluginsupport::CCommandWorker commands;
        const int writer = 0; // the command's own holder of the device lock
        for (int i = 0; i < 2; ++i) {
            std::promise<bool> written;
            ASSERT_TRUE(commands.Run([&] {
                lock.Lock(&writer);
                const bool ok = pages.WriteAll(context, {});
                monitor.RequestRefresh(); // the window reads everything again after a write
                lock.Unlock(&writer);
                written.set_value(ok);
            }));
            EXPECT_TRUE(written.get_future().get()) << "write " << i;
            commands.Join();
        }
        EXPECT_TRUE(view.reads.WaitFor(2));
        stop = true;
        poller.Stop();
    }
    EXPECT_EQ(view.failures.Count(), 0);
    EXPECT_TRUE(lock.IsFree());
    CCT_EndSession(session);
}

} // namespace
} // namespace qv4hd
