// The validator window: one ccTalk session with one validator, its status bar, the six pages
// on their tab control, the monitor worker that polls the device every second, and the
// commands Write, Read, Reset and Clone. Every exchange runs under the window's device lock;
// exchanges run on the monitor worker or the command worker, never on this thread, which
// waits for the lock with its events going on (but no user input).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QColor>

#include "common/plugin_interface.h"
#include "model/DataUtils.h"
#include "model/DeviceLock.h"
#include "model/Identification.h"
#include "model/MonitorCycle.h"
#include "model/PageModel.h"
#include "model/ValidatorLink.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "pluginsupport_ui/PingDisplay.h"
#include "uikit/ui_bridge.h"

class QLabel;
class QMainWindow;
class QPushButton;
class QStatusBar;

namespace pluginsupport {
class CCommandWorker;
class CPollWorker;
} // namespace pluginsupport

namespace qv4hd {

class CQV7TabCtrl;
class CQV7Page;

// The clone dialog, run modally by the Clone command with the device lock held.
using CloneDialogRunner = std::function<void(QWidget* parent, std::uint8_t session,
                                             std::uint8_t modelClass, std::uint16_t baseYear)>;
void SetCloneDialogRunner(CloneDialogRunner runner);

class CQV7MainDialog : public pluginsupport::CDeviceWindow {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 7;
    static constexpr QColor kGood = pluginsupport::kPingOkColour;
    static constexpr QColor kBad = pluginsupport::kPingLostColour;

    CQV7MainDialog();
    ~CQV7MainDialog() override;

    // Today's date for the program-date stamp (tests fix it).
    void SetToday(std::function<Date()> today) { today_ = std::move(today); }

    // Page services. Every command takes the device lock as its own holder (the window's
    // commands as the window), through these, on this thread: a command waits for another to
    // end, and while one runs the buttons that start another are disabled. False: the window
    // closes (no lock).
    bool LockDevice(CDeviceLock::Holder holder);
    void UnlockDevice(CDeviceLock::Holder holder);
    bool LockDevice() { return LockDevice(Holder()); }
    void UnlockDevice() { UnlockDevice(Holder()); }
    void RequestRefresh();
    // The same for a holder of the device lock: the device identified and all pages read again.
    void RefreshPages();
    // Clone, Read, Reset and Write as far as no command runs; Cancel stays usable.
    void EnableCommandButtons(bool enable);
    // Stops `worker` off this thread (it may be inside an exchange); the window's close waits
    // for it before the pages go.
    void Retire(std::unique_ptr<pluginsupport::CPollWorker> worker);
    // True once Cancel or a close was asked: pages start nothing new and show no messages.
    bool Closing() const { return closing_ || IsClosing(); }
    // Settings the Status page hands to the other pages: every page sees them at once; the
    // workers take them over the next time this thread holds the device lock.
    void SetSixtyFourCoins(int value);
    void SetOperatingMode(int value);
    void SetSorterPreset(int value);
    void SetDutyCycle(int value);
    int GetDutyCycle() const { return uiContext_.dutyCycle; }
    void SetTot2xMode(bool value);
    void StopPageActivities();

    // Whole-window page operations (user-interface thread).
    void ClearAllPages();
    void ShowAllPages(const PageSnapshots& values);

    // Commands.
    void OnWrite();
    void OnReset();
    void OnRead();
    void OnClone();

    // For tests and the status bar.
    QString PaneText(int pane) const;
    QColor StatusColour() const { return statusColour_; }
    QString ProgressText() const;
    bool ButtonEnabled(int id) const;
    // The window's own button `id` (pages have buttons of the same ids); null for another id.
    QPushButton* Button(int id) const;
    CQV7TabCtrl* Tabs() const { return tabs_; }
    // The window's line (its session); its calls are for workers only.
    const CValidatorLink& Link() const { return *link_; }
    std::uint8_t ModelClass() const { return uiContext_.modelClass; }
    bool Started() const { return started_; }
    // True once the window is being destroyed: pages end their work without events.
    bool Destroying() const { return destroying_; }
    bool Monitoring() const;
    const PageContext& UiContext() const { return uiContext_; }
    CDeviceLock& DeviceLock() { return lock_; }
    // A page's model, for the holder of the device lock only (a page's worker reloading what
    // it changed in the device).
    CQV7PageModel* PageModel(PageSlot slot) const { return pages_ ? pages_->Model(slot) : nullptr; }
    // Re-reads `channel` into the Channels model after a page changed it in the device and
    // shows it on the Channels page: on a worker, with the device lock held.
    void ReloadChannel(std::uint8_t channel);
    // A command (of the window or of a page) holds the device lock.
    bool CommandRunning() const { return !commands_.empty(); }
    // The window's own command holds it.
    bool WindowCommandRunning() const;

protected:
    // Once shown in the host's area: session, base year and identification on the command
    // worker; on failure "Error connecting to device" and the window goes.
    void OnShown() override;
    // The close path (Cancel, Enter, the close box, the host's close): nothing new starts, and
    // what the workers and pages still have to do is handed to the base's helper thread.
    void OnClosing(bool writing) override;

private:
    class MonitorView;

    void CreateStatusBar();
    void SetStatusText(int pane, const QString& text);
    void SetStatusColour(const QColor& colour);
    void ShowIdentity(const Identity& identity);
    void ShowProgramDate(const Date& date);
    void ShowProgress(std::uint32_t verb, PageSlot slot);
    void OnStarted(const LinkStart& start);
    void ConnectCoinIds();
    void StartMonitor();
    // Hands this thread's context to every page.
    void PushContext();
    // The page settings into the workers' context (the device lock held).
    void SyncSettings();
    // Stops the monitor (its cycle ends at its next exchange) and waits for the command worker.
    void StopWorkers();
    // What the close does off this thread: the pages' and the window's workers stopped and
    // joined, then the session ended.
    std::function<void()> CloseWork();
    void SetCommandBusy(bool busy);
    // Waits with events going on (no user input) until `done`.
    void WaitProcessingEvents(const std::function<bool()>& done);
    CDeviceLock::Holder Holder() const { return this; }

    std::unique_ptr<CValidatorLink> link_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cycleActive_{false};
    bool started_ = false;
    bool closing_ = false;
    bool buttonsWanted_ = false;
    std::vector<CDeviceLock::Holder> commands_; // holders of running commands (this thread)
    struct RetiredWorker {
        std::thread thread; // stops one worker
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<RetiredWorker> retired_;
    std::function<void()> closeWork_; // run by the base's helper thread (or its destructor)
    bool destroying_ = false;
    CDeviceLock lock_;
    PageContext context_;   // the workers' (touched under the device lock)
    PageContext uiContext_; // this thread's copy
    std::unique_ptr<CPageSet> pages_;
    std::unique_ptr<MonitorView> view_;
    std::unique_ptr<CMonitorCycle> monitor_;
    std::unique_ptr<pluginsupport::CPollWorker> pollWorker_;
    std::unique_ptr<pluginsupport::CCommandWorker> commandWorker_;
    uikit::CUiBridge bridge_;
    std::function<Date()> today_ = [] { return Today(); };

    CQV7TabCtrl* tabs_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* clone_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* write_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, kPaneCount> panes_{};
    QColor statusColour_;
};

} // namespace qv4hd
