// The base of every plug-in's device window: one device on one connection, inside the host's
// MDI area. It holds what each window needs the same way:
// - the five start fields of Device_StartDialog (DeviceStart) and the release callback, called
//   exactly once, when the window object goes, after every worker has been joined, the
//   window's line has ended (EndLine) and the derived window's members have been freed;
// - the UI bridge, the bus token (the device lock the poll cycle only ever tries and the
//   buttons' commands hold), the poll worker and the command worker, and the stop functions of
//   any further workers a window starts (AddWorker);
// - one close path, whatever asks for it (Cancel, Enter, the close box, the host's "Close
//   Window(s)" and its exit): the window stops taking commands, a read in flight is stopped at
//   its next exchange (StopExchanges), a write in flight runs to its end while the window says
//   so (OnClosing) and its outcome is said before the window goes, the workers are stopped and
//   joined on a helper thread while the window keeps painting, which then ends the window's line
//   (EndLine: a closing window's port is not closed on this thread), and the window closes once
//   they have all ended and no dialog of it runs: its open dialogs are closed as their close box
//   would close them, and one that needs an answer is waited for. A change the user has confirmed
//   that still waits for the device when the close begins is carried out first (see
//   WhenBusTakenForChange), and the outcome of every confirmed change that ends during the close is
//   said, in order, before the window goes;
// - a bound on every wait of the close (CloseLimit: the token for a confirmed change, the
//   workers, an exchange on a silent line): past it a confirmed change that has not started is
//   dropped and said by name not to have been carried out, and a window whose workers still run
//   is hidden (for the user and the host it has gone) and freed once they have ended. The close
//   waits only on timers: the user-interface thread never blocks and runs no loop of its own;
// - the bus token: a token a worker hands to the window travels as a CBusToken::CHold, which
//   gives it back whatever drops it on its way (a closure the close's detached bridge drops, a
//   window gone), and a command the window refuses gives back the token its caller held;
// - its lifetime: the window is freed only from the event loop that ran when it opened, or a
//   lower one, never inside a dialog's loop begun after it opened (told by uikit's modal runs,
//   so that a question begun as deep as an ended loop the window opened in still holds it),
//   whoever owns that dialog and wherever the close began (a question over the host frame, the
//   host's exit sweep run inside it): the code below that loop may still use the window once
//   the dialog returns. The same holds for every other pump of events the program runs above
//   a caller's code (a wait window kept painted, a popup menu): each runs through uikit's
//   counted helpers (PaintPending, ShowAndPaintNow, MessageBox, CDialog::DoModal, the file
//   dialogs, or a CModalRun around the loop: Qt's static dialog helpers and every exec
//   too), never a pump or loop of its own, which the window could not tell from the loop it
//   opened in (only the application's own loop, below every window, needs none); work that
//   must go on after the events continues from a closure the bridge posts.
//   Such code finds the window alive but perhaps closing (IsClosing), and then starts nothing.
//   A closed window that only such a loop still holds is hidden meanwhile (for the user and the
//   host's window list and exit it has gone).
//
// How a window uses it:
//   class CMyWindow : public pluginsupport::CDeviceWindow {
//       ~CMyWindow() override { EndWorkers(); }  // first: the workers use this window
//       void BeforeShow() override;              // title, fonts: what sizes the window
//       void OnShown() override;                 // start identifying the device
//       void OnClosing(bool writing) override;   // disable controls, "Please wait..."
//       void StopExchanges() override;           // make the port refuse further exchanges
//       void EndLine() override;                 // close the port / end the session, once
//   };
// A device that stops answering and comes back takes the base's flow (see "a lost device and
// its return" below), so that no window drops what its user typed without asking.
// A poll cycle runs through StartPolling; a button's read runs through WhenBusTaken and a
// write (anything that changes the device, asked for by the user) through
// WhenBusTakenForChange, so that a close carries it out or says it was not; either then runs
// RunCommand (Exchange::Write for a write: it is never cut short), whose continuation runs on the
// window's thread before the token is given back. A poll cycle that passes the token to the window
// with its result posts a CHold with it. Cancel stays usable while a command runs, a write
// included, in every window: a close then stops a read, and waits for a write or a confirmed
// change, whose outcome is said before the window goes (a click on a disabled Cancel would be lost,
// and the window left open). A window whose commands take a lock of its own (a turn for each) waits
// for it through WhenTaken and says meanwhile that a command runs (SetCommandHeld). A poll worker
// of its own that the window no longer needs goes to RetireWorker. Workers post to the window
// through Bridge(); a long operation looks at StopRequested() between its exchanges.
// Device_StartDialog fills a DeviceStart, makes the window and calls ShowDeviceWindow.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

#include "common/plugin_interface.h"
#include "pluginsupport/BusToken.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/PollWorker.h"
#include "pluginsupport/WorkerStops.h"
#include "pluginsupport_ui/UnwrittenEdits.h"
#include "uikit/background_stop.h"
#include "uikit/mdi_child.h"
#include "uikit/ui_bridge.h"

class QMainWindow;

namespace pluginsupport {

// The arguments of Device_StartDialog, as the window keeps them.
struct DeviceStart {
    QMainWindow* hostFrame = nullptr;
    std::uint8_t portIndex = 0;
    ReleaseCallback release = nullptr;
    void* releaseArg = nullptr;
    std::uint16_t instanceNumber = 0;

    static DeviceStart From(void* hostFrame, std::uint8_t portIndex, ReleaseCallback release,
                            void* releaseArg, std::uint16_t instanceNumber);
    // Gives the connection back (a start that failed after it took the port).
    void GiveBack() const;
};

class CDeviceWindow : public uikit::CMdiChild {
    Q_OBJECT
public:
    // What a command leaves for the window's thread to do once it has returned (may be empty).
    using Continuation = std::function<void()>;
    // A read may be stopped at its next exchange when the window closes; a write runs to its
    // end and the window waits for it.
    enum class Exchange { Read, Write };

    explicit CDeviceWindow(uikit::DialogKeys keys = uikit::DialogKeys::Swallow);
    // Ends the workers if the derived window has not (it must, first thing in its destructor),
    // then, for a window that was shown, calls the release callback once.
    ~CDeviceWindow() override;

    void SetStart(const DeviceStart& start) { start_ = start; }
    const DeviceStart& Start() const { return start_; }
    QMainWindow* HostFrame() const { return start_.hostFrame; }

    // Runs BeforeShow, puts the window into the host's MDI area at the place of its instance
    // number, then runs OnShown. False when the host frame has no MDI area (nothing is shown,
    // nothing released).
    bool ShowModeless();
    bool WasShown() const { return shown_; }

    // ---- the device and the workers ----
    const uikit::CUiBridge& Bridge() const { return bridge_; }
    CBusToken& BusToken() { return token_; }
    // Runs `then` on this thread as soon as the bus token is taken for it: now when it is free,
    // else a moment later (the window keeps painting meanwhile). `then` must give the token to
    // a command (RunCommand) or back (ReleaseBus). Nothing starts once the window is closing,
    // and a close that begins while `then` still waits drops it.
    void WhenBusTaken(std::function<void()> then);
    // The same for a change of the device that the user has asked for and confirmed: a close
    // that begins while `then` still waits keeps it and waits for it as for a write in flight
    // (the window says it closes after the write, the exchanges are not stopped): `then` runs
    // once the token is taken (a command in flight gives it back at its end even during the
    // close, and no poll cycle begins any more, so the wait lasts at most that command's
    // exchanges, and never longer than CloseLimit), its RunCommand runs the command to its end,
    // and the command's continuation runs after the workers have ended, before the window goes,
    // so that it can say the outcome; several are said in the order they ended. The same for a
    // command that `then` started before the close began and is still on the line. `what`
    // names the change as the user asked for it ("Reset Key"): a close that cannot carry it
    // out within its limit drops it and says so by name.
    void WhenBusTakenForChange(QString what, std::function<void()> then);
    // The same for whatever a window's commands take instead of the bus token (a lock of its
    // own with a turn for each command): `tryTake` is tried now, then again every few
    // milliseconds while the window keeps painting, until it returns true; then `then` runs.
    // `kind` Exchange::Write: a confirmed change, kept by the close as above, named by `what`.
    void WhenTaken(std::function<bool()> tryTake, std::function<void()> then,
                   Exchange kind = Exchange::Read, QString what = {});
    // With the token taken: runs `work` on the command worker, then its continuation on this
    // thread, then (with `releaseAfter`) gives the token back. Without `releaseAfter` the
    // continuation passes the token on or gives it back itself. Once the window is closing
    // nothing starts, except the command of a confirmed change that waited (WhenBusTakenForChange);
    // the continuation of a read that ends during the close is not run, the token goes back at
    // once; the continuation of a write (Exchange::Write, a confirmed change's too) runs after
    // the workers have ended, before the window goes, so that its outcome is said whatever
    // close comes. A command refused (the window closing, or another command still on the
    // worker) gives the token back, its caller held it, and changes nothing of the window.
    void RunCommand(std::function<Continuation()> work, Exchange kind = Exchange::Write,
                    bool releaseAfter = true);
    void ReleaseBus() { token_.Release(); }
    // True from RunCommand until the command's continuation has run (and, with `releaseAfter`,
    // the token has been given back): a poll result that arrives meanwhile is not shown, and
    // no second command starts. Also while the window says one of its commands waits for or
    // holds the device (SetCommandHeld).
    bool CommandRunning() const { return commandUnderWay_ || commands_.Busy() || commandHeld_; }
    // Commands whose continuation has run (and whose token was given back) so far.
    std::uint32_t CommandsDone() const { return commandsDone_; }

    // Starts the poll worker on `cycle` (once). Once the window is closing no cycle begins.
    void StartPolling(CPollWorker::Cycle cycle);
    bool IsPolling() const { return poll_ && poll_->IsRunning(); }
    // A further worker of the window: `stop` asks it to stop and waits until it has ended. It
    // runs on the helper thread when the window closes (or in EndWorkers).
    void AddWorker(std::function<void()> stop);
    // A poll worker the window no longer needs while it stays open (an automatic update
    // switched off): stopped on a thread of its own, as it may be inside an exchange; the
    // close waits for that thread.
    void RetireWorker(std::unique_ptr<CPollWorker> worker);
    // A worker that lives shorter than the window (a dialog's): `stop` asks it to stop and waits
    // until it has ended. The close runs it before it frees what the worker uses, unless the
    // registration has gone first (its owner keeps it as long as the worker may run).
    CWorkerStops::Registration AddDialogWorker(std::function<void()> stop) {
        return dialogWorkers_->Add(std::move(stop));
    }
    // True on any thread once the window is closing: a long operation ends at its next exchange.
    bool StopRequested() const { return stopRequested_; }

    // ---- closing ----
    bool IsClosing() const { return closing_; }
    // Where a box of the window's is said: over `over` (this window when null), or over the
    // host's frame once the window is closing (it closes the boxes over it as it goes, and may
    // already be hidden).
    QWidget* BoxParent(QWidget* over = nullptr);
    // True once every worker has been joined.
    bool WorkersEnded() const { return workersEnded_; }
    // The host's exit no longer waits: the exchanges stop now, a write's too (StopExchanges),
    // so that the workers end at their next exchange, and the changes still waiting are not
    // sent. Returns those changes by name: none of them was sent. The write on the line is told
    // once its exchange in flight has ended (ExitStopSettled, TakeExitOutcome): named as not
    // completed unless the device took all of it anyway (ChangeCompleted), and then only there,
    // its own outcome unsaid; one that did end whole says its outcome as usual, and is not named.
    QStringList StopForExit() override;
    bool ExitStopSettled() const override;
    QStringList TakeExitOutcome() override;
    // Called by a write's work, on the command worker, once the device has taken all of it: a
    // stop of the host's exit that came while its last exchange was on the line did not cut it
    // short. A write whose work never calls it counts as cut short by that stop.
    void ChangeCompleted() { changeCompleted_ = true; }
    // The close path (see above); again while closing does nothing.
    void CloseWindow();
    // The host's "Close Window(s)" and exit: a device window always agrees and closes as soon
    // as its exchange in flight allows.
    bool RequestClose() override;
    // How long the close may wait in all, from the moment it is asked for: what the device's
    // own reply time-outs let the longest exchange and a poll cycle's hold of the token take,
    // plus a margin. A window sets it from its device's time-outs before it closes.
    static constexpr std::chrono::milliseconds kDefaultCloseLimit{10000};
    void SetCloseLimit(std::chrono::milliseconds limit) { closeLimit_ = limit; }
    std::chrono::milliseconds CloseLimit() const { return closeLimit_; }

    // ---- a lost device and its return ----
    // A lost device greys the pages and keeps what they show; a read that would replace what
    // they show (the device answering again, or a read-back the window did not ask for) comes
    // through OfferDeviceRead: without unwritten edits it is shown at once, with them the one
    // Yes/No question of AskReadOverEdits comes first. Yes shows the read; No keeps the edits on
    // the pages for the next write. What is enabled follows the device: pages and commands come
    // back enabled only while it answers. All on this thread.
    //
    // A poll found the device silent: it is lost, and ShowDeviceLost greys the pages (also
    // again while lost: a command's end may have enabled something meanwhile).
    void DeviceLost();
    // The device answered (a poll, an identification, a command it took).
    void DeviceAnswers() { deviceLost_ = false; }
    bool DeviceIsLost() const { return deviceLost_; }
    // A read of the device is ready to replace what the pages show; `show` shows it (and, once
    // the pages show it, calls PagesShowDevice). The read proves that the device answers. While
    // the question is open a newer read takes the place of the one asked about. False when the
    // window went while the question was open (nothing of it may be touched then).
    bool OfferDeviceRead(std::function<void()> show);
    // The pages show what the device holds now (a read shown, a write the device took whole):
    // nothing on them is an unwritten edit.
    void PagesShowDevice();
    // True while the question over unwritten edits is open.
    bool AskingOverEdits() const { return askingOverEdits_; }
    // True once the device was lost since the pages last showed what it holds (the question
    // then says that the device answers again).
    bool LostSincePagesShown() const { return lostSinceShown_; }
    // The unit the pages' values are for (the one they were read from, or written to whole, or
    // the one the user agreed to write them to), as UnitOnLine named it; empty while unknown.
    const QString& PagesUnit() const { return pagesUnit_; }
    // Before a write of what the pages hold, on this thread: true when the unit on the line is
    // the one the pages' values belong to (or either is unknown). Otherwise the user is asked,
    // by both serials, whether to write them to this unit: Yes makes them this unit's values
    // (true); No writes nothing and keeps them (false).
    bool MayWriteToUnitOnLine();
    // A write of the window's own gave the unit on the line a new identity: UnitOnLine names it
    // now, `before` named it until then. The pages' values that were that unit's stay its (the
    // unit did not change, only its name).
    void UnitRenamed(const QString& before);

protected:
    // Whether the pages hold edits not written to the device. By default: whether the window's
    // controls differ from what they showed at the last PagesShowDevice. A window whose edits
    // also live elsewhere (models its dialogs wrote into), or whose controls show live readings,
    // says so here.
    virtual bool HoldsUnwrittenEdits() const { return shownValues_.Differ(this); }
    // PagesShowDevice: what the pages show now is the device's. By default the window's
    // controls are remembered, for the HoldsUnwrittenEdits above.
    virtual void RememberShownValues() { shownValues_.Remember(this); }
    // The device is lost: grey the pages and commands (Cancel stays), keep what they show.
    virtual void ShowDeviceLost() {}
    // No to the question with the device answering: the pages and commands enabled over what
    // they hold, for the next write.
    virtual void KeepEditsAsTyped() {}
    // The unit on the line as the window knows it now (its serial number, as the window shows
    // it), empty while unknown. The pages' values belong to the unit it names when they show
    // the device (PagesShowDevice): a read over edits from another unit is asked about as
    // such, and a write of them to another unit is asked about first (MayWriteToUnitOnLine).
    // A window whose device tells no identity leaves it empty.
    virtual QString UnitOnLine() const { return {}; }

    // Cancel, Enter and the close box all take the close path.
    void OnOK() override;
    void OnCancel() override;

    // For a further worker's stop that needs the device once the command in flight has ended
    // (its continuation is not run once the window closes): waits for the command worker.
    void WaitForCommand() { commands_.Join(); }
    // A window whose commands wait for the device, or hold it between their steps, off the
    // command worker says so here: CommandRunning() is true meanwhile.
    void SetCommandHeld(bool held) { commandHeld_ = held; }

    // Joins every worker now, on this thread (a destructor, the host closing without asking),
    // then ends the line (EndLine); after a close path, only waits for its helper. The derived
    // destructor calls it first.
    void EndWorkers();

    // ---- what a window adds ----
    // Before the window takes its place and size in the MDI area.
    virtual void BeforeShow() {}
    // The window is in the MDI area: start on the device.
    virtual void OnShown() {}
    // The close path has begun: disable the controls and, while `writing` (a write in flight,
    // or a confirmed change that still waits for the device), say that the window closes once
    // the write has ended ("Please wait..."): a window that greys without a word looks hung.
    virtual void OnClosing(bool writing) { static_cast<void>(writing); }
    // No write is in flight: make the device's next exchange fail at once (called on this
    // thread; the workers then end at their next exchange).
    virtual void StopExchanges() {}
    // Every worker has ended: close the window's port or end its session now. Runs once, on the
    // close's helper thread (closing a port may wait until what it still sends has left), or in
    // EndWorkers when the window is destroyed without the close. The continuations the close
    // still runs on this thread come after it: none of them may use the line.
    virtual void EndLine() {}

private:
    struct Pending;
    struct CommandEnd;
    struct KeptOutcome;
    void TryPending(const std::shared_ptr<Pending>& pending);
    void RunPending(const std::shared_ptr<Pending>& pending);
    // On this thread: what a command left, once it has returned (not once the window closes).
    void EndCommand();
    // Under keptLock_, on any thread, once the close has begun: a write's (a confirmed change's
    // too) continuation is kept for FinishClose; every command gives the bus token back.
    void SettleAtClose(CommandEnd end);
    // The close's bound has passed: confirmed changes that still wait are dropped and said not
    // to have been carried out, and a window whose workers still run is hidden.
    void CloseLimitPassed();
    // On this thread: says the outcomes kept so far, in order (nothing while another saying
    // runs); with `onlyDropped`, only the changes dropped before the first command's outcome
    // (the derived window's code runs only once the workers have ended).
    void SayKept(bool onlyDropped);
    // The close path once no confirmed change waits any more: the workers are stopped on the
    // helper thread.
    void StopWorkersAndClose();
    // On this thread once the workers have ended: the continuation of a confirmed change run
    // during the close, then the window goes as soon as no dialog of it runs.
    void FinishClose();
    // The event loop running now, if lower than any the window has seen since it opened.
    void NoteLoopLevel();
    void BeginClose(bool showClosing);
    void JoinWorkers();
    void JoinRetired();
    // Stops the exchanges once (no write is in flight).
    void StopExchangesOnce();
    // Closes the window's open dialogs and child windows; true while a modal one stays open.
    bool CloseDialogs();
    // The end of the close path, once the workers have ended: the window goes as soon as no
    // dialog of it runs.
    void DestroyAfterDialogs();

    DeviceStart start_;
    // A lost device and its return.
    bool deviceLost_ = false;
    bool lostSinceShown_ = false;
    bool askingOverEdits_ = false;
    std::function<void()> readAskedAbout_; // the latest read while the question is open
    CShownValues shownValues_;
    QString pagesUnit_; // the unit the pages' values belong to, empty while unknown

    bool shown_ = false;
    bool released_ = false;
    bool closing_ = false;
    // The deepest event loop the window may be freed from: the one running when it opened, or
    // a lower one it has seen running since (every loop above that one began after it).
    int freeLoopLevel_ = 0;
    // The modal runs begun when it opened: one begun later holds it while it is under way.
    std::uint64_t modalRunsAtOpen_ = 0;
    // Confirmed changes waiting for the token, in the order they were asked for.
    std::vector<std::shared_ptr<Pending>> changesWaiting_;
    bool closeDeferred_ = false; // the close waits for them before it stops the workers
    std::chrono::milliseconds closeLimit_ = kDefaultCloseLimit;
    bool exchangesStopped_ = false;
    bool lineEnded_ = false;      // EndLine has run (on the helper, or in EndWorkers)
    bool saying_ = false;         // outcomes are being said (their boxes stay until answered)
    bool finished_ = false;       // FinishClose has run: the window goes as soon as it may
    bool inKeptThen_ = false;     // a confirmed change's `then` runs (its command is kept)
    bool inContinuation_ = false; // a command's continuation runs (EndCommand)
    QString keptWhat_;            // meanwhile: its name
    QString writeWhat_;           // the name of the write on the line (empty: asked without one)
    mutable std::mutex keptLock_;
    // Under keptLock_: set as the close begins; the end of the command that has returned but
    // not been seen to on this thread yet; what is left to say of the confirmed changes that
    // ended (or were dropped) during the close, in order.
    bool closeBegun_ = false;
    std::unique_ptr<CommandEnd> landed_;
    std::vector<KeptOutcome> keptOutcomes_;
    // A confirmed change's command is on the line (its outcome comes before any later one).
    std::atomic<bool> keptOnLine_{false};
    // Under keptLock_: a command's work has not returned yet; the write on the line when the
    // host's exit stopped the window, until its work returns; the writes that stop cut short.
    bool workOnLine_ = false;
    bool exitOnLine_ = false;
    bool exitNamedOnLine_ = false; // named before it ended: nothing more is said of it
    QString exitWhat_;
    QStringList cutByExit_;
    // This thread: the exit stopped a write on the line, and has not asked how it ended yet (the
    // window stays until it has).
    bool exitOutcomeOwed_ = false;
    std::atomic<bool> changeCompleted_{false}; // set by the work of the write on the line
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> workersEnded_{false};
    std::atomic<Exchange> commandKind_{Exchange::Read};
    std::uint32_t commandsDone_ = 0;
    bool commandHeld_ = false;
    bool commandUnderWay_ = false; // on the window's thread only

    uikit::CUiBridge bridge_;
    CBusToken token_;
    std::unique_ptr<CPollWorker> poll_;
    std::vector<std::function<void()>> workerStops_;
    std::shared_ptr<CWorkerStops> dialogWorkers_ = CWorkerStops::Make();
    std::mutex retiredLock_;
    struct Retired {
        std::thread thread; // stops one retired worker
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Retired> retired_;
    CCommandWorker commands_;
    uikit::CBackgroundStop stopper_;
};

// The common end of Device_StartDialog: the window takes `start` and is shown; 1, and the
// window owns the connection from now on and deletes itself when it is closed. Without an MDI
// area the window goes at once and the connection is given back; 0.
std::int32_t ShowDeviceWindow(std::unique_ptr<CDeviceWindow> window, const DeviceStart& start);

} // namespace pluginsupport
