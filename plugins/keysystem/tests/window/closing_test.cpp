// Closing the window while its poll cycle reads the pages of a slow reader: the read ends at its
// next exchange, the user-interface thread never goes to the wire for it, and the host hears of
// the release once, after the last exchange, with the port already closed.
#include "window_fixture.h"

#include "uikit/test/ui_thread_wire_calls.h"

#include <QMdiSubWindow>

#include <future>

namespace {

using namespace window_test;
using tolvane::CTolvaneNewDialog;

enum class Route { CancelButton, HostCloseWindows };

TEST_F(WindowTest, ClosingDuringTheReadOfThePagesStopsItAtItsNextExchange) {
    for (Route route : {Route::CancelButton, Route::HostCloseWindows}) {
        SCOPED_TRACE(route == Route::CancelButton ? "Cancel" : "Close Window(s)");
        // A legacy reader at 9600 baud: reading its pages takes some hundred exchanges.
        devsim::LegacyReaderSim sim(ports, "COM1");
        SeedLegacyReader(sim);
        released.calls = 0;
        bool portFreeAtRelease = false;
        std::size_t commandsAtRelease = 0;
        released.onRelease = [&] {
            // The test's own look at the port goes to the line from a thread of its own, so that
            // the watch below sees only what the window does.
            portFreeAtRelease = std::async(std::launch::async, [] { return PortIsFree(); }).get();
            commandsAtRelease = sim.Commands().size();
        };
        QPointer<CTolvaneNewDialog> window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
        ASSERT_FALSE(window.isNull());
        const std::size_t identified = sim.Commands().size();
        ASSERT_TRUE(
            WaitFor([&] { return sim.Commands().size() > identified + 10; }, kPagesReadLimitMs));
        ASSERT_FALSE(window->Poll().pagesLoaded) << "the pages were read before the close";
        ASSERT_TRUE(window->CancelButton()->isEnabled());

        uikit::test::SaveScreenshot(window, "keysystem_window_reading_before_close");
        uikit::test::UiThreadWireCalls wireCalls;
        const std::size_t atClose = sim.Commands().size();
        if (route == Route::CancelButton) {
            window->CancelButton()->click();
        } else {
            EXPECT_TRUE(window->RequestClose());
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(wireCalls.Calls(), std::vector<std::string>{}) << "on the window's thread";

        EXPECT_EQ(released.calls, 1);
        EXPECT_TRUE(portFreeAtRelease);
        EXPECT_EQ(commandsAtRelease, sim.Commands().size()) << "an exchange after the release";
        // The exchange on the line when the window closed may end, and the reader may still be
        // working through what came just before; a read that went on would add a hundred.
        EXPECT_LT(sim.Commands().size(), atClose + 10);
        released.onRelease = nullptr;
    }
}

} // namespace
