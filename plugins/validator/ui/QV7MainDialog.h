// The validator window: one ccTalk session with one validator, its status bar, the six pages
// on their tab control, the monitor cycle that polls the device every second, and the
// commands Write, Read, Reset and Clone. Every exchange runs under the window's device lock,
// on the base's poll worker (the monitor), its command worker (the window's and the pages'
// commands) or a page's own poll worker, never on this thread: a command waits for its turn
// of the lock without this thread waiting, and goes on from a closure posted when it comes.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>

#include "common/plugin_interface.h"
#include "model/CloneTransfer.h"
#include "model/DataUtils.h"
#include "model/DeviceLock.h"
#include "model/Identification.h"
#include "model/MonitorCycle.h"
#include "model/PageModel.h"
#include "model/ValidatorLink.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "pluginsupport_ui/PingDisplay.h"

class QLabel;
class QMainWindow;
class QPushButton;
class QStatusBar;

namespace qv4hd {

class CQV7TabCtrl;
class CQV7Page;

// The clone dialog, run modally by the Clone command with the device lock held. `guarded`:
// each Clone From File sends only to the validator it found on the line as the user gave it.
using CloneDialogRunner =
    std::function<CloneOutcome(QWidget* parent, std::uint8_t session, std::uint8_t modelClass,
                               std::uint16_t baseYear, bool guarded)>;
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
    // commands as the window), through these, on this thread: `then` runs here once the
    // lock is the holder's, after the commands that asked before it (at once when the lock is
    // free); from the asking until the holder gives the lock back the command counts as
    // running and the buttons that start another are disabled. Nothing runs once the window
    // closes; the close gives back what a command still holds. A write the user asked for names
    // itself in `change` (the button's text): a close that begins while it waits carries it out
    // first (the base's confirmed change), or says by that name that it was not sent.
    void WhenLocked(CDeviceLock::Holder holder, std::function<void()> then, QString change = {});
    void UnlockDevice(CDeviceLock::Holder holder);
    void WhenLocked(std::function<void()> then, QString change = {}) {
        WhenLocked(Holder(), std::move(then), std::move(change));
    }
    void UnlockDevice() { UnlockDevice(Holder()); }
    // With the lock held by a command: `work` on the command worker, then its continuation
    // on this thread; the lock stays the command's (the continuation gives it back or runs
    // the next step).
    void RunLocked(std::function<Continuation()> work, Exchange kind);
    void RequestRefresh();
    // The same for a holder of the device lock: the device identified and all pages read again.
    void RefreshPages();
    // Clone, Read, Reset and Write as far as no command runs; Cancel stays usable.
    void EnableCommandButtons(bool enable);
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
    // Enables the pages again over what their controls hold (a write refused before it began,
    // No to the question over unwritten edits); while the validator is lost they stay greyed.
    void EnableAllPagesAsTyped();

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
    bool Monitoring() const { return IsPolling(); }
    const PageContext& UiContext() const { return uiContext_; }
    CDeviceLock& DeviceLock() { return lock_; }
    // A page's model, for the holder of the device lock only (a page's worker reloading what
    // it changed in the device).
    CQV7PageModel* PageModel(PageSlot slot) const { return pages_ ? pages_->Model(slot) : nullptr; }
    // Re-reads `channel` into the Channels model after a page changed it in the device and
    // shows it on the Channels page: on a worker, with the device lock held.
    void ReloadChannel(std::uint8_t channel);
    // The window's own command holds it.
    bool WindowCommandRunning() const;
    // For a command that changes the validator, made on this thread after the command's last
    // question: the guard of the validator the window's values are for (the one the user
    // agreed to write them to, else the one identified), for the command's worker.
    std::shared_ptr<CUnitGuard> NewUnitGuard() const;
    // For a command that sends none of the window's values, made on this thread as the user
    // gives it: the guard of the validator on the line as the window shows it now (the first
    // one found when the window knows none).
    std::shared_ptr<CUnitGuard> LineUnitGuard() const;
    // After such a command, on this thread: when its guard refused, says over `over` which
    // validator the command was for and which (or that none) is on the line, has the window
    // identify and read what is there, and returns true; else false.
    bool TellUnitRefused(const CUnitGuard& unit, QWidget* over = nullptr);
    // What the user reads when `unit` refused: which validator the command was for and which
    // (or that none) is on the line, and whether part of it was sent.
    static QString UnitRefusedText(const CUnitGuard& unit);

protected:
    // Once shown in the host's area: session, base year and identification on the command
    // worker; on failure "Error connecting to device" and the window goes.
    void OnShown() override;
    // The close path (Cancel, Enter, the close box, the host's close): nothing new starts, and
    // what the workers and pages still have to do is handed to the base's helper thread.
    void OnClosing(bool writing) override;
    // No write is in flight, or the host's exit no longer waits for it: the Write ends at its
    // next exchange too (reads end at the close's stop already).
    void StopExchanges() override { exchangesStopped_ = true; }
    // Ends the session, once every worker has ended.
    void EndLine() override;

public:
    // The host's exit no longer waits: besides the base's stop, the session is ended, so that
    // every operation on it (the window's, the pages', Clone's, the NRX upload) ends at its next
    // exchange.
    QStringList StopForExit() override;

protected:
    // A lost validator and its return (the base's flow): the pages greyed keeping what they
    // show; a read over unwritten edits of the Status, Coins, Sorting or Channels page asked
    // about first.
    void ShowDeviceLost() override;
    void KeepEditsAsTyped() override;
    // The validator's serial number as its last identification read it.
    QString UnitOnLine() const override;
    bool HoldsUnwrittenEdits() const override;
    void RememberShownValues() override;

private:
    class MonitorView;

    void CreateStatusBar();
    void SetStatusText(int pane, const QString& text);
    // The ping pane and the bar's colour: whether the validator answers.
    void ShowPing(bool answered);
    // The monitor's read of every page: shown at once after Read, else offered over edits.
    void ShowRead(const PageSnapshots& values);
    void ShowReadPages(const PageSnapshots& values);
    void ShowIdentity(const Identity& identity);
    void ShowProgramDate(const Date& date);
    void ShowProgress(std::uint32_t verb, PageSlot slot);
    void OnStarted(const LinkStart& start);
    void ConnectCoinIds();
    void StartMonitor();
    // Write with the lock held: the edits into the models, then the write on the worker.
    void Write();
    // Write's end on this thread: the pages and the program date shown, and what went wrong
    // said; once the window is closing, only said (also when all was written).
    struct WriteEnd;
    void EndWrite(const WriteEnd& end);
    // With the lock held: the device reset on the worker (under `unit`), then identified and
    // read again.
    void ResetAndRefresh(std::shared_ptr<CUnitGuard> unit);
    // Hands this thread's context to every page.
    void PushContext();
    // The page settings into the workers' context (the device lock held).
    void SyncSettings();
    // What the close does off this thread once the monitor has stopped: the command in flight
    // waited for, what it held of the lock given back, the pages' workers stopped and joined,
    // then the session ended.
    std::function<void()> CloseWork();
    // The turns still waited for are given up: the close's own exchanges do not wait for them.
    // A write's turn stays while `keepChanges` (the close carries it out first); CloseWork
    // gives it up once the close no longer waits for it.
    void AbandonTurns(bool keepChanges);
    void SetCommandBusy(bool busy);
    bool Asked(CDeviceLock::Holder holder) const;
    CDeviceLock::Holder Holder() const { return this; }

    std::unique_ptr<CValidatorLink> link_;
    bool started_ = false;
    bool buttonsWanted_ = false;
    bool readAsked_ = false; // Read asked: its read replaces the pages without a question
    std::optional<std::uint32_t> serialOnLine_; // as the last identification read it
    // Holders of commands that asked for the lock or hold it (this thread), once per asking.
    std::vector<CDeviceLock::Holder> commands_;
    struct AskedTurn {
        CDeviceLock::Turn turn;
        bool change; // a write the close carries out
    };
    std::vector<AskedTurn> turns_;    // turns asked and not yet taken
    std::function<void()> closeWork_; // run by the base's helper thread (or its destructor)
    bool destroying_ = false;
    std::atomic<bool> exchangesStopped_{false}; // read by the Write on the command worker
    CDeviceLock lock_;
    PageContext context_;   // the workers' (touched under the device lock)
    PageContext uiContext_; // this thread's copy
    std::unique_ptr<CPageSet> pages_;
    std::unique_ptr<MonitorView> view_;
    std::unique_ptr<CMonitorCycle> monitor_;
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
