// Closing the key-system window while its poll cycle holds the bus token and is about to hand it
// to the window with its result (a key read, a reload of the pages), with an audit reset
// confirmed and waiting for that token, on a ModBus reader slow to carry out its commands: the
// close drops the poll's result on its way, and the token comes back with it, so the reset is
// carried out and the window goes, by Cancel and by the host's exit sweep.
#include "window_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "ui/AuditPage.h"

#include <QApplication>

#include <algorithm>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_AuditDialog;
using namespace tolvane::audit_page;

// How the poll cycle passes the token to the window.
enum class HandOver { KeyRead, Reload };
enum class Route { CancelButton, HostExitSweep };

class CloseHandOverTest : public WindowTest {
protected:
    // Requests the reader received that match `match`.
    static std::size_t Count(const devsim::ModbusReaderSim& sim,
                             const std::function<bool(const devsim::ModbusRequest&)>& match) {
        const std::vector<devsim::ModbusRequest> requests = sim.Requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), match));
    }
    static bool SetsReadBankCoil(const devsim::ModbusRequest& r) {
        return (r.function == 0x05 || r.function == 0x0F) && r.address == 0x000E;
    }
    static bool SetsResetTotalsCoil(const devsim::ModbusRequest& r) {
        return (r.function == 0x05 || r.function == 0x0F) && r.address == 0x000C;
    }
    static bool ReadsIdentity(const devsim::ModbusRequest& r) {
        return (r.function == 0x03 || r.function == 0x04) && r.address == reader_map::kFirmware;
    }
    // Waits for the reader's side only: this thread takes no event meanwhile, so that what the
    // poll cycle posts to the window stays queued, as on a busy window between two events.
    static bool WaitWithoutEvents(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }
};

TEST_F(CloseHandOverTest, AResetWaitingForATokenThePollHandsToAClosingWindowIsCarriedOut) {
    for (const HandOver handOver : {HandOver::KeyRead, HandOver::Reload}) {
        for (const Route route : {Route::CancelButton, Route::HostExitSweep}) {
            SCOPED_TRACE(std::string(handOver == HandOver::KeyRead ? "key read" : "reload") +
                         (route == Route::CancelButton ? ", Cancel" : ", exit sweep"));
            devsim::ModbusReaderSim sim(ports, "COM1");
            SeedModBusReader(sim);
            sim.SetRegister(reader_map::kTotalCounters + 1, 700);
            auto* page = OpenOnPage<CTLNReaderTabDialog_AuditDialog>(tolvane::kDeviceModBus,
                                                                     tolvane::PageSlot::Audit);
            ASSERT_NE(page, nullptr);
            CTolvaneNewDialog* window = page->Window();
            QPointer<CTolvaneNewDialog> open = window;
            const int releasedBefore = released.calls;
            QPushButton* reset = page->Button(kResetTotals);
            ASSERT_TRUE(WaitFor([&] { return reset->isEnabled() && window->BusToken().IsFree(); }));

            // The reader now takes 15 polls of a command's coil to carry it out: the poll's
            // key probe and key read hold the token for seconds.
            sim.SetCommandCompletion(devsim::CommandCompletion::AfterPolls, 15);
            sim.ClearRequests();
            if (handOver == HandOver::KeyRead) {
                sim.PlaceKey(*devsim::DemoKey("user"));
                // The probe that finds the key and the first bank of its read: the cycle under
                // way ends by handing the token to the window.
                ASSERT_TRUE(WaitWithoutEvents([&] { return Count(sim, SetsReadBankCoil) >= 2; }));
            } else {
                window->Poll().pagesLoaded = false; // the next cycle reloads the pages
                ASSERT_TRUE(WaitWithoutEvents([&] { return Count(sim, ReadsIdentity) >= 1; }));
            }
            ASSERT_FALSE(window->BusToken().IsFree()) << "the poll cycle holds the token";
            ASSERT_TRUE(reset->isEnabled());
            // However slow the loaded machine makes the reader's commands, the close's limit is
            // not what ends the wait here: the token must come back with the dropped result.
            window->SetCloseLimit(std::chrono::minutes(10));
            boxes.Clear();
            reset->click(); // confirmed: waits for the token
            if (route == Route::CancelButton) {
                window->CancelButton()->click();
            } else {
                EXPECT_TRUE(window->RequestClose());
            }
            ASSERT_TRUE(window->IsClosing());
            uikit::test::SaveScreenshot(window, "keysystem_close_while_poll_hands_over");

            ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs))
                << "the window never went";
            // The token came back as the poll's result was dropped: the reset was sent, and
            // nothing says it was not.
            EXPECT_GE(Count(sim, SetsResetTotalsCoil), 1u) << "the reset was never sent";
            const std::vector<QString> said = boxes.Texts();
            EXPECT_TRUE(std::none_of(said.begin(), said.end(), [](const QString& text) {
                return text.startsWith("The window closed before");
            })) << "the reset was dropped by the close";
            EXPECT_EQ(released.calls - releasedBefore, 1);
        }
    }
}

} // namespace
} // namespace window_test
