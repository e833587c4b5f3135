// File > Exit while a key-system window writes its pages to a 120-line legacy reader that has
// stopped answering: the exit waits for the write up to its limit, then its box names the write
// as not completed, and the write stops at its next exchange, so that the program ends at once
// instead of trying every price on a silent line.
#include "host/host_resources.h"
#include "host/main_frame.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/resources.h"
#include "window_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <optional>

namespace {

using namespace window_test;
using tolvane::CTolvaneNewDialog;

// The application comes before any widget of the fixture.
struct Application {
    Application() { uikit::test::EnsureApplication(); }
};

bool Sent(const devsim::LegacyReaderSim& sim, std::uint8_t command) {
    const std::vector<std::uint8_t> commands = sim.Commands();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

class HostExitTest : public ::testing::Test {
protected:
    HostExitTest() {
        QApplication::setQuitOnLastWindowClosed(false);
        frame.resize(1000, 700);
        frame.show();
    }
    ~HostExitTest() override { QApplication::setQuitOnLastWindowClosed(true); }

    Application application;
    testsupport::TempDir home;
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::LegacyReaderSim sim{ports, "COM1"};
    ReleaseCounter released;
    uikit::CResourceModule texts{pantegra::HostResourceTables()};
    pantegra::CMainFrame frame{texts};
};

TEST_F(HostExitTest, PastItsLimitAWriteOnASilentLineIsNamedAndStopsAtItsNextExchange) {
    SeedLegacyReader(sim);
    sim.SetIdentity(0, 2, 50, 0x3E6F); // a firmware with 120 price lines
    sim.SetExtended(true);
    // The exit's box, and how many bytes the reader had had from the program when it came.
    std::optional<std::size_t> bytesAtBox;
    std::vector<QString> texts;
    const uikit::MessageBoxHook previous =
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            texts.push_back(box.text);
            if (box.text.startsWith("These windows did not finish closing")) {
                bytesAtBox = sim.Device().HostBytes().size();
            }
            return uikit::IDOK;
        });

    CRS232Handler* port = OpenReaderPort(tolvane::kDeviceLegacy);
    ASSERT_NE(port, nullptr);
    QPointer<CTolvaneNewDialog> window = new CTolvaneNewDialog(
        std::make_unique<tolvane::CReaderSession>(tolvane::kDeviceLegacy,
                                                  std::unique_ptr<CRS232Handler>(port)),
        tolvane::LandedPages(), tolvane::PollTiming{std::chrono::milliseconds(30)});
    window->SetStart({&frame, 0, &ReleaseCounter::Callback, &released, 1});
    ASSERT_TRUE(window->ShowModeless());
    // The pages the write sends, built as if each tab had been shown.
    for (auto slot :
         {tolvane::PageSlot::Mode, tolvane::PageSlot::Price, tolvane::PageSlot::Validators}) {
        window->ReaderPage()->Tabs()->Page(slot);
    }
    ASSERT_TRUE(WaitForPagesShown(window));
    const QString title = window->SubWindow()->windowTitle();

    window->ReaderPage()->WriteAllButton()->click();
    // The prices are on their way when the reader stops answering.
    ASSERT_TRUE(
        WaitFor([&] { return Sent(sim, legacy_cmd::kWriteExtendedPrice); }, kPagesReadLimitMs));
    sim.InjectFault(devsim::LegacyFault::Silence);
    frame.SetExitLimit(std::chrono::milliseconds(200));
    frame.Command(pantegra::kIdAppExit)->trigger();
    ASSERT_TRUE(WaitFor([&] { return !frame.isVisible(); }, kPagesReadLimitMs));
    uikit::SetMessageBoxHook(previous);

    ASSERT_TRUE(bytesAtBox.has_value()) << "no exit box";
    const QString box = texts.back();
    EXPECT_TRUE(box.contains(title + ": \"Write M / P / V\" was not completed."))
        << box.toStdString();
    // The program ends by destroying what is left: the write's worker has to end first.
    if (!window.isNull()) {
        delete window->SubWindow();
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(released.calls, 1);
    // At most the exchange on the line when the exit stopped waiting: a write that went on
    // would try each of the 240 prices.
    EXPECT_LE(sim.Device().HostBytes().size(), *bytesAtBox + 8);
}

} // namespace
