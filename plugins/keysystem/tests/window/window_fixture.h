// A host frame with its MDI area, a reader simulator on COM1 of a private ports folder, and a
// key-system window opened on it as the plug-in's start opens it: the port reserved, set up for
// the reader's protocol and opened, handed to the window, the window shown modelessly.
#pragma once

#include "event_wait.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "keysystem_modbus/modbus_reader_sim.h"
#include "model/ReaderSession.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"
#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

#include <pluginsupport/RS232Handler.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace reader_map = tolvane::reader_map;
namespace legacy_cmd = tolvane::legacy_cmd;

// Readable failure output for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace window_test {

using tolvane::CTolvaneNewDialog;

inline QString PaneText(const CTolvaneNewDialog* window, int pane) {
    return window->StatusPane(pane)->text();
}

// The port as the plug-in's start sets it up for each protocol.
inline CRS232Handler* OpenReaderPort(std::uint8_t kind, int portIndex = 0) {
    auto port = std::make_unique<CRS232Handler>();
    port->portIndex = portIndex;
    if (tolvane::IsModBus(kind)) {
        port->baudIndex = 4;
        port->readIntervalTimeout = 1;
        port->readTotalTimeoutMultiplier = 0;
        port->readTotalTimeoutConstant = 50;
    } else {
        port->baudIndex = 0;
        port->readIntervalTimeout = 100;
        port->readTotalTimeoutMultiplier = 10;
        port->readTotalTimeoutConstant = 100;
    }
    if (!port->Reserve() || !port->Open()) {
        return nullptr;
    }
    return port.release();
}

// True when nobody holds the port any more (it can be opened exclusively again).
inline bool PortIsFree(int portIndex = 0) {
    CRS232Handler probe;
    probe.portIndex = portIndex;
    probe.baudIndex = 4;
    if (!probe.Reserve() || !probe.Open()) {
        return false;
    }
    probe.Release();
    return true;
}

// How long a test waits for a whole read of the pages before it fails: some hundred exchanges
// at 9600 baud, which a heavily loaded machine can stretch to many seconds.
constexpr int kPagesReadLimitMs = 60000;

// Waits until the window shows the pages it loaded: the poll cycle has read them and the
// window has shown them and enabled its buttons. False, not a dangling window, when the window
// went meanwhile (a reader it could not identify closes it).
inline bool WaitForPagesShown(CTolvaneNewDialog* window) {
    const QPointer<CTolvaneNewDialog> shown(window);
    return WaitFor(
               [&] {
                   return shown.isNull() || (shown->Poll().pagesLoaded &&
                                             shown->StatusTextLabel()->text().isEmpty() &&
                                             shown->ConfigurationButton()->isEnabled());
               },
               kPagesReadLimitMs) &&
           !shown.isNull();
}

// Takes the bus token at a moment `button` is enabled: a poll cycle that greyed the page's
// buttons (a key read, a lost ping) gives them back before it gives back the token, so it is
// tried again, the poll cycle going on meanwhile, until both hold at once. False when they
// never do; true with the token held.
inline bool TakeTokenWhileEnabled(CTolvaneNewDialog* window, QAbstractButton* button) {
    return WaitFor(
        [&] {
            if (!window->BusToken().TryTake()) {
                return false;
            }
            if (button->isEnabled()) {
                return true;
            }
            window->BusToken().Release();
            return false;
        },
        kPagesReadLimitMs);
}

struct ReleaseCounter {
    int calls = 0;
    // Looks at the port and the reader as the host hears of the release (may be empty).
    std::function<void()> onRelease;
    static void Callback(void* arg) {
        auto* self = static_cast<ReleaseCounter*>(arg);
        ++self->calls;
        if (self->onRelease) {
            self->onRelease();
        }
    }
};

// A ModBus reader: firmware 02.07, bugfix 01.05, released 15/3/2031, Executive, two decimals.
inline void SeedModBusReader(devsim::ModbusReaderSim& sim, std::uint16_t mode = 0) {
    sim.SetRegister(reader_map::kFirmware, 0x0207);
    sim.SetRegister(reader_map::kReleaseDate, 0x3E6F);
    sim.SetRegister(reader_map::kBugfix, 0x0105);
    sim.SetRegister(reader_map::kOperatingMode, mode);
    sim.SetRegister(reader_map::kCurrency, 0x0205);
}

// A legacy reader: firmware 2, bugfix 49 (one short of the 120-price readers), released
// 15/3/2031, Executive, two decimals; a key
// lies in its field (a legacy reader keeps quiet while its field is empty, which costs every
// key probe its whole time-out).
inline void SeedLegacyReader(devsim::LegacyReaderSim& sim, std::uint8_t mode = 0) {
    sim.SetIdentity(mode, 2, 49, 0x3E6F);
    sim.SetRecord(legacy_cmd::kReadCurrency, {5, 2});
    devsim::LegacyReaderSim::KeyBanks key{};
    key[2][0] = 0x11;
    sim.InsertKey(key);
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        uikit::test::EnsureApplication();
        host = std::make_unique<QMainWindow>();
        area = new QMdiArea;
        host->setCentralWidget(area);
        host->resize(1200, 900);
        host->show();
    }
    ~WindowTest() override {
        host.reset(); // closes any window still open, as the host does at exit
    }

    // Opens a window on COM1 with the poll cycle shortened for the test.
    // Unless `waitIdentified` is false, returns once the reader has been identified (or the
    // window has gone because it could not be).
    CTolvaneNewDialog* Open(std::uint8_t kind, const tolvane::CTLNPageSet& pages = {},
                            std::uint16_t instance = 1, bool waitIdentified = true) {
        CRS232Handler* port = OpenReaderPort(kind);
        EXPECT_NE(port, nullptr);
        if (port == nullptr) {
            return nullptr;
        }
        auto* window = new CTolvaneNewDialog(
            std::make_unique<tolvane::CReaderSession>(kind, std::unique_ptr<CRS232Handler>(port)),
            pages, timing);
        window->SetStart({host.get(), 0, &ReleaseCounter::Callback, &released, instance});
        if (openSettings != nullptr) {
            window->SetPluginSettings(openSettings);
        }
        EXPECT_TRUE(window->ShowModeless());
        if (buildAllPages) {
            // Every reader page built as the window comes up, as if each tab had been shown.
            for (auto slot :
                 {tolvane::PageSlot::Mode, tolvane::PageSlot::Price, tolvane::PageSlot::BlackList,
                  tolvane::PageSlot::Validators, tolvane::PageSlot::Audit}) {
                window->ReaderPage()->Tabs()->Page(slot);
            }
        }
        // The reader is identified on a worker; a window that cannot identify it goes.
        QPointer<CTolvaneNewDialog> shown(window);
        if (!waitIdentified) {
            return window;
        }
        EXPECT_TRUE(WaitFor([&] { return shown.isNull() || shown->CommandsDone() >= 1; }));
        return shown;
    }

    // Opens a window with the plug-in's pages on a reader of `kind`, waits until they show,
    // forgets the messages that showing them caused, and makes `slot` the current tab; that
    // page (null when the window or the page is missing).
    template <class Page> Page* OpenOnPage(std::uint8_t kind, tolvane::PageSlot slot) {
        CTolvaneNewDialog* window = Open(kind, tolvane::LandedPages());
        if (window == nullptr || !WaitForPagesShown(window)) {
            ADD_FAILURE() << "the window did not show its pages";
            return nullptr;
        }
        boxes.Clear();
        auto* page = dynamic_cast<Page*>(window->ReaderPage()->Tabs()->Page(slot));
        if (page != nullptr) {
            window->ReaderPage()->Tabs()->SelectPage(page);
            window->PageTab()->setCurrentIndex(window->PageTab()->count() - 1);
        }
        return page;
    }

    // Clicks `button` as a user can, once it is enabled: the poll cycle disables the reader's
    // buttons while it reads a key that came into the field (on a loaded machine that read may
    // begin just before a click), and a click on a disabled button is lost. False when the
    // button stays disabled.
    static bool ClickWhenEnabled(QAbstractButton* button) {
        if (!WaitFor([&] { return button->isEnabled(); })) {
            return false;
        }
        button->click();
        return true;
    }
    // Clicks `button` and waits until the command it starts has ended and given the token back.
    bool ClickAndWait(CTolvaneNewDialog* window, QAbstractButton* button) {
        const std::uint32_t done = window->CommandsDone();
        return ClickWhenEnabled(button) && WaitFor([&] { return window->CommandsDone() > done; });
    }

    // Waits until the pages show what the poll cycle read and "Write M / P / V" is enabled.
    void AwaitPagesReloaded(CTolvaneNewDialog* window) {
        ASSERT_TRUE(WaitFor(
            [&] {
                return window->Poll().pagesLoaded &&
                       window->ReaderPage()->WriteAllButton()->isEnabled();
            },
            kPagesReadLimitMs));
    }
    // Presses "Write M / P / V" and waits until the pages show what was read back.
    void WriteAllAndReload(CTolvaneNewDialog* window) {
        ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->WriteAllButton()));
        AwaitPagesReloaded(window);
    }
    // Presses "Write M / P / V" on pages holding an entry they refuse: waits for the message
    // and for the buttons to come back, with no command started.
    void WriteAllRefused(CTolvaneNewDialog* window) {
        const std::uint32_t done = window->CommandsDone();
        window->ReaderPage()->WriteAllButton()->click();
        ASSERT_TRUE(WaitFor([&] {
            return !boxes.Boxes().empty() && window->ReaderPage()->WriteAllButton()->isEnabled();
        }));
        EXPECT_EQ(window->CommandsDone(), done) << "nothing was written";
        EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    }
    // Selects the reader page's tab `page` and saves a screenshot of the window.
    void ShowReaderTab(CTolvaneNewDialog* window, QWidget* page, const char* name) {
        window->ReaderPage()->Tabs()->SelectPage(page);
        window->PageTab()->setCurrentIndex(window->PageTab()->count() - 1);
        QApplication::processEvents();
        uikit::test::SaveScreenshot(window, name);
    }

    bool WaitForPing(const CTolvaneNewDialog* window, const QString& text) {
        return WaitFor(
            [&] { return PaneText(window, CTolvaneNewDialog::kPaneConnection) == text; });
    }

    tolvane::PollTiming timing{std::chrono::milliseconds(30), std::chrono::milliseconds(30)};
    // The plug-in settings Open hands a window before showing it (none when null).
    tolvane::IPluginSettings* openSettings = nullptr;
    // Open builds every reader page at once (a page is otherwise built when first shown).
    bool buildAllPages = false;
    devsim::PortsDirectory ports;
    uikit::test::MessageBoxRecorder boxes;
    std::unique_ptr<QMainWindow> host;
    QMdiArea* area = nullptr;
    ReleaseCounter released;
};

} // namespace window_test
