// The host's Window > Windows... "Close Window(s)" and File > Exit while a key-system window
// writes its pages ("Write M / P / V"): the window waits for the write in flight and then goes,
// so the reader holds each page either whole or untouched, never half of it. Each test page
// writes four values of its own to the reader; one of them may stop after its first value until
// the test lets it go on, so that the host's close lands in the middle of that page.
#include "host/host_resources.h"
#include "host/main_frame.h"
#include "host/windows_dlg.h"
#include "test_pages.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "uikit/resources.h"
#include "window_fixture.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <condition_variable>
#include <mutex>
#include <string>

namespace {

using namespace window_test;
using tolvane::CTolvaneNewDialog;

constexpr int kValuesPerPage = 4;
const std::map<std::string, std::uint16_t> kFirstValue{
    {"mode", 0xA100}, {"price", 0xA200}, {"validators", 0xA300}};

// Holds one page's write after its first value until the test opens it.
class PageGate {
public:
    explicit PageGate(std::string page) : page_(std::move(page)) {}
    void Pass(const std::string& page) {
        if (page != page_) {
            return;
        }
        std::unique_lock hold(lock_);
        waiting_ = true;
        open_.wait(hold, [this] { return opened_; });
    }
    bool Waiting() const {
        std::lock_guard hold(lock_);
        return waiting_;
    }
    void Open() {
        std::lock_guard hold(lock_);
        opened_ = true;
        open_.notify_all();
    }

private:
    const std::string page_;
    mutable std::mutex lock_;
    std::condition_variable open_;
    bool waiting_ = false;
    bool opened_ = false;
};

enum class HostClose { CloseWindows, Exit };

struct Case {
    HostClose how;
    const char* heldPage; // "" closes right after the click
    // The poll cycle (here the test) holds the bus token as Write M / P / V is pressed: the
    // write waits for it when the close begins.
    bool waitsForReader = false;
};

// The application comes before any widget of the fixture.
struct Application {
    Application() { uikit::test::EnsureApplication(); }
};

class HostClosingTest : public ::testing::TestWithParam<Case> {
protected:
    HostClosingTest() {
        QApplication::setQuitOnLastWindowClosed(false);
        frame.resize(1000, 700);
        frame.show();
        for (const auto& [page, first] : kFirstValue) {
            pages.scripts[page].write = [this, page = page,
                                         first = first](tolvane::CProtocolManager& manager) {
                for (int i = 0; i < kValuesPerPage; ++i) {
                    manager.WriteEnabledKeys(static_cast<std::uint16_t>(first + i));
                    if (i == 0) {
                        gate.Pass(page);
                    }
                }
            };
        }
    }
    ~HostClosingTest() override {
        gate.Open(); // a failed test must not leave a worker waiting
        QApplication::setQuitOnLastWindowClosed(true);
    }

    CTolvaneNewDialog* OpenLoaded() {
        CRS232Handler* port = OpenReaderPort(tolvane::kDeviceModBus);
        if (port == nullptr) {
            ADD_FAILURE() << "COM1 did not open";
            return nullptr;
        }
        auto* window = new CTolvaneNewDialog(
            std::make_unique<tolvane::CReaderSession>(tolvane::kDeviceModBus,
                                                      std::unique_ptr<CRS232Handler>(port)),
            pages.Factories(), tolvane::PollTiming{std::chrono::milliseconds(30)});
        window->SetStart({&frame, 0, &ReleaseCounter::Callback, &released, 1});
        window->SetPluginSettings(&settings);
        EXPECT_TRUE(window->ShowModeless());
        EXPECT_TRUE(WaitFor([&] {
            return window->Poll().pagesLoaded &&
                   window->ReaderPage()->WriteAllButton()->isEnabled();
        }));
        return window;
    }

    void CloseFromTheHost(HostClose how) {
        if (how == HostClose::Exit) {
            frame.Command(pantegra::kIdAppExit)->trigger();
            return;
        }
        pantegra::CWindowsDlg windows(frame.MdiArea(), texts, &frame);
        windows.List()->selectAll();
        windows.OnCloseWindows();
    }

    // How many of a page's values reached the reader.
    int ValuesWritten(const std::string& page) const {
        const std::uint16_t first = kFirstValue.at(page);
        int count = 0;
        for (const devsim::ModbusRequest& request : sim.Requests()) {
            if (request.function == 6 && request.word >= first &&
                request.word < first + kValuesPerPage) {
                ++count;
            }
        }
        return count;
    }

    Application application;
    testsupport::TempDir home;
    testsupport::ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim{ports, "COM1"};
    uikit::test::MessageBoxRecorder boxes;
    TestPageSet pages;
    TestSettings settings;
    PageGate gate{GetParam().heldPage};
    ReleaseCounter released;
    uikit::CResourceModule texts{pantegra::HostResourceTables()};
    pantegra::CMainFrame frame{texts};
};

TEST_P(HostClosingTest, EveryPageIsWrittenWholeOrNotAtAll) {
    const Case& c = GetParam();
    SeedModBusReader(sim);
    QPointer<CTolvaneNewDialog> window = OpenLoaded();
    ASSERT_FALSE(window.isNull());
    sim.ClearRequests();

    QPushButton* writeAll = window->ReaderPage()->WriteAllButton();
    if (c.waitsForReader) {
        ASSERT_TRUE(TakeTokenWhileEnabled(window, writeAll));
    }
    boxes.Clear();
    writeAll->click();
    const bool held = *c.heldPage != '\0';
    if (held) {
        ASSERT_TRUE(WaitFor([&] { return gate.Waiting(); }));
    }
    CloseFromTheHost(c.how);
    if (c.waitsForReader) {
        window->BusToken().Release();
    }
    if (held) {
        // The window stays, saying so, until the page it is writing is whole.
        EXPECT_FALSE(window.isNull());
        EXPECT_EQ(window->StatusTextLabel()->text(), "Please wait...");
        EXPECT_TRUE(frame.isVisible());
        uikit::test::SaveScreenshot(&frame, QStringLiteral("keysystem_host_closing_during_write_") +
                                                c.heldPage);
        gate.Open();
    }
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    if (c.how == HostClose::Exit) {
        ASSERT_TRUE(WaitFor([&] { return !frame.isVisible(); }));
    } else {
        EXPECT_TRUE(frame.isVisible());
    }

    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(PortIsFree());
    for (const auto& [page, first] : kFirstValue) {
        const int written = ValuesWritten(page);
        EXPECT_TRUE(written == 0 || written == kValuesPerPage)
            << page << ": " << written << " of " << kValuesPerPage << " values written";
        if (held || c.waitsForReader) {
            EXPECT_EQ(written, kValuesPerPage) << page << ": a write asked for ends whole";
        }
    }
    if (c.waitsForReader) {
        // The window's outcome line went with it: the outcome is said in a box.
        const std::vector<QString> said = boxes.Texts();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said.front().startsWith("Written: ")) << said.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    DuringWriteAll, HostClosingTest,
    ::testing::Values(Case{HostClose::CloseWindows, ""}, Case{HostClose::CloseWindows, "mode"},
                      Case{HostClose::CloseWindows, "price"},
                      Case{HostClose::CloseWindows, "validators"}, Case{HostClose::Exit, ""},
                      Case{HostClose::Exit, "mode"}, Case{HostClose::Exit, "price"},
                      Case{HostClose::Exit, "validators"}, Case{HostClose::CloseWindows, "", true},
                      Case{HostClose::Exit, "", true}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.how == HostClose::Exit ? "Exit" : "CloseWindows") + "_" +
               (info.param.waitsForReader      ? "WaitingForTheReader"
                : *info.param.heldPage != '\0' ? info.param.heldPage
                                               : "AtOnce");
    });

} // namespace
