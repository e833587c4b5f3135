// The data-key window's two workers on one key, without the window: the poll cycle on the poll
// worker's thread and reads of the audit memory on the command worker's thread, sharing the
// bus token, against the data-key simulator. Under ThreadSanitizer (label tsan) any race
// between them fails; here every command reads the whole image and the polling goes on.
#include "datakey/audit_block_builder.h"
#include "datakey/datakey_sim.h"
#include "harness/pty_device.h"
#include "model/KeyLink.h"
#include "model/PollCycle.h"
#include "pluginsupport/BusToken.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/PollWorker.h"
#include "testsupport/EventCounter.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace tallivon::test {
namespace {

class CountingSink : public IKeyStatusSink {
public:
    void KeyAnswered(const HJKeyInfo&) override { answers.Add(); }
    void KeyLost() override { losses.Add(); }

    testsupport::EventCounter answers;
    testsupport::EventCounter losses;
};

// The key on COM7 and the window's link to it.
class DataKeyWorkers : public ::testing::Test {
protected:
    void SetUp() override {
        key = std::make_unique<devsim::DataKeySim>(ports, "COM7");
        key->SetAuditMemory(devsim::BuildAuditMemory(
            {devsim::SampleAudit(21, 10), devsim::SampleAudit(22, 120)}));
        link = CKeyLink::Open(6);
        ASSERT_TRUE(link);
    }
    void TearDown() override {
        link.reset();
        key.reset();
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::DataKeySim> key;
    std::unique_ptr<CKeyLink> link;
};

TEST_F(DataKeyWorkers, PollingAndCommandsShareTheKey) {
    pluginsupport::CBusToken token;
    CountingSink sink;
    CPollCycle cycle(*link, token, sink);
    pluginsupport::CPollWorker poller([&] {
        cycle.RunOnce();
        return std::chrono::milliseconds(1);
    });
    poller.Start();
    ASSERT_TRUE(sink.answers.WaitFor(1));

    pluginsupport::CCommandWorker commands;
    for (int i = 0; i < 3; ++i) {
        std::promise<bool> done;
        ASSERT_TRUE(commands.Run([&] {
            bool ok = false;
            if (token.TakeWithin(std::chrono::seconds(30))) {
                // The simulator's own key, serial number 1001.
                ok = link->DownloadAuditImage(1001).status == AuditDownload::Status::Read;
                token.Release();
            }
            done.set_value(ok);
        }));
        EXPECT_TRUE(done.get_future().get()) << "command " << i;
        commands.Join();
    }
    EXPECT_TRUE(sink.answers.WaitFor(2)); // polling goes on after the commands
    poller.Stop();
    EXPECT_EQ(sink.losses.Count(), 0);
    EXPECT_TRUE(token.IsFree());
}

} // namespace
} // namespace tallivon::test
