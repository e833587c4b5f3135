// The main frame offscreen: its menus and bars, the application looks and their radio mark,
// the Language submenu with the real Italian satellite, removable volumes reaching a fixture
// plug-in's Device_Change, and the main window with the About box open.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "common/ui_language.h"
#include "common/wait_dialog.h"
#include "fake_host_ui.h"
#include "fixture_control.h"
#include "host/about_dlg.h"
#include "host/application_look.h"
#include "host/connect_new_device_dlg.h"
#include "host/customize_dlg.h"
#include "host/frame_extents.h"
#include "host/frame_placement.h"
#include "host/host_resources.h"
#include "host/host_texts.h"
#include "host/main_frame.h"
#include "host/pantegra_app.h"
#include "host/pantegra_program.h"
#include "host/qt_host_ui.h"
#include "host/windows_dlg.h"
#include "platform/registry.h"
#include "test_hive.h"
#include "uikit/dialog_units.h"
#include "uikit/grid_ctrl.h"
#include "uikit/mdi_child.h"
#include "uikit/test/application.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace {

namespace fs = std::filesystem;
using hosttest::FixtureCalls;
using hosttest::ScopedEnv;
using hosttest::TempDir;
using pantegra::CMainFrame;
using platform::Hive;
using platform::Registry;

constexpr hosttest::Fixture kChange{"CHG", FIXTURE_CHG_PATH, "Change Device"};

QStringList ItemTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

QMenu* MenuTitled(const CMainFrame& frame, const QString& title) {
    for (QAction* action : frame.menuBar()->actions()) {
        if (action->text() == title) {
            return action->menu();
        }
    }
    return nullptr;
}

class MainFrameTest : public testing::Test {
protected:
    void SetUp() override {
        uikit::test::EnsureApplication();
        hosttest::ResetFixtures();
    }

    TempDir home;
    ScopedEnv hkcu{"PANTEGRA_HKCU", home.Path() + "/HKCU.reg"};
    uikit::CResourceModule texts{pantegra::HostResourceTables()};
};

// Where a frame leaving the maximised state goes: inside a work area with its title bar and
// border, on the screen that holds most of its title bar.
TEST(FramePlacement, TheRestoredFrameLiesInsideAWorkArea) {
    const QRect screen(0, 0, 1280, 800);
    const QRect right(1280, 0, 1024, 768);
    const QMargins openbox(1, 20, 1, 5);
    const struct {
        const char* what;
        QRect client;
        QMargins margins;
        QList<QRect> areas;
        QRect placed;
    } cases[] = {
        // The whole work area as the client: the frame stood at (-1, -20), 1282 x 825.
        {"work area as client", {0, 0, 1280, 800}, openbox, {screen}, {1, 20, 1278, 775}},
        {"inside stays", {100, 120, 800, 600}, openbox, {screen}, {100, 120, 800, 600}},
        {"title bar above the screen",
         {300, -400, 800, 600},
         openbox,
         {screen},
         {300, 20, 800, 600}},
        {"beyond the bottom right", {900, 500, 800, 600}, openbox, {screen}, {479, 195, 800, 600}},
        {"off every screen",
         {5000, 3000, 640, 480},
         openbox,
         {screen, right},
         {639, 315, 640, 480}},
        {"title bar on the second screen",
         {1500, 600, 640, 480},
         openbox,
         {screen, right},
         {1500, 283, 640, 480}},
        {"no border known", {-10, -10, 1400, 900}, {}, {screen}, {0, 0, 1280, 800}},
        {"below a panel", {0, 0, 400, 300}, openbox, {QRect(0, 30, 1280, 770)}, {1, 50, 400, 300}},
        {"no screen", {-10, -10, 40, 40}, openbox, {}, {-10, -10, 40, 40}},
    };
    for (const auto& c : cases) {
        const QRect placed = pantegra::PlaceFrameInWorkArea(c.client, c.margins, c.areas);
        EXPECT_EQ(placed, c.placed) << c.what;
        if (!c.areas.isEmpty()) {
            const QRect frame = placed.marginsAdded(c.margins);
            EXPECT_TRUE(std::any_of(c.areas.begin(), c.areas.end(), [&](const QRect& area) {
                return area.contains(frame);
            })) << c.what;
        }
    }
}

// The window manager's border arrives in device pixels; the frame's geometry is in logical
// ones. A fraction of a logical pixel counts whole, so that the frame stays inside the screen.
TEST(FrameExtents, DevicePixelsBecomeLogicalPixels) {
    const struct {
        QMargins device;
        qreal scale;
        QMargins logical;
    } cases[] = {
        {{1, 20, 1, 5}, 1.0, {1, 20, 1, 5}}, {{2, 40, 2, 10}, 2.0, {1, 20, 1, 5}},
        {{3, 41, 0, 9}, 2.0, {2, 21, 0, 5}}, {{3, 30, 3, 6}, 1.5, {2, 20, 2, 4}},
        {{4, 20, 4, 8}, 0.0, {4, 20, 4, 8}}, // no scale known: as given
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pantegra::ExtentsInLogicalPixels(c.device, c.scale), c.logical) << c.scale;
    }
}

// Restored from the maximised start, the frame returns to the size and place the user gave it
// before the program last closed, whether it closed restored or maximised; a remembered
// placement now off every screen is brought onto one, its size kept.
TEST_F(MainFrameTest, RestoredFrameReturnsToTheUsersGeometry) {
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const auto where = [](const CMainFrame& frame) {
        const QRect f = frame.geometry();
        return "frame at " + std::to_string(f.x()) + ", " + std::to_string(f.y()) + ", " +
               std::to_string(f.width()) + " x " + std::to_string(f.height());
    };
    // Shown at the start, maximised, then restored.
    const auto restoreAfterStart = [](CMainFrame& frame) {
        frame.ShowAtStart();
        EXPECT_TRUE(uikit::test::WaitFor([&] { return frame.isMaximized(); }));
        frame.showNormal();
        return uikit::test::WaitFor([&] { return !frame.isMaximized(); });
    };
    const QRect user(workArea.x() + 60, workArea.y() + 70, workArea.width() / 2,
                     workArea.height() / 2);
    {
        CMainFrame frame(texts);
        ASSERT_TRUE(restoreAfterStart(frame));
        frame.setGeometry(user);
        ASSERT_TRUE(uikit::test::WaitFor([&] { return frame.geometry() == user; })) << where(frame);
        frame.close();
    }
    {
        CMainFrame frame(texts);
        ASSERT_TRUE(restoreAfterStart(frame));
        EXPECT_TRUE(uikit::test::WaitFor([&] { return frame.geometry() == user; })) << where(frame);
        uikit::test::SaveScreenshot(&frame, "host_main_frame_restored_to_user_geometry");
        // Closed while maximised: the geometry it would return to is the one kept.
        frame.showMaximized();
        ASSERT_TRUE(uikit::test::WaitFor([&] { return frame.isMaximized(); }));
        frame.close();
    }
    {
        CMainFrame frame(texts);
        ASSERT_TRUE(restoreAfterStart(frame));
        EXPECT_TRUE(uikit::test::WaitFor([&] { return frame.geometry() == user; })) << where(frame);
        frame.setGeometry(
            QRect(QPoint(workArea.right() + 4000, workArea.bottom() + 3000), user.size()));
        frame.close();
    }
    CMainFrame frame(texts);
    ASSERT_TRUE(restoreAfterStart(frame));
    EXPECT_TRUE(uikit::test::WaitFor([&] {
        return workArea.contains(frame.frameGeometry()) && frame.size() == user.size();
    })) << where(frame);
}

// The frame restored after starting maximised, or from a placement with its title bar above
// the screen, lies inside the work area; a placement made while it is restored is left alone.
TEST_F(MainFrameTest, RestoredFrameLiesInsideTheWorkArea) {
    CMainFrame frame(texts);
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    const auto inside = [&] {
        return !frame.PlacingRestoredFrame() && workArea.contains(frame.frameGeometry());
    };
    const auto where = [&] {
        const QRect f = frame.frameGeometry();
        return "frame at " + std::to_string(f.x()) + ", " + std::to_string(f.y()) + ", " +
               std::to_string(f.width()) + " x " + std::to_string(f.height());
    };
    frame.ShowAtStart();
    ASSERT_TRUE(uikit::test::WaitFor([&] { return frame.isMaximized(); }));
    frame.showNormal();
    EXPECT_TRUE(uikit::test::WaitFor(inside)) << where();

    const QRect above(200, -300, 700, 500);
    frame.setGeometry(above);
    ASSERT_TRUE(uikit::test::WaitFor([&] { return frame.geometry() == above; })) << where();
    EXPECT_FALSE(inside()) << where();
    frame.showMaximized();
    ASSERT_TRUE(uikit::test::WaitFor([&] { return frame.isMaximized(); }));
    frame.showNormal();
    EXPECT_TRUE(uikit::test::WaitFor(inside)) << where();
    EXPECT_EQ(frame.geometry().size(), above.size());
    uikit::test::SaveScreenshot(&frame, "host_main_frame_restored");
}

TEST_F(MainFrameTest, MenusBarsAndCaption) {
    CMainFrame frame(texts);
    EXPECT_EQ(frame.windowTitle(), "Pantegra");
    EXPECT_FALSE(frame.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, QStringList({"&File", "&View", "Tools", "&Window", "&Help"}));
    EXPECT_EQ(ItemTexts(MenuTitled(frame, "&File")), QStringList({"&New\tCtrl+N", "-", "E&xit"}));
    EXPECT_EQ(ItemTexts(MenuTitled(frame, "&Help")),
              QStringList({"&Help Topics", "-", "&About Pantegra...", "-", "Check for &Updates"}));
    QMenu* view = MenuTitled(frame, "&View");
    EXPECT_EQ(ItemTexts(view),
              QStringList({"&Toolbars and Docking Windows", "&Status Bar", "&Application Look"}));
    QMenu* looks = view->actions().at(2)->menu();
    EXPECT_EQ(ItemTexts(looks),
              QStringList({"Windows &2000", "Office &XP", "&Windows XP", "Office 200&3",
                           "Visual Studio.NET 200&5", "Office 200&7"}));
    EXPECT_EQ(ItemTexts(looks->actions().at(5)->menu()),
              QStringList({"&Blue Style", "B&lack Style", "&Silver Style", "&Aqua Style"}));
    EXPECT_EQ(ItemTexts(MenuTitled(frame, "Tools")), QStringList({"Language", "Firmware Update"}));
    EXPECT_EQ(frame.Command(pantegra::kIdLanguage)->statusTip(), "Choose a different language");
    EXPECT_EQ(frame.Command(pantegra::kIdFirmwareUpdate)->statusTip(),
              "Update firmware for a device");

    EXPECT_EQ(frame.Command(pantegra::kIdFileNew)->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(frame.Command(pantegra::kIdHelp)->shortcut(), QKeySequence("F1"));
    EXPECT_EQ(frame.Command(pantegra::kIdContextHelp)->shortcut(), QKeySequence("Shift+F1"));
    const QList<QAction*> buttons = frame.StandardToolBar()->actions();
    ASSERT_GE(buttons.size(), 4);
    EXPECT_EQ(frame.StandardToolBar()->windowTitle(), "Standard");
    EXPECT_EQ(buttons[0], frame.Command(pantegra::kIdFileNew));
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(buttons[2], frame.Command(pantegra::kIdAppAbout));
    EXPECT_EQ(buttons[3], frame.Command(pantegra::kIdContextHelp));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(frame.Indicator(i), nullptr);
    }

    // The status bar can be hidden from the View menu.
    frame.show();
    frame.Command(pantegra::kIdViewStatusBar)->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
}

// Every item of every menu, submenus included.
void CollectItems(QMenu* menu, QList<QAction*>& items) {
    emit menu->aboutToShow(); // the menus filled as they open
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        items << action;
        if (action->menu() != nullptr) {
            CollectItems(action->menu(), items);
        }
    }
}

TEST_F(MainFrameTest, EveryMenuItemShowsItsPromptInTheStatusBar) {
    uikit::CResourceModule italian(pantegra::HostResourceTables());
    auto* satellite = reinterpret_cast<PantegraGetResourceTablesFn>(
        dlsym(dlopen((std::string(std::getenv("PANTEGRA_BIN_DIR")) + "/pantegraITA.so").c_str(),
                     RTLD_NOW | RTLD_LOCAL),
              PANTEGRA_SATELLITE_EXPORT_NAME));
    ASSERT_NE(satellite, nullptr);
    ASSERT_TRUE(italian.SetSatellite(satellite()));
    for (const uikit::CResourceModule* resources : {&texts, &italian}) {
        CMainFrame frame(*resources);
        pantegra::CUiLanguage language(pantegra::HostLanguageOptions());
        language.FindLanguages();
        frame.SetLanguage(&language);
        QMdiSubWindow* device = frame.MdiArea()->addSubWindow(new QLabel("device"));
        device->setWindowTitle("Device");
        QList<QAction*> items;
        for (QAction* title : frame.menuBar()->actions()) {
            CollectItems(title->menu(), items);
        }
        ASSERT_GE(items.size(), 25);
        for (QAction* item : items) {
            EXPECT_FALSE(item->statusTip().isEmpty()) << item->text().toStdString();
        }
        EXPECT_EQ(frame.Command(pantegra::kIdFirmwareUpdate)->statusTip(),
                  resources->String(pantegra::kIdFirmwareUpdate));
    }
    EXPECT_EQ(CMainFrame(texts).Command(pantegra::kIdFileNew)->statusTip(),
              "Connect a new device and open its window");
    EXPECT_EQ(CMainFrame(italian).Command(pantegra::kIdFileNew)->statusTip(),
              "Collega un nuovo dispositivo e apre la sua finestra");

    // Hovering an item shows its prompt in the frame's status bar.
    CMainFrame frame(texts);
    frame.show();
    frame.Command(pantegra::kIdAppExit)->showStatusText(&frame);
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Quit the application");
}

TEST_F(MainFrameTest, HelpWithoutAHelpFileSaysThatNoHelpIsInstalled) {
    uikit::test::MessageBoxRecorder boxes;
    CMainFrame frame(texts);
    pantegra::CUiLanguage language(pantegra::HostLanguageOptions());
    frame.SetLanguage(&language);
    frame.Command(pantegra::kIdHelpTopics)->trigger();
    frame.SetLanguage(nullptr);
    frame.Command(pantegra::kIdHelp)->trigger();
    ASSERT_EQ(boxes.Texts(), std::vector<QString>(2, "No help is installed for this program."));
    EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Information);
}

TEST_F(MainFrameTest, DialogsTakeTheSizesOfTheirTemplates) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<uikit::CDialog>()> make;
        QSize units;
    };
    CMainFrame frame(texts);
    const Case cases[] = {
        {"Connect New Device",
         [] {
             return std::make_unique<pantegra::CConnectNewDeviceDlg>(
                 pantegra::ConnectDialogMode::ConnectNewDevice);
         },
         {175, 180}},
        {"wait window", [] { return std::make_unique<pantegra::CWaitDialog>(); }, {178, 41}},
        {"About", [this] { return std::make_unique<pantegra::CAboutDlg>(texts); }, {272, 155}},
        {"Windows",
         [&] { return std::make_unique<pantegra::CWindowsDlg>(frame.MdiArea(), texts); },
         {240, 137}},
        {"Customize",
         [&] { return std::make_unique<pantegra::CCustomizeDlg>(frame, texts); },
         {320, 183}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<uikit::CDialog> dialog = c.make();
        EXPECT_EQ(dialog->TemplateSize(), c.units) << c.name;
        EXPECT_EQ(dialog->size(), uikit::MapDialogSize(uikit::BaseUnitsOf(dialog->font()), c.units))
            << c.name;
        dialog->show();
        EXPECT_EQ(dialog->size(), uikit::MapDialogSize(uikit::BaseUnitsOf(dialog->font()), c.units))
            << c.name << " shown";
    }
}

TEST_F(MainFrameTest, ApplicationLookIsKeptAndMarked) {
    struct Case {
        std::optional<std::uint32_t> stored;
        int marked; // 0: no item marked
        QColor window;
    };
    const Case cases[] = {
        {std::nullopt, pantegra::kIdAppLookVS2005, QColor(0xf0, 0xf0, 0xea)},
        {216, pantegra::kIdAppLookOffice2007Black, QColor(0x53, 0x53, 0x53)},
        {210, pantegra::kIdAppLookWin2000, QColor(0xd4, 0xd0, 0xc8)},
        // Unknown: Office 2007 in its colour, and no item marked.
        {300, 0, QColor(0xdf, 0xe9, 0xf5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        if (c.stored) {
            ASSERT_TRUE(Registry::SetDword(Hive::CurrentUser, pantegra::kWorkspaceKey,
                                           "ApplicationLook", *c.stored));
        }
        CMainFrame frame(texts);
        for (int id = pantegra::kIdAppLookWin2000; id <= pantegra::kIdAppLookOffice2007Aqua; ++id) {
            EXPECT_EQ(frame.Command(id)->isChecked(), id == c.marked) << id;
        }
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), c.window);
    }

    CMainFrame frame(texts);
    frame.Command(pantegra::kIdAppLookWinXP)->trigger();
    EXPECT_EQ(frame.ApplicationLook(), 212u);
    EXPECT_TRUE(frame.Command(pantegra::kIdAppLookWinXP)->isChecked());
    EXPECT_FALSE(frame.Command(pantegra::kIdAppLookOffice2007Black)->isChecked());
    EXPECT_EQ(Registry::QueryDword(Hive::CurrentUser, pantegra::kWorkspaceKey, "ApplicationLook"),
              212u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xec, 0xe9, 0xd8));
}

TEST_F(MainFrameTest, VolumesReachDeviceChangeOfThePluginsThatExportIt) {
    hosttest::TestHive hive;
    hive.AddPlugin("Change-Release", kChange.name, kChange.path, 3);
    hive.AddPlugin("Serial-Release", hosttest::kSerial.name, hosttest::kSerial.path, 1);
    hive.Write();
    hosttest::FakeHostUi ui;
    pantegra::CPantegraApp app(ui);
    ASSERT_TRUE(app.LoadRegisteredDevices());
    TempDir volumes;
    ScopedEnv standIn("PANTEGRA_VOLUMES", volumes.Path());

    CMainFrame frame(texts);
    // Before start-up has ended the frame knows no plug-in; the answer is still true.
    EXPECT_TRUE(frame.OnDeviceChange(pantegra::kDeviceArrived));
    frame.SetApplication(&app);
    ASSERT_TRUE(frame.StartDeviceNotifications(std::chrono::milliseconds(20)));
    auto waitFor = [](const std::vector<std::string>& calls) {
        return QTest::qWaitFor([&] { return FixtureCalls(kChange) == calls; }, 10000);
    };

    fs::create_directories(volumes.Path() + "/CAMBIORA");
    EXPECT_TRUE(waitFor({"change 0 ui"})) << testing::PrintToString(FixtureCalls(kChange));
    fs::remove(volumes.Path() + "/CAMBIORA");
    EXPECT_TRUE(waitFor({"change 0 ui", "change 1 ui"}))
        << testing::PrintToString(FixtureCalls(kChange));
    frame.StopDeviceNotifications();
}

TEST_F(MainFrameTest, UserToolBarsAreMadeKeptAndLimitedToTen) {
    {
        CMainFrame frame(texts);
        pantegra::CCustomizeDlg dialog(frame, texts);
        EXPECT_EQ(dialog.ToolBars()->count(), 1);
        ASSERT_TRUE(dialog.OnNew("Mine"));
        ASSERT_EQ(frame.ToolBars().size(), 2);
        QToolBar* mine = frame.ToolBars()[1];
        EXPECT_EQ(frame.ToolBarId(mine), CMainFrame::kFirstUserToolBarId);
        frame.AddCommandToToolBar(mine, pantegra::kIdAppAbout);
        EXPECT_EQ(mine->actions(), QList<QAction*>({frame.Command(pantegra::kIdAppAbout),
                                                    frame.Command(pantegra::kIdViewCustomize)}));
        // The standard toolbar cannot be deleted or renamed.
        dialog.ToolBars()->setCurrentRow(0);
        EXPECT_FALSE(dialog.OnRename("Other"));
        EXPECT_FALSE(frame.DeleteUserToolBar(frame.StandardToolBar()));
        dialog.show();
        uikit::test::SaveScreenshot(&dialog, "host_customize_dialog");
    }
    CMainFrame again(texts);
    ASSERT_EQ(again.ToolBars().size(), 2);
    QToolBar* mine = again.ToolBars()[1];
    EXPECT_EQ(mine->windowTitle(), "Mine");
    EXPECT_EQ(mine->actions().first(), again.Command(pantegra::kIdAppAbout));
    for (int i = 0; i < 9; ++i) {
        EXPECT_NE(again.CreateUserToolBar(QStringLiteral("Bar %1").arg(i)), nullptr);
    }
    EXPECT_EQ(again.CreateUserToolBar("Eleventh"), nullptr);
    EXPECT_TRUE(again.DeleteUserToolBar(mine));
    EXPECT_EQ(again.ToolBars().size(), 10);
}

TEST_F(MainFrameTest, WindowMenuAndWindowsDialog) {
    CMainFrame frame(texts);
    frame.show();
    QMdiSubWindow* first = frame.MdiArea()->addSubWindow(new QLabel("one"));
    first->setWindowTitle("First device");
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    QMdiSubWindow* second = frame.MdiArea()->addSubWindow(new QLabel("two"));
    second->setWindowTitle("Second device");
    second->setAttribute(Qt::WA_DeleteOnClose);
    second->show();
    frame.MdiArea()->setActiveSubWindow(second);

    QMenu* window = MenuTitled(frame, "&Window");
    emit window->aboutToShow();
    EXPECT_EQ(ItemTexts(window),
              QStringList({"&1 First device", "&2 Second device", "-", "&Windows..."}));
    EXPECT_TRUE(window->actions().at(1)->isChecked());

    pantegra::CWindowsDlg dialog(frame.MdiArea(), texts, &frame);
    ASSERT_EQ(dialog.List()->count(), 2);
    dialog.List()->clearSelection();
    dialog.List()->item(0)->setSelected(true);
    dialog.OnActivate();
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), first);

    // A device window without a close box closes as its Cancel button would.
    int destroyed = 0;
    auto* device = new uikit::CMdiChild;
    device->SetCloseBox(false);
    device->setWindowTitle("Third device");
    device->SetDestroyHook([&destroyed] { ++destroyed; });
    auto* cancel = new QPushButton("Cancel", device);
    uikit::SetControlId(cancel, uikit::IDCANCEL);
    device->ShowInMdiArea(frame.MdiArea(), 3);

    pantegra::CWindowsDlg closing(frame.MdiArea(), texts, &frame);
    ASSERT_EQ(closing.List()->count(), 3);
    closing.List()->selectAll();
    closing.OnCloseWindows();
    EXPECT_EQ(closing.List()->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(destroyed, 1);
}

// A device window whose Cancel is disabled (busy): it refuses to close, and only beeps.
uikit::CMdiChild* ShowBusyWindow(QMdiArea* area, int instance) {
    auto* busy = new uikit::CMdiChild;
    auto* cancel = new QPushButton("Cancel", busy);
    uikit::SetControlId(cancel, uikit::IDCANCEL);
    cancel->setEnabled(false);
    busy->ShowInMdiArea(area, instance);
    return busy;
}

// A device window that agrees to close but goes only when the test lets it, as one whose
// worker is still in the middle of an exchange.
class SlowClosingWindow : public uikit::CMdiChild {
public:
    bool RequestClose() override {
        ++asked;
        return true;
    }
    // What the exit's limit stops: `undone` is what the window says it leaves not completed.
    QStringList StopForExit() override {
        ++stopped;
        return undone;
    }
    void Finish() { DestroyWindow(); }
    int asked = 0;
    int stopped = 0;
    QStringList undone;
};

TEST_F(MainFrameTest, TheWindowsDialogListsOnlyWindowsThatAreStillThere) {
    CMainFrame frame(texts);
    frame.show();
    auto* slow = new SlowClosingWindow;
    slow->setWindowTitle("Writing device");
    slow->ShowInMdiArea(frame.MdiArea(), 1);
    auto* other = new SlowClosingWindow;
    other->setWindowTitle("Other device");
    other->ShowInMdiArea(frame.MdiArea(), 2);

    pantegra::CWindowsDlg dialog(frame.MdiArea(), texts, &frame);
    dialog.show();
    ASSERT_EQ(dialog.List()->count(), 2);
    dialog.List()->clearSelection();
    dialog.List()->item(0)->setSelected(true);
    dialog.OnCloseWindows();
    EXPECT_EQ(slow->asked, 1);
    // Still busy: the window stays, and so does its line.
    ASSERT_EQ(dialog.List()->count(), 2);

    // It goes when its exchange ends, while the dialog is still open: its line goes with it,
    // and what the user had selected among the others stays selected.
    dialog.List()->item(1)->setSelected(true);
    slow->Finish();
    ASSERT_TRUE(uikit::test::WaitFor([&] { return dialog.List()->count() == 1; }));
    uikit::test::SaveScreenshot(&dialog, "host_windows_dialog_after_a_window_went");
    EXPECT_EQ(dialog.List()->item(0)->text(), "Other device");
    EXPECT_TRUE(dialog.List()->item(0)->isSelected());

    // A window that goes between the last refresh and the click is no longer activated.
    dialog.List()->selectAll();
    delete other->SubWindow();
    dialog.OnActivate();
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), nullptr);
}

TEST_F(MainFrameTest, ExitWaitsForTheWindowsStillClosingAndClosesTheFrameWhenTheyHaveGone) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.show();
    QMdiSubWindow* plain = frame.MdiArea()->addSubWindow(new QLabel("plain"));
    plain->setAttribute(Qt::WA_DeleteOnClose);
    plain->show();
    auto* slow = new SlowClosingWindow;
    slow->ShowInMdiArea(frame.MdiArea(), 2);

    frame.Command(pantegra::kIdAppExit)->trigger();
    uikit::test::SaveScreenshot(&frame, "host_exit_waiting_for_a_window");
    EXPECT_TRUE(plain->isHidden());
    EXPECT_EQ(slow->asked, 1);
    EXPECT_TRUE(frame.isVisible()) << "the frame closed before its last window had gone";
    // The frame's close box meanwhile: the frame still waits.
    frame.close();
    EXPECT_TRUE(frame.isVisible());

    slow->Finish();
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !frame.isVisible(); }));
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    QApplication::setQuitOnLastWindowClosed(true);
}

// A window whose close never ends (its device work hangs) does not keep the program: past the
// exit's limit the frame stops what it still does, says which window did not finish and what
// of it was not completed, and goes without it. A window that ended in time is neither named
// nor stopped.
TEST_F(MainFrameTest, ExitPastItsLimitNamesTheWindowThatDidNotFinishAndGoes) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.SetExitLimit(std::chrono::milliseconds(200));
    frame.show();
    auto* stuck = new SlowClosingWindow;
    stuck->setWindowTitle("COM3 - stuck reader");
    stuck->ShowInMdiArea(frame.MdiArea(), 1);
    auto* writing = new SlowClosingWindow;
    writing->setWindowTitle("COM4 - data key");
    writing->undone = QStringList{"Write Settings"};
    writing->ShowInMdiArea(frame.MdiArea(), 3);
    auto* quick = new SlowClosingWindow;
    quick->setWindowTitle("COM5 - validator");
    quick->ShowInMdiArea(frame.MdiArea(), 2);
    uikit::test::MessageBoxRecorder boxes;

    frame.Command(pantegra::kIdAppExit)->trigger();
    EXPECT_TRUE(frame.isVisible());
    quick->Finish();
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !frame.isVisible(); }))
        << "the exit waited for ever on a window";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith("These windows did not finish closing"));
    EXPECT_TRUE(boxes.Boxes()[0].text.contains("COM3 - stuck reader"))
        << boxes.Boxes()[0].text.toStdString();
    EXPECT_TRUE(
        boxes.Boxes()[0].text.contains("COM4 - data key: \"Write Settings\" was not completed."))
        << boxes.Boxes()[0].text.toStdString();
    EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(
        "The program stops what they still do on their devices and ends."))
        << boxes.Boxes()[0].text.toStdString();
    EXPECT_FALSE(boxes.Boxes()[0].text.contains("COM5")) << boxes.Boxes()[0].text.toStdString();
    EXPECT_EQ(stuck->asked, 1) << "the window was asked once";
    EXPECT_EQ(stuck->stopped, 1) << "what the window still did was not stopped";
    EXPECT_EQ(writing->stopped, 1);
    QApplication::setQuitOnLastWindowClosed(true);
}

// A window its own limit hid while its device work still ends has not finished: the exit
// waits for it as for any window still closing, and names it at the limit.
TEST_F(MainFrameTest, ExitWaitsForAHiddenWindowStillClosingAndNamesItAtTheLimit) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.SetExitLimit(std::chrono::milliseconds(200));
    frame.show();
    auto* hidden = new SlowClosingWindow;
    hidden->setWindowTitle("COM4 - reader finishing a write");
    hidden->ShowInMdiArea(frame.MdiArea(), 1);
    hidden->SubWindow()->hide();
    uikit::test::MessageBoxRecorder boxes;

    frame.Command(pantegra::kIdAppExit)->trigger();
    EXPECT_TRUE(frame.isVisible()) << "the frame went before the hidden window had finished";
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !frame.isVisible(); }));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains("COM4 - reader finishing a write"))
        << boxes.Boxes()[0].text.toStdString();
    QApplication::setQuitOnLastWindowClosed(true);
}

// A window's own box (what its close did not carry out) is never left over a frame that went:
// past the limit the frame waits until it has been answered.
TEST_F(MainFrameTest, ExitPastItsLimitWaitsForAWindowsOpenBoxBeforeItGoes) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.SetExitLimit(std::chrono::milliseconds(100));
    frame.show();
    auto* stuck = new SlowClosingWindow;
    stuck->setWindowTitle("COM3 - reader");
    stuck->ShowInMdiArea(frame.MdiArea(), 1);
    uikit::test::MessageBoxRecorder boxes;
    frame.Command(pantegra::kIdAppExit)->trigger();

    QDialog windowsBox(stuck);
    bool frameWentUnderTheBox = false;
    QTimer past;
    past.setSingleShot(true);
    QObject::connect(&past, &QTimer::timeout, [&] {
        frameWentUnderTheBox = !frame.isVisible();
        windowsBox.accept();
    });
    // Answered well past the frame's limit, measured by the frame's own timer having had its
    // turn first.
    QTimer::singleShot(0, [&] { past.start(400); });
    windowsBox.exec();
    EXPECT_FALSE(frameWentUnderTheBox) << "the frame went while the window's box was up";
    EXPECT_TRUE(boxes.Boxes().empty()) << "the exit's box came over the window's";
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !frame.isVisible(); }));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    QApplication::setQuitOnLastWindowClosed(true);
}

// An exit refused by a window ends its limit: the frame does not go later on its own.
TEST_F(MainFrameTest, AnExitRefusedAfterAWaitDoesNotCloseTheFrameAtTheLimit) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.SetExitLimit(std::chrono::milliseconds(100));
    frame.show();
    auto* stuck = new SlowClosingWindow;
    stuck->ShowInMdiArea(frame.MdiArea(), 1);
    uikit::test::MessageBoxRecorder boxes;
    frame.Command(pantegra::kIdAppExit)->trigger();
    // A window opened meanwhile refuses the next exit (its Cancel is disabled).
    ShowBusyWindow(frame.MdiArea(), 2);
    frame.Command(pantegra::kIdAppExit)->trigger();
    // Well past the limit, measured by the frame's own timer having had its turn.
    QTimer past;
    past.setSingleShot(true);
    past.start(300);
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !past.isActive(); }));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(boxes.Boxes().empty());
    stuck->Finish();
    QApplication::setQuitOnLastWindowClosed(true);
}

// While the exit waits for a window still closing, File > New and Firmware Update open nothing:
// a window the exit stops may still have a worker holding its ended session's id, which a
// session started then could be handed. An exit a window refuses offers them again.
TEST_F(MainFrameTest, NothingOpensAConnectionWhileTheExitWaits) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.show();
    const int opening[] = {pantegra::kIdFileNew, pantegra::kIdFirmwareUpdate};
    int ran = 0;
    for (const int id : opening) {
        frame.SetCommandHandler(id, [&ran] { ++ran; });
    }
    auto* slow = new SlowClosingWindow;
    slow->ShowInMdiArea(frame.MdiArea(), 1);
    frame.Command(pantegra::kIdAppExit)->trigger();
    for (const int id : opening) {
        EXPECT_FALSE(frame.Command(id)->isEnabled()) << id;
        frame.Command(id)->trigger();
    }
    EXPECT_EQ(ran, 0);
    uikit::test::SaveScreenshot(&frame, "host_exit_waiting_offers_no_new_connection");

    ShowBusyWindow(frame.MdiArea(), 2); // it refuses the next exit
    frame.Command(pantegra::kIdAppExit)->trigger();
    EXPECT_TRUE(frame.isVisible());
    for (const int id : opening) {
        EXPECT_TRUE(frame.Command(id)->isEnabled()) << id;
        frame.Command(id)->trigger();
    }
    EXPECT_EQ(ran, 2);
    slow->Finish();
    QApplication::setQuitOnLastWindowClosed(true);
}

// A device window that asks before it closes; while its question is up, `duringQuestion`
// runs (another window may go meanwhile, as one whose exchange ended).
class AskingWindow : public uikit::CMdiChild {
public:
    bool RequestClose() override {
        if (duringQuestion) {
            duringQuestion();
        }
        return uikit::CMdiChild::RequestClose();
    }
    std::function<void()> duringQuestion;
};

TEST_F(MainFrameTest, ExitGoesOnPastAWindowThatWentWhileAnotherOneAsked) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.show();
    auto* asking = new AskingWindow;
    asking->ShowInMdiArea(frame.MdiArea(), 1);
    int destroyed = 0;
    auto* other = new uikit::CMdiChild;
    other->SetDestroyHook([&destroyed] { ++destroyed; });
    other->ShowInMdiArea(frame.MdiArea(), 2);
    asking->duringQuestion = [&] { delete other->SubWindow(); };
    uikit::test::SaveScreenshot(&frame, "host_exit_with_an_asking_window");

    frame.Command(pantegra::kIdAppExit)->trigger();
    EXPECT_EQ(destroyed, 1);
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !frame.isVisible(); }));
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    QApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(MainFrameTest, AWindowThatRefusesToCloseKeepsTheProgramRunning) {
    QApplication::setQuitOnLastWindowClosed(false);
    CMainFrame frame(texts);
    frame.show();
    // Busy: its Cancel button is disabled, so it only beeps.
    auto* busy = ShowBusyWindow(frame.MdiArea(), 1);

    frame.Command(pantegra::kIdAppExit)->trigger();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(busy->IsDestroying());
    uikit::test::SaveScreenshot(&frame, "host_exit_refused");

    // Closing it later does not finish an exit the user has seen refused.
    busy->findChild<QPushButton*>()->setEnabled(true);
    busy->RequestClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.isVisible());
    QApplication::setQuitOnLastWindowClosed(true);
}

// A program folder with the host's real Italian satellite beside an English "program".
class LanguageMenuTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        fs::copy_file(FIXTURE_CHG_PATH, folder.Path() + "/pantegra");
        fs::copy_file(std::string(std::getenv("PANTEGRA_BIN_DIR")) + "/pantegraITA.so",
                      folder.Path() + "/pantegraITA.so");
    }
    ~LanguageMenuTest() override { pantegra::SetHostSatelliteTexts(nullptr); }

    std::unique_ptr<pantegra::CUiLanguage> Language(uikit::CResourceModule& resources) {
        auto options = pantegra::HostLanguageOptions();
        options.programPath = folder.Path() + "/pantegra";
        options.environment = pantegra::EnvironmentLanguages{};
        auto language = std::make_unique<pantegra::CUiLanguage>(options);
        language->SetResourceSink([&resources](const PantegraResourceTables* tables) {
            pantegra::SetHostSatelliteTexts(tables);
            return resources.SetSatellite(tables);
        });
        return language;
    }

    TempDir folder;
};

TEST_F(LanguageMenuTest, ChoiceIsStoredAndShownInTheNewLanguageFromTheNextStart) {
    auto language = Language(texts);
    language->SelectStartupLanguage();
    CMainFrame frame(texts);
    frame.SetLanguage(language.get());
    emit MenuTitled(frame, "Tools")->aboutToShow();
    QMenu* menu = frame.LanguageMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(ItemTexts(menu), QStringList({"English", "italiano"}));
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(1)->isChecked());

    uikit::test::MessageBoxRecorder boxes;
    menu->actions().at(1)->trigger();
    ASSERT_EQ(boxes.Texts(), std::vector<QString>{"Riavviare PanTegra"});
    EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Information);
    EXPECT_EQ(
        Registry::QueryDword(Hive::CurrentUser, "Software\\Velmora Group\\PanTegra", "LanguageId"),
        0x0410u);
    // This run goes on in English.
    EXPECT_EQ(language->CurrentLanguage(), 0x0409);
    EXPECT_EQ(texts.String(pantegra::kIdsUpToDate), "You version of PanTegra is up to date!");
    EXPECT_EQ(pantegra::HostText(pantegra::HostString::Autodetect), "Autodetect");
    // Choosing the language in force does nothing.
    emit MenuTitled(frame, "Tools")->aboutToShow();
    frame.LanguageMenu()->actions().at(0)->trigger();
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // The next start.
    uikit::CResourceModule italian(pantegra::HostResourceTables());
    auto next = Language(italian);
    next->SelectStartupLanguage();
    EXPECT_EQ(next->CurrentLanguage(), 0x0410);
    CMainFrame frameIt(italian);
    frameIt.SetLanguage(next.get());
    QStringList titles;
    for (QAction* action : frameIt.menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, QStringList({"&File", "&Visualizza", "Strumenti", "&Finestra", "&Guida"}));
    EXPECT_EQ(pantegra::HostText(pantegra::HostString::Autodetect), "Rilevamento automatico");
    emit MenuTitled(frameIt, "Strumenti")->aboutToShow();
    ASSERT_EQ(frameIt.LanguageMenu()->actions().size(), 2);
    EXPECT_TRUE(frameIt.LanguageMenu()->actions().at(1)->isChecked());
    // The wait window of an autodetection is the host's own dialog, in Italian too.
    pantegra::CQtHostUi ui;
    ui.SetTexts(&italian);
    ui.ShowWaitWindow();
    ASSERT_NE(ui.WaitWindow(), nullptr);
    EXPECT_EQ(ui.WaitWindow()->windowTitle(), "Attendere prego...");
    EXPECT_EQ(ui.WaitWindow()->Text(), "ricerca di porte e protocolli in corso...");
    ui.CloseWaitWindow();
    frameIt.resize(800, 400);
    frameIt.show();
    uikit::test::SaveScreenshot(&frameIt, "host_main_window_italian");
    next.reset();
    EXPECT_EQ(pantegra::HostText(pantegra::HostString::Autodetect), "Autodetect");
}

TEST_F(MainFrameTest, MainWindowWithTheAboutBoxOpen) {
    hosttest::TestHive hive;
    hive.AddPlugin("Change-Release", kChange.name, kChange.path, 3);
    hive.AddPlugin("Serial-Release", hosttest::kSerial.name, hosttest::kSerial.path, 1);
    hive.Write();
    uikit::test::MessageBoxRecorder boxes;
    pantegra::CPantegraProgram program;
    ASSERT_TRUE(program.InitInstance());
    EXPECT_TRUE(program.Frame().isVisible());

    pantegra::CAboutDlg about(program.Resources(), &program.Frame());
    about.CopyDeviceTable(program.App().Devices());
    about.OnInitDialog();
    about.show();
    EXPECT_EQ(about.Grid()->GetRowCount(), 3);

    // The frame with the box drawn over its middle, as the user sees them.
    QPixmap picture = program.Frame().grab();
    const QPixmap box = about.grab();
    QPainter painter(&picture);
    painter.drawPixmap((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 2,
                       box);
    painter.end();
    QLabel shot;
    shot.setPixmap(picture);
    shot.resize(picture.size());
    EXPECT_FALSE(uikit::test::SaveScreenshot(&shot, "host_main_window_about").isEmpty());
}

} // namespace
