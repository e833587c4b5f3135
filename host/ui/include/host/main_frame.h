// The host's main window: a frame with menus, toolbar and status bar around the
// multiple-document area in which the plug-ins open their device windows. It switches the
// application look, builds the Language submenu, starts the update check and passes removable
// volumes' arrival and removal on to the plug-ins.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <QMainWindow>

#include "host/command_ids.h"
#include "uikit/ui_bridge.h"

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QTimer;
class QMenu;
class QToolBar;

namespace uikit {
class CMdiChild;
class CResourceModule;
} // namespace uikit
namespace platform {
class CVolumeWatcher;
}

namespace pantegra {

class CPantegraApp;
class CUiLanguage;

// The application's name in the restart notice.
inline constexpr const char* kApplicationName = "PanTegra";

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // `texts` answers every text of the frame; they are read once, so a language chosen in
    // the Language menu shows from the next start.
    explicit CMainFrame(const uikit::CResourceModule& texts);
    ~CMainFrame() override; // stops the device notifications first

    // Where the frame starts on a screen whose work area (the screen less its panels) is
    // `workArea`: the whole work area, so that the first device windows of the cascade fit in
    // it whole.
    static QRect StartGeometry(const QRect& workArea);
    // Shows the frame maximised on its screen's work area, its border and title bar inside it.
    // Restored, it returns to the geometry it had when the program last closed (the start
    // geometry the first time). Restored (or shown again from an icon), the frame lies inside a
    // screen's work area, its
    // title bar and border included: the geometry a window manager returns to, the start
    // geometry taken before its border was known or a placement that would put the title bar
    // off every screen, is moved onto one (see PlaceFrameInWorkArea).
    void ShowAtStart();
    // True from a restore until the frame has been seen inside a work area.
    bool PlacingRestoredFrame() const { return placingRestored_; }

    // The area device windows become children of.
    QMdiArea* MdiArea() const { return mdiArea_; }
    // The menu command with this id, or nullptr.
    QAction* Command(int id) const;
    // Runs `handler` when the command is chosen (menu, toolbar or shortcut).
    void SetCommandHandler(int id, std::function<void()> handler);

    // The application whose device table the device notifications reach; null until the end
    // of start-up.
    void SetApplication(CPantegraApp* app) { app_ = app; }

    // How long File > Exit waits for the device windows still closing before it says which did
    // not finish and goes without them.
    static constexpr std::chrono::milliseconds kExitLimit{30000};
    // Past the limit, how often it looks again while a box of a window is still up, or while an
    // exchange it stopped is still on a line.
    static constexpr std::chrono::milliseconds kExitRecheck{200};
    // Past the limit, how long it waits at most for the exchanges on the line when it stopped the
    // windows (the longest exchange of a device with all its attempts, and a margin).
    static constexpr std::chrono::milliseconds kExitSettleLimit{20000};
    void SetExitLimit(std::chrono::milliseconds limit) { exitLimit_ = limit; }
    // The language object behind the Language menu and the help file.
    void SetLanguage(CUiLanguage* language) { language_ = language; }

    // Application looks (commands 210 to 218): applies the style and stores the id.
    void OnApplicationLook(int id);
    std::uint32_t ApplicationLook() const { return applicationLook_; }
    // Puts the radio mark on the item of the look in force (none for an unknown id).
    void OnUpdateApplicationLook();

    // Rebuilds the Language submenu from the installed languages (each time Tools opens).
    void OnUpdateLanguageMenu();
    // A command 0x6F00 + i of the Language submenu.
    void OnLanguage(unsigned commandId);
    QMenu* LanguageMenu() const;

    // Help > Check for Updates.
    void OnCheckForUpdates();
    // The help commands: the help file of the language in force.
    void OnHelp();

    // Passes a device event (0 arrival, 1 completed removal) to Device_Change of every
    // loaded plug-in that exports it, looked up anew each time. Always true.
    bool OnDeviceChange(std::uint8_t event);
    // Starts watching removable volumes; their events reach OnDeviceChange on this window's
    // thread. `rescan` is the interval at which the volumes are listed again.
    bool
    StartDeviceNotifications(std::chrono::milliseconds rescan = std::chrono::milliseconds(250));
    void StopDeviceNotifications();

    QToolBar* StandardToolBar() const { return toolBar_; }

    // Toolbars: the standard one (id 0xE800) and up to ten of the user's own (ids 0xE828 to
    // 0xE831), each with a "Customize..." button; they are kept in the per-user settings.
    static constexpr int kStandardToolBarId = 0xE800;
    static constexpr int kFirstUserToolBarId = 0xE828;
    static constexpr int kLastUserToolBarId = 0xE831;
    static bool IsUserToolBarId(int id) {
        return id >= kFirstUserToolBarId && id <= kLastUserToolBarId;
    }
    QList<QToolBar*> ToolBars() const;
    int ToolBarId(const QToolBar* bar) const;
    QToolBar* ToolBarById(int id) const;
    QString NextUserToolBarName() const;
    // nullptr when all ten exist.
    QToolBar* CreateUserToolBar(const QString& name);
    void RenameUserToolBar(QToolBar* bar, const QString& name);
    // Only a user toolbar can be deleted.
    bool DeleteUserToolBar(QToolBar* bar);
    void AddCommandToToolBar(QToolBar* bar, int commandId);
    // The menu commands, for the customisation dialog.
    QList<QAction*> MenuCommands() const;
    int CommandId(const QAction* command) const;

    // View > Customize... and Window > Windows...
    void OnViewCustomize();
    void OnWindowsDialog();

    // The context menu of the bars: the toolbars to show or hide, and "Customize...".
    QMenu* createPopupMenu() override;
    // The status bar's Caps Lock, Num Lock and Scroll Lock indicators.
    QLabel* Indicator(int index) const { return indicators_[index]; }

protected:
    // File > Exit and the frame's close box: every window in the MDI area is asked to close as
    // its Cancel would close it. A device window busy with an exchange goes once that has
    // ended, and the frame closes when the last window has gone; a window that refuses keeps
    // the program running.
    void closeEvent(QCloseEvent* event) override;
    // Leaving the maximised or minimised state starts the placing of the restored frame; it
    // ends once the frame is seen inside a work area.
    void changeEvent(QEvent* event) override;
    // Move and resize: the window manager's geometry and border of the restored frame arrive
    // after the change of state, in steps.
    bool event(QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    QAction* AddCommand(QMenu* menu, int id);
    // The status-bar prompt of command `id`.
    QString Prompt(int id) const;
    QAction* MakeCommand(int id, const QString& text);
    void RunCommand(int id);
    void FillToolbarsMenu();
    void FillWindowMenu();
    void UpdateIndicators();
    void SaveBarsState() const;
    void RestoreBarsState();
    QToolBar* AddUserToolBar(int id, const QString& name);
    void SaveUserToolBars() const;
    void RestoreUserToolBars();
    // Asks every window of the MDI area to close; true when none is left.
    bool CloseChildWindows();
    // True while the exit waits for the windows (and once it has stopped them).
    bool ExitUnderWay() const { return exitPending_ || exitStopped_; }
    // The commands that open a connection are offered only while no exit is under way.
    void OfferOpeningCommands();
    void OnChildWindowGone();
    void PlaceRestoredFrame();

    const uikit::CResourceModule& texts_;
    QMdiArea* mdiArea_;
    QToolBar* toolBar_ = nullptr;
    QMenu* toolbarsMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QAction* languageAction_ = nullptr;
    QActionGroup* looks_ = nullptr;
    QLabel* indicators_[3] = {};
    std::map<int, QAction*> commands_;
    std::map<int, std::function<void()>> handlers_;
    std::uint32_t applicationLook_;
    std::uint32_t office2007Colour_;
    CPantegraApp* app_ = nullptr;
    CUiLanguage* language_ = nullptr;
    uikit::CUiBridge bridge_;
    std::unique_ptr<platform::CVolumeWatcher> watcher_;
    bool exitPending_ = false; // the frame closes once its closing windows have gone
    // Past the exit's limit the frame goes without the windows that are still closing.
    void OnExitLimit();
    std::chrono::milliseconds exitLimit_ = kExitLimit;
    QTimer* exitTimer_ = nullptr;
    bool exitForced_ = false;
    // Past the limit: each window the exit stopped, by its title then, with what its stop left
    // not completed for certain; the box waits until the writes on the line have ended.
    struct ExitStop {
        QPointer<uikit::CMdiChild> window;
        QString title;
        QStringList undone;
    };
    std::vector<ExitStop> exitStops_;
    bool exitStopped_ = false;
    std::chrono::steady_clock::time_point exitStoppedAt_;
    // Once every window stopped has settled (or the settle limit has passed): the box.
    void SayExitAndClose();
    // The last geometry of the maximised frame: a restored frame that still has it waits for
    // the window manager's geometry.
    QRect awayGeometry_;
    // The last geometry of the restored frame (the start's until the frame is restored), kept
    // at the close for the next start.
    QRect userGeometry_;
    bool away_ = false; // maximised, minimised or full screen
    bool placingRestored_ = false;
    int placeRequests_ = 0; // geometries asked for since the restore
    // False once the frame is being destroyed: its windows then go with it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pantegra
