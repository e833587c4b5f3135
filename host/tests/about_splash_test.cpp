// The About box with real fixture plug-ins, the splash window, and the update check's
// messages and download address, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "fake_host_ui.h"
#include "fixture_control.h"
#include "host/about_dlg.h"
#include "host/host_resources.h"
#include "host/host_update_check.h"
#include "host/pantegra_app.h"
#include "host/splash_wnd.h"
#include "test_hive.h"
#include "tiny_http_server.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/widget_text.h"

namespace {

using hosttest::FixtureCalls;
using hosttest::ScopedEnv;
using hosttest::TinyHttpServer;
using pantegra::CAboutDlg;
using pantegra::CSplashWnd;

// A second fixture plug-in beside the shared serial one. Its third field is the name the grid
// shows. SetUp clears FIXTURE_CHG_VERSION, which the first test sets to make this plug-in report
// no version.
constexpr hosttest::Fixture kChange{"CHG", FIXTURE_CHG_PATH, "Change Device"};

// Each test gets its own hive, recording host UI and application. app is declared after ui because
// it is built on it, and texts supplies the resource tables the About box reads its strings from.
class AboutTest : public testing::Test {
protected:
    // The application object must exist before any widget is made.
    void SetUp() override {
        uikit::test::EnsureApplication();
        // Resetting the fixtures empties the call logs that FixtureCalls reads. The variable is
        // unset so a value left by an earlier test does not silence the change plug-in.
        hosttest::ResetFixtures();
        ::unsetenv("FIXTURE_CHG_VERSION");
    }

    // Loads the registered fixtures the way start-up does.
    void Load() {
        // The hive is written first because LoadRegisteredDevices reads the registered plug-ins
        // from it; plug-ins added after this call are not loaded.
        hive.Write();
        ASSERT_TRUE(app.LoadRegisteredDevices());
    }

    // The grid's rows as "name|version|build".
    static std::vector<std::string> Rows(const uikit::CGridCtrl& grid) {
        // Row 0 is the fixed header row, so it comes first. An empty cell leaves two bars side by
        // side, as in "Change Device||".
        std::vector<std::string> rows;
        for (int r = 0; r < grid.GetRowCount(); ++r) {
            rows.push_back((grid.GetItemText(r, 0) + "|" + grid.GetItemText(r, 1) + "|" +
                            grid.GetItemText(r, 2))
                               .toStdString());
        }
        return rows;
    }

    hosttest::TestHive hive;
    hosttest::FakeHostUi ui;
    pantegra::CPantegraApp app{ui};
    uikit::CResourceModule texts{pantegra::HostResourceTables()};
};

TEST_F(AboutTest, GridShowsWhatEachPluginReportsEveryTimeTheBoxOpens) {
    hive.AddPlugin("Serial-Release", hosttest::kSerial.name, hosttest::kSerial.path, 1);
    // This plug-in is registered second, yet its row comes first in the expected grid, so row
    // order does not follow the order of registration.
    hive.AddPlugin("Change-Release", kChange.name, kChange.path, 3);
    Load();

    // CopyDeviceTable must come before OnInitDialog, which fills the grid from the copied table
    // and asks each plug-in for its version.
    CAboutDlg about(texts);
    about.CopyDeviceTable(app.Devices());
    about.OnInitDialog();
    EXPECT_EQ(about.windowTitle(), "About Pantegra");
    // The test program's own version block.
    EXPECT_EQ(about.VersionText()->text(), "2.1.7.0 - Build 24/10/2012/0");
    const uikit::CGridCtrl& grid = *about.Grid();
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    // The first column is fixed at 205 pixels and the other two are at least 70, wide enough that
    // row 1's build date is not cut.
    EXPECT_EQ(grid.GetColumnWidth(0), 205);
    EXPECT_GE(grid.GetColumnWidth(1), 70);
    EXPECT_GE(grid.GetColumnWidth(2), 70);
    EXPECT_FALSE(grid.IsTextCut(1, 2));
    EXPECT_EQ(grid.GetRowHeight(1), 20);
    EXPECT_EQ(grid.GetDefaultBkColour(), QColor(255, 255, 224));
    EXPECT_EQ(Rows(grid), (std::vector<std::string>{"Device|Version|Build",
                                                    "Change Device|1.18.1 - 0|22-11-2010",
                                                    "Serial Device|3.2.1 - 7|24-10-2012"}));
    // The box must be shown so it is laid out and painted before the screenshot.
    about.show();
    uikit::test::SaveScreenshot(&about, "host_about_box");

    // A plug-in that reports nothing keeps its name and empty cells; each opening asks again.
    ::setenv("FIXTURE_CHG_VERSION", "0", 1);
    CAboutDlg again(texts);
    again.CopyDeviceTable(app.Devices());
    again.OnInitDialog();
    EXPECT_EQ(Rows(*again.Grid())[1], "Change Device||");
    // Two openings gave two "version" calls, so the versions are not kept in the device table
    // between openings.
    EXPECT_EQ(FixtureCalls(kChange), (std::vector<std::string>{"version", "version"}));
}

// A plug-in's name from the registry and the version from the program's file show as they are,
// never as markup: the brackets of "<b>...</b>" are read in the grid, in the cell's tip and in
// the version line.
TEST_F(AboutTest, NamesAndVersionsFromFilesShowLiterally) {
    // Tags and an HTML entity together: read as rich text, this would show as "Bold & Device"
    // instead of the raw string.
    const QString name = "<b>Bold</b> &amp; <i>Device</i>";
    hive.AddPlugin("Serial-Release", name.toStdString(), hosttest::kSerial.path, 1);
    Load();
    CAboutDlg about(texts);
    about.CopyDeviceTable(app.Devices());
    about.OnInitDialog();
    about.show();
    uikit::CGridCtrl& grid = *about.Grid();
    EXPECT_EQ(grid.GetItemText(1, 0), name);

    // The tip of a name cut by a narrow column.
    grid.SetColumnWidth(0, 40);
    // Asserted so that the tip below is checked only on a name that is really cut.
    ASSERT_TRUE(grid.IsTextCut(1, 0));
    const QRect cell = grid.GetCellRect(1, 0);
    // The event carries the cell centre both in viewport coordinates and on screen. It goes to the
    // viewport because that is the widget the grid's cells are painted on.
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    // ShownText with Qt::AutoText renders the tip the way a tooltip picks its format, so equality
    // with the raw name means the tags were kept as text.
    EXPECT_EQ(uikit::test::ShownText(QToolTip::text(), Qt::AutoText), name);
    // Hidden so the tip does not stay up into the screenshot or later tests.
    QToolTip::hideText();

    // The line the program's version block fills.
    const QString version = "<b>2</b>.1.7.0 - Build <i>24/10/2012/0</i>";
    // The label is fed a version containing tags by hand, to see how it shows brackets.
    about.VersionText()->setText(version);
    EXPECT_EQ(uikit::test::ShownText(about.VersionText()), version);
    // The column gets its normal width back so the screenshot shows the whole name.
    grid.SetColumnWidth(0, 205);
    uikit::test::SaveScreenshot(&about, "host_about_box_literal_texts");
}

TEST_F(AboutTest, WithoutPluginsOnlyTheHeaderRowAndTheLinkOpensTheMakersSite) {
    CAboutDlg about(texts);
    about.CopyDeviceTable({});
    about.OnInitDialog();
    EXPECT_EQ(Rows(*about.Grid()), std::vector<std::string>{"Device|Version|Build"});

    std::vector<std::string> opened;
    // The opener stands in for the browser launcher: it records the address it is given and
    // reports that it started.
    about.SetOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    auto* link = qobject_cast<QLabel*>(uikit::FindControl(&about, pantegra::kAboutLinkId));
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->text().contains("Velmora Group"));
    // The signal is emitted with an empty string, yet the maker's address reaches the opener, so
    // the box opens its own address whatever the link argument is.
    emit link->linkActivated(QString());
    EXPECT_EQ(opened, std::vector<std::string>{pantegra::kMakerWebAddress});
}

// The box as the user sees it: the link reads as the maker's name, not as markup, and a click
// on it hands the maker's address to the browser.
TEST_F(AboutTest, TheShownLinkReadsAsTheMakersNameAndAClickOpensItsAddress) {
    CAboutDlg about(texts);
    about.CopyDeviceTable({});
    about.OnInitDialog();
    std::vector<std::string> opened;
    about.SetOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    about.show();
    // Waiting for exposure lays the label out before the click, so its contents rectangle is real.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    auto* link = qobject_cast<QLabel*>(uikit::FindControl(&about, pantegra::kAboutLinkId));
    ASSERT_NE(link, nullptr);
    // Rich text makes the link draw as a link; the next check shows that only the maker's name
    // appears, with no tags.
    EXPECT_EQ(link->textFormat(), Qt::RichText);
    EXPECT_EQ(uikit::test::ShownText(link).toStdString(), "Velmora Group");
    uikit::test::SaveScreenshot(&about, "host_about_link");

    // On the first letters of the name.
    const QPoint onName(link->contentsRect().left() + 4, link->contentsRect().center().y());
    // A real click goes through the label's own link handling, unlike the emitted signal in the
    // previous test.
    QTest::mouseClick(link, Qt::LeftButton, {}, onName);
    EXPECT_EQ(opened, std::vector<std::string>{pantegra::kMakerWebAddress});
}

// No opener could be started (no xdg-open on the machine): the link says so.
TEST_F(AboutTest, LinkThatCannotBeOpenedSaysWhy) {
    CAboutDlg about(texts);
    about.CopyDeviceTable({});
    about.OnInitDialog();
    // An opener that reports it could not start.
    about.SetOpener([](const std::string&) { return false; });
    // The recorder answers every box with OK and keeps what each one asked, so the test can read
    // the single warning.
    uikit::test::MessageBoxRecorder boxes(uikit::IDOK);
    auto* link = qobject_cast<QLabel*>(uikit::FindControl(&about, pantegra::kAboutLinkId));
    ASSERT_NE(link, nullptr);
    emit link->linkActivated(QString());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith("The address could not be opened"));
    // The message both says why and ends with the address, so the user can open it by hand.
    EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(pantegra::kMakerWebAddress));
}

// Only one splash exists at a time, so every test ends by hiding it.
class SplashTest : public testing::Test {
protected:
    void SetUp() override { uikit::test::EnsureApplication(); }
    void TearDown() override {
        // Hiding frees the single slot for the next test. Posted deferred deletions are then run,
        // so any window scheduled for deletion is destroyed before the next test starts.
        CSplashWnd::HideSplashScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SplashTest, ShowsTheProgramsVersionAndLegalNotice) {
    QMainWindow frame;
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, &frame));
    CSplashWnd* splash = CSplashWnd::Instance();
    ASSERT_NE(splash, nullptr);
    // A second call while one splash is up is refused.
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen()); // one at a time
    // Compared exactly, including the leading space and the two spaces after "Release".
    EXPECT_EQ(splash->VersionText(), " Release  2.1.7.0 - Build 24/10/2012/0");
    EXPECT_EQ(splash->LegalNotice(), "Copyright (C) 2026 Velmora Group. All rights reserved.");
    EXPECT_TRUE(splash->isVisible());
    splash->repaint();
    // With a notice that fits, the window keeps this size.
    EXPECT_EQ(splash->size(), QSize(632, 475));
    uikit::test::SaveScreenshot(splash, "host_splash");
}

TEST_F(SplashTest, MissingOrWideLegalNotice) {
    // SPLASH_NO_LEGAL leaves the notice empty but keeps the normal version line.
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, nullptr, SPLASH_NO_LEGAL));
    EXPECT_EQ(CSplashWnd::Instance()->LegalNotice(), "");
    EXPECT_EQ(CSplashWnd::Instance()->VersionText(), " Release  2.1.7.0 - Build 24/10/2012/0");
    // Hidden first, since a second show would be refused while this one is up.
    CSplashWnd::HideSplashScreen();

    // SPLASH_WIDE_LEGAL switches to other texts and another version block, with a notice longer
    // than the window is wide.
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, nullptr, SPLASH_WIDE_LEGAL));
    CSplashWnd* splash = CSplashWnd::Instance();
    // The first translation's texts.
    EXPECT_TRUE(splash->LegalNotice().startsWith("Copyright (C) 2026 Velmora Group. Tutti"));
    EXPECT_EQ(splash->VersionText(), " Release  3.0.0.0 - Build 1/2/2030/4");
    splash->repaint();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    // The notice is measured in the font the splash is expected to draw it in: 14-pixel Arial.
    const int wide = QFontMetrics(font).horizontalAdvance(splash->LegalNotice());
    ASSERT_GT(wide, 632);
    // A notice wider than 632 pixels widens the window to its advance plus 50. For an advance of
    // 700 the splash is 750 wide, while the height stays 475.
    EXPECT_EQ(splash->width(), wide + 50);
    EXPECT_EQ(splash->height(), 475);
    uikit::test::SaveScreenshot(splash, "host_splash_wide_notice");
}

TEST_F(SplashTest, FirstKeyPressOrClickClosesTheSplashAndGoesNoFurther) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    button->move(0, 40);
    window.show();
    QSignalSpy clicks(button, &QPushButton::clicked);

    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, &window));
    // The first key closes the splash and goes no further: the edit stays empty.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    EXPECT_EQ(edit->text(), "");
    // With the splash gone, the next key reaches the edit as usual.
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(edit->text(), "b");

    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, &window));
    // A click likewise closes the splash without clicking the button; only the second click
    // counts.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SplashTest, AShortcutKeyOnlyClosesTheSplash) {
    QMainWindow frame;
    auto* action = new QAction(QStringLiteral("New"), &frame);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    frame.addAction(action);
    frame.show();
    // The frame must be the active window so the key goes through its shortcut handling.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QSignalSpy triggered(action, &QAction::triggered);

    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, &frame));
    // Sent to the window handle so the press takes the route a real one does, shortcut matching
    // included.
    QTest::keyClick(frame.windowHandle(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    // The shortcut did not fire: the press was spent on closing the splash.
    EXPECT_EQ(triggered.count(), 0);
    // The window manager gives the frame the keyboard back; the next press is a shortcut.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(frame.windowHandle(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

// A message box during start-up: the splash steps aside when it appears, and one click on OK
// closes the box (the splash must not take that click).
TEST_F(SplashTest, OneClickClosesAStartUpMessageBox) {
    QMainWindow frame;
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, &frame));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pantegra"),
                    QStringLiteral("Not all registered devices have been linked correctly"),
                    QMessageBox::Ok);
    // clicks counts the ticks that find the box up, starting with the one that clicks OK.
    int clicks = 0;
    bool splashGoneWhenShown = false;
    // Clicks OK once when the box is up; should it stay open, closes it after 5 s so the test
    // ends either way.
    QTimer clicker;
    clicker.setInterval(10);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        // Ticks that come before exec shows the box do nothing.
        if (!box.isVisible()) {
            return;
        }
        if (clicks == 0) {
            // Recorded at the first tick with the box up, before the click.
            splashGoneWhenShown = CSplashWnd::Instance() == nullptr;
            uikit::test::SaveScreenshot(&box, "host_splash_message_box");
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            ++clicks;
        } else if (clicks++ > 500) {
            box.done(QMessageBox::Cancel);
        }
    });
    clicker.start();
    // exec runs the local event loop in which the timer fires.
    const int answer = box.exec();
    clicker.stop();
    EXPECT_EQ(answer, QMessageBox::Ok) << "the first click did not reach the box";
    // One means no tick after the click still found the box visible.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(splashGoneWhenShown) << "the splash stayed up over the message box";
}

TEST_F(SplashTest, ClosesItselfWhenItsTimeIsUp) {
    // The last argument gives the splash a short time to live. The wait below allows up to 5000 ms
    // for it to go.
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen({}, nullptr, {}, 50));
    // A QPointer turns null when the widget is destroyed, so the wait sees the window deleted, not
    // merely hidden.
    QPointer<CSplashWnd> splash = CSplashWnd::Instance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
}

class HostUpdateCheckTest : public testing::Test {
protected:
    void SetUp() override { uikit::test::EnsureApplication(); }

    // Runs the check against a server offering `file`, answering the question with `answer`.
    std::vector<std::string> Run(const std::string& file, int answer, bool openerStarts = true) {
        // The server answers every request with the given text as its body, so an empty text gives
        // an empty answer.
        TinyHttpServer server([file](TinyHttpServer&, int fd, const std::string&) {
            TinyHttpServer::Send(fd, TinyHttpServer::Ok(file));
        });
        // Every box the check raises gets answer and is recorded.
        uikit::test::MessageBoxRecorder boxes(answer);
        // The current version is given as four comma-separated numbers; the served file has the
        // same four fields separated by bars, then the download address and a closing bar. With
        // "24|10|2012|0|…" the program is up to date; with "25|10|2012|0|…" an update is offered.
        pantegra::CHostUpdateCheck check(nullptr, texts, "24, 10, 2012, 0", {});
        std::vector<std::string> opened;
        check.SetOpener([&](const std::string& address) {
            opened.push_back(address);
            return openerStarts;
        });
        check.Check(server.Url("/ptver.txt"));
        // Copied before the recorder goes out of scope at the end of Run.
        shown = boxes.Boxes();
        return opened;
    }

    // Both spellings of the variable list the loopback address, so a proxy set in the environment
    // does not carry the request away from the local server.
    ScopedEnv noProxy_{"no_proxy", "127.0.0.1"};
    ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1"};
    uikit::CResourceModule texts{pantegra::HostResourceTables()};
    std::vector<uikit::MessageBoxRequest> shown;
};

TEST_F(HostUpdateCheckTest, NewerReleaseOpensOnlyAWebAddressAndOnlyOnYes) {
    struct Case {
        std::string address;
        int answer;
        std::vector<std::string> opened;
    };
    // Only the https address answered Yes is opened. No opens nothing, and a file address, a
    // script address and an option-like text are refused even on Yes.
    const Case cases[] = {
        {"https://www.velmora-group.example/get/pantegra.tar.gz|",
         uikit::IDYES,
         {"https://www.velmora-group.example/get/pantegra.tar.gz"}},
        {"https://www.velmora-group.example/get/pantegra.tar.gz|", uikit::IDNO, {}},
        {"file:///usr/bin/xterm|", uikit::IDYES, {}},
        {"javascript:alert(1)|", uikit::IDYES, {}},
        {"--new-window|", uikit::IDYES, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("25|10|2012|0|" + c.address, c.answer), c.opened) << c.address;
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].text,
                  "An update is available for PanTegra, do you want to download it?");
        EXPECT_EQ(shown[0].buttons, uikit::MsgButtons::YesNo);
        EXPECT_EQ(shown[0].icon, uikit::MsgIcon::Information);
        // "Yes" to an address that is not opened says why; "No" says nothing more.
        const bool refused = c.answer == uikit::IDYES && c.opened.empty();
        ASSERT_EQ(shown.size(), refused ? 2u : 1u) << c.address;
        if (refused) {
            EXPECT_TRUE(shown[1].text.startsWith(
                "The download address is not a web address (http or https)"))
                << shown[1].text.toStdString();
            EXPECT_TRUE(shown[1].text.endsWith(
                QString::fromStdString(c.address.substr(0, c.address.size() - 1))));
        }
    }
}

// "Yes" to a web address when no opener can be started (no xdg-open): the user is told, with
// the address to open by hand.
TEST_F(HostUpdateCheckTest, YesWithoutAnOpenerSaysWhy) {
    const std::string address = "https://www.velmora-group.example/get/pantegra.tar.gz";
    // The address still reaches the opener; only its failure to start brings the second box.
    EXPECT_EQ(Run("25|10|2012|0|" + address + "|", uikit::IDYES, false),
              std::vector<std::string>{address});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.startsWith("The address could not be opened"));
    EXPECT_TRUE(shown[1].text.endsWith(QString::fromStdString(address)));
    EXPECT_EQ(shown[1].icon, uikit::MsgIcon::Warning);
}

TEST_F(HostUpdateCheckTest, UpToDateAndUnreachableMessages) {
    // The served version equals the one given to the check: one box, nothing opened.
    EXPECT_TRUE(Run("24|10|2012|0|https://x.example/|", uikit::IDOK).empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "You version of PanTegra is up to date!");
    EXPECT_EQ(shown[0].icon, uikit::MsgIcon::Information);

    // An empty answer is treated as no answer: a single box with only OK.
    EXPECT_TRUE(Run("", uikit::IDOK).empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Cannot check for update, check your internet connection");
    EXPECT_EQ(shown[0].buttons, uikit::MsgButtons::Ok);
}

} // namespace
