// The data-key window's two workers on one key, without the window: the poll cycle on the poll
// worker's thread and reads of the audit memory on the command worker's thread, sharing the
// bus token, against the data-key simulator. Under ThreadSanitizer (label tsan) any race
// between them fails; here every command reads the whole image and the polling goes on.
#include "key_fixture.h"

#include "model/PollCycle.h"
#include "pluginsupport/BusToken.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/PollWorker.h"
#include "testsupport/EventCounter.h"

#include <atomic>
#include <future>

namespace tallivon::test {
namespace {

class CountingSink : public IKeyStatusSink {
public:
    void KeyAnswered(const HJKeyInfo&) override { answers.Add(); }
    void KeyLost() override { losses.Add(); }

    testsupport::EventCounter answers;
    testsupport::EventCounter losses;
};

using DataKeyWorkers = KeyFixture;

TEST_F(DataKeyWorkers, PollingAndCommandsShareTheKey) {
    pluginsupport::CBusToken token;
    CountingSink sink;
    CPollCycle cycle(port, manager, token, sink);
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
                std::uint32_t length = 0;
                Bytes image(64 * 1024);
                ok = manager.ReadAuditImageLength(length) &&
                     manager.ReadAuditImage(image.data(), static_cast<std::uint32_t>(image.size()),
                                            length);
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
