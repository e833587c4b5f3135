#include "pluginsupport_ui/DeviceWindow.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "pluginsupport_ui/SupportTexts.h"
#include "uikit/message_box.h"
#include "uikit/modal_runs.h"

namespace pluginsupport {
namespace {

// How soon the window tries again for a bus token the poll cycle holds.
constexpr std::chrono::milliseconds kTokenRetry{10};
// How often a window whose workers have ended looks whether its dialogs have.
constexpr std::chrono::milliseconds kDialogCheck{20};

} // namespace

// A command waiting for what it takes.
struct CDeviceWindow::Pending {
    std::function<bool()> tryTake;
    std::function<void()> then;
    bool kept = false;    // a confirmed change: the close waits for it
    QString what;         // its name, as the user asked for it
    bool dropped = false; // the close's bound passed before it got the device
};

// What is said of a confirmed change that ended, or was dropped, during the close.
struct CDeviceWindow::KeptOutcome {
    Continuation say;
    bool ofCommand = false; // its command's continuation (else: it was not carried out)
};

// What a command's worker leaves for the window's thread once the command has returned.
struct CDeviceWindow::CommandEnd {
    Continuation next;
    bool kept = false; // of a write: said even when the window closes meanwhile
    bool releaseAfter = true;
};

DeviceStart DeviceStart::From(void* hostFrame, std::uint8_t portIndex, ReleaseCallback release,
                              void* releaseArg, std::uint16_t instanceNumber) {
    DeviceStart start;
    start.hostFrame = static_cast<QMainWindow*>(hostFrame);
    start.portIndex = portIndex;
    start.release = release;
    start.releaseArg = releaseArg;
    start.instanceNumber = instanceNumber;
    return start;
}

void DeviceStart::GiveBack() const {
    if (release != nullptr) {
        release(releaseArg);
    }
}

CDeviceWindow::CDeviceWindow(uikit::DialogKeys keys) : uikit::CMdiChild(keys), bridge_(this) {}

CDeviceWindow::~CDeviceWindow() {
    // The derived window has ended the workers before its members went; this is only the
    // safety net of one that did not.
    EndWorkers();
    // The derived window's port or session has gone with its members: the host may now hand
    // the connection to another window.
    if (shown_ && !released_) {
        released_ = true;
        start_.GiveBack();
    }
}

bool CDeviceWindow::ShowModeless() {
    QMdiArea* area = uikit::MdiAreaOf(start_.hostFrame);
    if (area == nullptr) {
        return false;
    }
    shown_ = true;
    modalRunsAtOpen_ = uikit::ModalRunsBegun();
    freeLoopLevel_ = QThread::currentThread()->loopLevel();
    // A loop that this thread waits in for events has every loop above it ended: a dialog
    // opened later runs above it, and the window is freed from that loop or a lower one.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { NoteLoopLevel(); });
    }
    BeforeShow();
    ShowInMdiArea(area, start_.instanceNumber);
    OnShown();
    return true;
}

void CDeviceWindow::NoteLoopLevel() {
    freeLoopLevel_ = std::min(freeLoopLevel_, QThread::currentThread()->loopLevel());
}

void CDeviceWindow::WhenBusTaken(std::function<void()> then) {
    WhenTaken([this] { return token_.TryTake(); }, std::move(then), Exchange::Read);
}

void CDeviceWindow::WhenBusTakenForChange(QString what, std::function<void()> then) {
    WhenTaken([this] { return token_.TryTake(); }, std::move(then), Exchange::Write,
              std::move(what));
}

void CDeviceWindow::WhenTaken(std::function<bool()> tryTake, std::function<void()> then,
                              Exchange kind, QString what) {
    if (closing_) {
        return; // a command asked for once the window is closing never starts
    }
    auto pending = std::make_shared<Pending>(
        Pending{std::move(tryTake), std::move(then), kind == Exchange::Write, std::move(what)});
    if (pending->kept) {
        changesWaiting_.push_back(pending);
    }
    TryPending(pending);
}

void CDeviceWindow::TryPending(const std::shared_ptr<Pending>& pending) {
    if ((closing_ && !pending->kept) || pending->dropped) {
        return; // dropped by the close: it never started
    }
    // During the close a command gives the token back from its worker, whose thread then still
    // has to end before the confirmed change can have it.
    const bool workerFree = !closing_ || !commands_.Busy();
    if (workerFree && pending->tryTake()) {
        RunPending(pending);
        return;
    }
    // A worker holds it, or has passed it here with results still in this thread's queue:
    // try again once those had their turn.
    QTimer::singleShot(kTokenRetry, this, [this, pending] { TryPending(pending); });
}

void CDeviceWindow::RunPending(const std::shared_ptr<Pending>& pending) {
    if (!pending->kept) {
        pending->then();
        return;
    }
    std::erase(changesWaiting_, pending);
    inKeptThen_ = true;
    keptWhat_ = pending->what;
    pending->then();
    inKeptThen_ = false;
    keptWhat_.clear();
    if (closeDeferred_ && changesWaiting_.empty()) {
        closeDeferred_ = false;
        StopWorkersAndClose();
    }
}

void CDeviceWindow::RunCommand(std::function<Continuation()> work, Exchange kind,
                               bool releaseAfter) {
    // During the close only a confirmed change that waited for the token starts. A command
    // refused gives the token back: its caller held it, and nothing else will give it back.
    const bool waitedForTheClose = inKeptThen_;
    if ((closing_ && !waitedForTheClose) || commands_.Busy()) {
        ReleaseBus(); // another command still runs: its buttons were not disabled in time
        return;
    }
    // A write's outcome is said whatever close comes while it is on the line, as a confirmed
    // change's is: the user asked for it and is told what became of it.
    const bool kept = waitedForTheClose || kind == Exchange::Write;
    const Exchange kindBefore = commandKind_;
    const QString whatBefore = writeWhat_;
    commandKind_ = kind;
    // A write started by the continuation of another (the next step of one command) keeps its
    // name.
    writeWhat_ = kind != Exchange::Write ? QString()
                 : waitedForTheClose     ? keptWhat_
                 : inContinuation_       ? writeWhat_
                                         : QString();
    if (kept) {
        keptOnLine_ = true;
    }
    changeCompleted_ = false;
    {
        std::lock_guard hold(keptLock_);
        workOnLine_ = true;
    }
    const uikit::CUiBridge bridge = bridge_;
    const bool started = commands_.Run([this, bridge, kept, releaseAfter, work = std::move(work)] {
        CommandEnd end{work(), kept, releaseAfter};
        std::lock_guard hold(keptLock_);
        if (kept) {
            keptOnLine_ = false;
        }
        workOnLine_ = false;
        if (std::exchange(exitOnLine_, false)) {
            const bool named = std::exchange(exitNamedOnLine_, false);
            if (named || !changeCompleted_) {
                // The exit's stop cut it short: the host's box names it, and nothing else is
                // said of it (its outcome would say it once more, or that the device is silent).
                if (!named) {
                    cutByExit_ << exitWhat_;
                }
                end.next = nullptr;
            }
        }
        if (closeBegun_) {
            SettleAtClose(std::move(end));
            return;
        }
        // Handed over through this member rather than the posted closure: a close that begins
        // before the closure has run drops it, and settles the command's end itself.
        landed_ = std::make_unique<CommandEnd>(std::move(end));
        bridge.Post([this] { EndCommand(); });
    });
    if (started) {
        commandUnderWay_ = true;
    } else {
        // Nothing started: the window is as it was before the call.
        commandKind_ = kindBefore;
        writeWhat_ = whatBefore;
        keptOnLine_ = false;
        {
            std::lock_guard hold(keptLock_);
            workOnLine_ = false;
        }
        ReleaseBus();
    }
}

void CDeviceWindow::EndCommand() {
    std::unique_ptr<CommandEnd> end;
    {
        std::lock_guard hold(keptLock_);
        end.swap(landed_);
    }
    if (!end) {
        return; // the close has settled it
    }
    // The command's thread has nothing left to do but end: once it has, the next command may
    // start.
    commands_.Join();
    if (end->next) {
        inContinuation_ = true;
        end->next();
        inContinuation_ = false;
    }
    if (end->releaseAfter) {
        ReleaseBus();
    }
    commandUnderWay_ = false;
    ++commandsDone_;
}

void CDeviceWindow::SettleAtClose(CommandEnd end) {
    if (end.kept && end.next) {
        // The outcome of a write (a confirmed change's too) is said before the window goes
        // (FinishClose), after those of the changes that ended before it.
        keptOutcomes_.push_back({std::move(end.next), /*ofCommand=*/true});
    }
    // Nothing else a command left is done any more; the device goes back at once, so that a
    // confirmed change waiting behind it is carried out.
    token_.Release();
}

void CDeviceWindow::StartPolling(CPollWorker::Cycle cycle) {
    if (poll_ || closing_) {
        return;
    }
    // A closing window polls no more: a cycle would only compete for the token with the
    // confirmed changes the close still carries out.
    poll_ = std::make_unique<CPollWorker>(
        [this, cycle = std::move(cycle)] { return stopRequested_ ? kTokenRetry : cycle(); });
    poll_->Start();
}

void CDeviceWindow::AddWorker(std::function<void()> stop) {
    workerStops_.push_back(std::move(stop));
}

void CDeviceWindow::RetireWorker(std::unique_ptr<CPollWorker> worker) {
    if (!worker) {
        return;
    }
    std::lock_guard lock(retiredLock_);
    // Those stopped already are joined at once (a moment's end of their thread); the rest
    // when the window closes.
    std::erase_if(retired_, [](Retired& r) {
        if (!*r.done) {
            return false;
        }
        r.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([w = std::move(worker), done] {
        w->Stop();
        *done = true;
    });
    retired_.push_back({std::move(thread), std::move(done)});
}

void CDeviceWindow::JoinRetired() {
    for (;;) {
        std::vector<Retired> threads;
        {
            std::lock_guard lock(retiredLock_);
            threads.swap(retired_);
        }
        if (threads.empty()) {
            return;
        }
        for (Retired& r : threads) {
            r.thread.join();
        }
    }
}

void CDeviceWindow::StopExchangesOnce() {
    if (!exchangesStopped_) {
        exchangesStopped_ = true;
        StopExchanges();
    }
}

void CDeviceWindow::BeginClose(bool showClosing) {
    closing_ = true;
    stopRequested_ = true;
    {
        std::lock_guard hold(keptLock_);
        closeBegun_ = true;
        if (landed_) {
            SettleAtClose(std::move(*landed_));
            landed_.reset();
        }
    }
    // Nothing a worker hands over may arrive any more.
    bridge_.Detach();
    // A confirmed change that waits for the token is carried out as a write in flight is,
    // unless the window is being destroyed now (the host going without asking).
    const bool writing = (commands_.Busy() && commandKind_ == Exchange::Write) ||
                         (showClosing && !changesWaiting_.empty());
    if (showClosing) {
        OnClosing(writing);
    }
    if (!writing) {
        StopExchangesOnce();
    }
}

QStringList CDeviceWindow::StopForExit() {
    QStringList undone;
    if (commandKind_ == Exchange::Write) {
        std::lock_guard hold(keptLock_);
        if (workOnLine_) {
            // Its exchange in flight may still be its last: how it ended is told once it has.
            exitOnLine_ = true;
            exitOutcomeOwed_ = true;
            exitWhat_ =
                writeWhat_.isEmpty() ? SupportString(SupportText::UnnamedWrite) : writeWhat_;
        }
    }
    for (const std::shared_ptr<Pending>& pending : changesWaiting_) {
        pending->dropped = true; // never sent: the host's box names it
        undone << pending->what;
    }
    changesWaiting_.clear();
    stopRequested_ = true;
    // A write too: the device is left as far as it got, and the host says so.
    exchangesStopped_ = true;
    StopExchanges();
    if (std::exchange(closeDeferred_, false)) {
        StopWorkersAndClose(); // it waited only for those changes
    }
    return undone;
}

bool CDeviceWindow::ExitStopSettled() const {
    std::lock_guard hold(keptLock_);
    return !exitOnLine_;
}

QStringList CDeviceWindow::TakeExitOutcome() {
    std::lock_guard hold(keptLock_);
    exitOutcomeOwed_ = false;
    QStringList undone = std::exchange(cutByExit_, {});
    if (exitOnLine_) {
        undone << exitWhat_; // still on the line: not completed by now
        exitNamedOnLine_ = true;
    }
    return undone;
}

void CDeviceWindow::JoinWorkers() {
    if (poll_) {
        poll_->Stop();
    }
    JoinRetired();
    for (const std::function<void()>& stop : workerStops_) {
        stop();
    }
    dialogWorkers_->StopAll();
    commands_.Join();
    // Nothing uses the line any more.
    if (!std::exchange(lineEnded_, true)) {
        EndLine();
    }
    workersEnded_ = true;
}

void CDeviceWindow::CloseWindow() {
    if (closing_) {
        return;
    }
    NoteLoopLevel();
    BeginClose(/*showClosing=*/true);
    // Whatever the close waits for, it waits no longer than this.
    QTimer::singleShot(closeLimit_, this, [this] { CloseLimitPassed(); });
    if (!changesWaiting_.empty()) {
        // A confirmed change still waits for the device: the workers stop once it has started.
        closeDeferred_ = true;
        return;
    }
    StopWorkersAndClose();
}

void CDeviceWindow::StopWorkersAndClose() {
    // A worker may be in the middle of an exchange with a silent device: the window keeps
    // painting while a helper waits for the workers, and goes once they have ended.
    stopper_.Start(
        this, [this] { JoinWorkers(); }, [this] { FinishClose(); });
}

void CDeviceWindow::CloseLimitPassed() {
    if (finished_) {
        return;
    }
    // A change that has not got the device by now never will in time: it is not sent, and the
    // user hears so by its name, after the outcomes of those that ended before.
    std::vector<std::shared_ptr<Pending>> dropped;
    dropped.swap(changesWaiting_);
    {
        std::lock_guard hold(keptLock_);
        for (const std::shared_ptr<Pending>& pending : dropped) {
            pending->dropped = true;
            keptOutcomes_.push_back(
                {[this, what = pending->what] {
                     uikit::MessageBox(BoxParent(),
                                       SupportString(SupportText::ChangeNotCarriedOut).arg(what),
                                       uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
                 },
                 /*ofCommand=*/false});
        }
    }
    if (!(commands_.Busy() && commandKind_ == Exchange::Write)) {
        StopExchangesOnce(); // no write is in flight any more: a read ends at its next exchange
    }
    if (std::exchange(closeDeferred_, false)) {
        StopWorkersAndClose();
    }
    if (!workersEnded_) {
        // A worker still waits on the line: to the user and the host the window has gone; it
        // is freed once the worker has ended (FinishClose).
        QWidget* shown = SubWindow() != nullptr ? static_cast<QWidget*>(SubWindow()) : this;
        shown->hide();
    }
    // Said now, unless an earlier change's outcome has to come first: that one is the derived
    // window's own code, which runs only once the workers have ended (FinishClose).
    if (!keptOnLine_) {
        SayKept(/*onlyDropped=*/true);
    }
}

void CDeviceWindow::SayKept(bool onlyDropped) {
    if (saying_) {
        return;
    }
    saying_ = true;
    for (;;) {
        std::vector<KeptOutcome> outcomes;
        {
            std::lock_guard hold(keptLock_);
            outcomes.swap(keptOutcomes_);
            if (onlyDropped) {
                // Those before the first outcome of a command; the rest wait their turn.
                const auto first = std::find_if(outcomes.begin(), outcomes.end(),
                                                [](const KeptOutcome& o) { return o.ofCommand; });
                keptOutcomes_.assign(std::make_move_iterator(first),
                                     std::make_move_iterator(outcomes.end()));
                outcomes.erase(first, outcomes.end());
            }
        }
        if (outcomes.empty()) {
            break;
        }
        for (const KeptOutcome& outcome : outcomes) {
            // Each is said before the window goes (its box is answered first).
            outcome.say();
            if (outcome.ofCommand) {
                commandUnderWay_ = false;
                ++commandsDone_;
            }
        }
    }
    saying_ = false;
}

void CDeviceWindow::FinishClose() {
    if (saying_) {
        // An outcome's box is up (said at the close's bound): the window goes once it has been
        // answered, and says what ended meanwhile first.
        QTimer::singleShot(kDialogCheck, this, [this] { FinishClose(); });
        return;
    }
    finished_ = true;
    SayKept(/*onlyDropped=*/false);
    DestroyAfterDialogs();
}

bool CDeviceWindow::CloseDialogs() {
    bool open = false;
    std::vector<QPointer<QWidget>> children;
    for (QWidget* w : findChildren<QWidget*>()) {
        children.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : children) {
        if (w.isNull() || !w->isWindow() || !w->isVisible()) {
            continue;
        }
        // As its close box would: a dialog that needs an answer stays until it has one.
        w->close();
        open = open || (!w.isNull() && w->isVisible() && w->isModal());
    }
    return open;
}

void CDeviceWindow::DestroyAfterDialogs() {
    // A dialog runs its own event loop on this thread's stack, with its owner's code below it
    // (a page's file dialog or message box is a stack object over the page, a handler whose
    // question went to the host frame): the window is freed only from the loop that ran when
    // it opened, or a lower one, never from one begun after it opened. Every modal run of the
    // program (a message box, a modal dialog, a file dialog) is known by when it began, which
    // tells a question begun after the window opened from the one it opened in even at the
    // same depth; the loop's depth still holds back a loop that is no such run (a menu's).
    const bool open = CloseDialogs();
    // A write the exit stopped on the line is named by the host's box, which asks the window
    // how it ended: the window stays (hidden) until it has.
    if (!open && !exitOutcomeOwed_ && !uikit::ModalRunUnderWaySince(modalRunsAtOpen_) &&
        QThread::currentThread()->loopLevel() <= freeLoopLevel_) {
        DestroyWindow();
        return;
    }
    if (!open) {
        // Only a loop begun after it opened holds it: to the user (and the host's window
        // lists and exit) it has closed; it is freed once that loop has ended.
        QWidget* shown = SubWindow() != nullptr ? static_cast<QWidget*>(SubWindow()) : this;
        shown->hide();
    }
    QTimer::singleShot(kDialogCheck, this, [this] { DestroyAfterDialogs(); });
}

void CDeviceWindow::EndWorkers() {
    if (stopper_.Started()) {
        stopper_.Join();
        JoinRetired(); // one retired while the helper ended
        return;
    }
    if (workersEnded_) {
        return;
    }
    if (!closing_) {
        // The window is being destroyed: nothing more is shown.
        BeginClose(/*showClosing=*/false);
    }
    JoinWorkers();
}

QWidget* CDeviceWindow::BoxParent(QWidget* over) {
    if (closing_ && HostFrame() != nullptr) {
        return HostFrame();
    }
    return over != nullptr ? over : this;
}

void CDeviceWindow::DeviceLost() {
    deviceLost_ = true;
    lostSinceShown_ = true;
    if (!closing_) {
        ShowDeviceLost();
    }
}

bool CDeviceWindow::OfferDeviceRead(std::function<void()> show) {
    if (closing_) {
        return true;
    }
    deviceLost_ = false;
    if (askingOverEdits_) {
        readAskedAbout_ = std::move(show); // the open question answers for the latest read
        return true;
    }
    if (!HoldsUnwrittenEdits()) {
        show();
        return true;
    }
    askingOverEdits_ = true;
    readAskedAbout_ = std::move(show);
    const QPointer<CDeviceWindow> alive(this);
    // Another unit where the pages' own was: said as such, and its values are not the edits'.
    const QString onLine = UnitOnLine();
    const bool otherUnit = !pagesUnit_.isEmpty() && !onLine.isEmpty() && onLine != pagesUnit_;
    const bool reread = AskReadOverEdits(this,
                                         otherUnit         ? ReadOverEdits::OtherUnit
                                         : lostSinceShown_ ? ReadOverEdits::DeviceBack
                                                           : ReadOverEdits::ReadBack,
                                         {pagesUnit_, onLine});
    if (alive.isNull()) {
        return false;
    }
    askingOverEdits_ = false;
    // Answered: a question after this one says again only what happens after it.
    lostSinceShown_ = deviceLost_;
    const std::function<void()> latest = std::exchange(readAskedAbout_, nullptr);
    if (closing_) {
        return true;
    }
    if (reread) {
        latest();
    } else if (!deviceLost_) {
        KeepEditsAsTyped();
    }
    if (deviceLost_) {
        // Lost again while the question was open: the pages stay grey until it answers, and
        // what they hold is asked about again then.
        ShowDeviceLost();
    }
    return true;
}

void CDeviceWindow::PagesShowDevice() {
    RememberShownValues();
    lostSinceShown_ = false;
    pagesUnit_ = UnitOnLine();
}

bool CDeviceWindow::MayWriteToUnitOnLine() {
    const QPointer<CDeviceWindow> alive(this);
    for (;;) {
        const QString onLine = UnitOnLine();
        if (pagesUnit_.isEmpty() || onLine.isEmpty() || onLine == pagesUnit_) {
            return true;
        }
        const bool yes = AskWriteToOtherUnit(this, {pagesUnit_, onLine});
        if (alive.isNull() || IsClosing() || !yes) {
            return false;
        }
        // The answer holds for the unit the question named: another one identified while it
        // was open is asked about in its turn.
        if (UnitOnLine() == onLine) {
            pagesUnit_ = onLine; // the user made them this unit's values
            return true;
        }
    }
}

void CDeviceWindow::UnitRenamed(const QString& before) {
    if (!pagesUnit_.isEmpty() && pagesUnit_ == before) {
        pagesUnit_ = UnitOnLine();
    }
}

bool CDeviceWindow::RequestClose() {
    CloseWindow();
    return true;
}

void CDeviceWindow::OnOK() {
    CloseWindow();
}

void CDeviceWindow::OnCancel() {
    CloseWindow();
}

std::int32_t ShowDeviceWindow(std::unique_ptr<CDeviceWindow> window, const DeviceStart& start) {
    window->SetStart(start);
    if (!window->ShowModeless()) {
        // An unshown window frees what it holds and calls nothing.
        window.reset();
        start.GiveBack();
        return 0;
    }
    window.release(); // deletes itself when it is closed
    return 1;
}

} // namespace pluginsupport
