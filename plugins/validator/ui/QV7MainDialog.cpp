#include "ui/QV7MainDialog.h"

#include <algorithm>
#include <utility>

#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>

#include "model/ChannelsModel.h"
#include "model/PageTextIds.h"
#include "model/ValidatorLink.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "ui/CoinsPage.h"
#include "ui/PageCommand.h"
#include "ui/QV7CloneDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "ui/QV7TestDialog.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/status_panes.h"

namespace qv4hd {
namespace {

constexpr int kPaneWidths[CQV7MainDialog::kPaneCount] = {112, 100, 180, 100, 150, 150, 0};
constexpr std::uint32_t kPaneIds[CQV7MainDialog::kPaneCount] = {
    kIdsPaneBuild,       kIdsPaneProduct,        kIdsPaneFirmware, kIdsPaneSerial,
    kIdsPaneProgramDate, kIdsPaneProductionDate, kIdsPanePing};

// The word of each page in the progress label, by slot.
constexpr std::uint32_t kPageWords[kPageCount] = {kIdsWordStatus, kIdsWordTest,   kIdsWordCoins,
                                                  kIdsWordSorter, kIdsWordTuning, kIdsWordChannels};

CloneDialogRunner& CloneRunner() {
    static CloneDialogRunner runner;
    return runner;
}

QString DateText(unsigned day, unsigned month, unsigned year) {
    return QStringLiteral("%1/%2/%3").arg(day).arg(month).arg(year);
}

} // namespace

void SetCloneDialogRunner(CloneDialogRunner runner) {
    CloneRunner() = std::move(runner);
}

// What a write leaves for the window's thread.
struct CQV7MainDialog::WriteEnd {
    bool written = false; // every page took its values
    bool silent = false;  // the validator stopped answering: nothing after that was sent
    bool stamped = false; // the program date was written
    // The validator the write was for, looked at before the first send and after every
    // exchange that failed.
    std::shared_ptr<CUnitGuard> unit;
    Date today;
    PageSnapshots values;
    std::vector<PageSlot> unwritten; // with `silent`: the pages not written, or not whole
};

// The monitor's findings, handed to the window's thread.
class CQV7MainDialog::MonitorView final : public IMonitorView {
public:
    MonitorView(CQV7MainDialog& window, uikit::CUiBridge bridge)
        : window_(window), bridge_(std::move(bridge)) {}

    void PollFailed() override {
        // Also while a command of the window holds the device: what its end enables follows.
        bridge_.Post([w = &window_] { w->ShowPing(false); });
    }
    void Identified(const Identity& identity) override {
        bridge_.Post([w = &window_, identity] { w->ShowIdentity(identity); });
    }
    void PagesCleared() override {
        bridge_.Post([w = &window_] {
            if (!w->WindowCommandRunning()) {
                w->ClearAllPages();
            }
        });
    }
    void Reading(PageSlot slot) override {
        bridge_.Post([w = &window_, slot] {
            if (!w->WindowCommandRunning()) {
                w->ShowProgress(kIdsReading, slot);
            }
        });
    }
    void PagesRead(PageSnapshots snapshots) override {
        // Found before a command took the lock: the command shows the pages itself.
        bridge_.Post([w = &window_, snapshots] {
            if (!w->WindowCommandRunning()) {
                w->ShowRead(snapshots);
            }
        });
    }

private:
    CQV7MainDialog& window_;
    uikit::CUiBridge bridge_;
};

CQV7MainDialog::CQV7MainDialog() : pluginsupport::CDeviceWindow(uikit::DialogKeys::Standard) {
    PageModels models;
    const auto& factories = RegisteredPages();
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (factories[i].model) {
            models[i] = factories[i].model();
        }
    }
    pages_ = std::make_unique<CPageSet>(std::move(models));
    link_ = std::make_unique<CValidatorLink>();
    context_.stopRequested = [this] { return StopRequested(); };
    view_ = std::make_unique<MonitorView>(*this, Bridge());
    monitor_ = std::make_unique<CMonitorCycle>(lock_, *pages_, context_, *view_);

    tabs_ = new CQV7TabCtrl(this);
    uikit::SetControlId(tabs_, kIdTab);
    PlaceControl(tabs_, QRect(7, 7, 602, 325));
    progress_ = new QLabel(this);
    uikit::SetControlId(progress_, kIdProgress);
    PlaceControl(progress_, QRect(7, 339, 200, 23));
    struct ButtonPlace {
        QPushButton** button;
        int id;
        int x;
    };
    for (const ButtonPlace& b :
         {ButtonPlace{&clone_, kIdClone, 279}, ButtonPlace{&read_, kIdRead, 345},
          ButtonPlace{&reset_, kIdReset, 412}, ButtonPlace{&write_, kIdWrite, 479},
          ButtonPlace{&cancel_, kIdCancel, 546}}) {
        *b.button = new QPushButton(this);
        uikit::SetControlId(*b.button, b.id);
        PlaceControl(*b.button, QRect(b.x, 339, 63, 23));
    }
    ValidatorResources().ApplyDialogTexts(this, kWindowTemplate);
    QFont font(QStringLiteral("KervFont"));
    font.setPixelSize(28);
    font.setWeight(QFont::ExtraBold);
    progress_->setFont(font);
    connect(write_, &QPushButton::clicked, this, &CQV7MainDialog::OnWrite);
    connect(reset_, &QPushButton::clicked, this, &CQV7MainDialog::OnReset);
    connect(read_, &QPushButton::clicked, this, &CQV7MainDialog::OnRead);
    connect(clone_, &QPushButton::clicked, this, &CQV7MainDialog::OnClone);
    connect(cancel_, &QPushButton::clicked, this, [this] { CloseWindow(); });
    // Every worker of the window and of its pages ends on the base's helper thread.
    AddWorker([this] {
        if (closeWork_) {
            closeWork_();
        }
    });
    CreateStatusBar();
    SetTemplateSize(616, 378);
    EnableCommandButtons(false);
    cancel_->setEnabled(true); // a window that never starts must still close
}

CQV7MainDialog::~CQV7MainDialog() {
    destroying_ = true;
    if (!IsClosing()) {
        // Deleted without a close (the host's frame goes): the same work, here.
        AbandonTurns(/*keepChanges=*/false);
        closeWork_ = CloseWork();
    }
    EndWorkers();
    // The session ended with the workers (EndLine); the base then gives the connection back once.
}

void CQV7MainDialog::CreateStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    for (int i = 0; i < kPaneCount; ++i) {
        panes_[i] = new QLabel(Text(kPaneIds[i]), statusBar_);
        if (kPaneWidths[i] > 0) {
            panes_[i]->setMinimumWidth(kPaneWidths[i]);
            statusBar_->addWidget(panes_[i]);
        } else {
            statusBar_->addWidget(panes_[i], 1);
        }
    }
    statusBar_->setAutoFillBackground(true);
    SetStatusBar(statusBar_);
    uikit::SetStatusBarColour(statusBar_, kGood);
    statusColour_ = kGood;
}

void CQV7MainDialog::SetStatusText(int pane, const QString& text) {
    panes_[pane]->setText(text);
    statusBar_->update();
}

void CQV7MainDialog::ShowPing(bool answered) {
    statusColour_ = answered ? kGood : kBad;
    pluginsupport::ShowPing(statusBar_, panes_[6], answered, {Text(kIdsPingOk), Text(kIdsPingKo)});
    if (answered) {
        DeviceAnswers();
    } else {
        DeviceLost();
    }
}

void CQV7MainDialog::ShowDeviceLost() {
    // A command of the window holds the device: its end shows what follows.
    if (!WindowCommandRunning()) {
        ClearAllPages();
    }
}

void CQV7MainDialog::ShowRead(const PageSnapshots& values) {
    if (std::exchange(readAsked_, false)) {
        // Read: the user asked for what the validator holds.
        DeviceAnswers();
        ShowReadPages(values);
        return;
    }
    OfferDeviceRead([this, values] { ShowReadPages(values); });
}

void CQV7MainDialog::ShowReadPages(const PageSnapshots& values) {
    ShowAllPages(values);
    PagesShowDevice();
}

void CQV7MainDialog::KeepEditsAsTyped() {
    // The models hold the read; every page keeps what it shows (a page not built yet what it
    // was handed before, with the settings changed since), and Write collects them as typed.
    EnableAllPagesAsTyped();
}

QString CQV7MainDialog::UnitOnLine() const {
    return serialOnLine_ ? QString::number(*serialOnLine_) : QString();
}

bool CQV7MainDialog::HoldsUnwrittenEdits() const {
    return tabs_->HoldsUnwrittenEdits();
}

void CQV7MainDialog::RememberShownValues() {
    tabs_->RememberShownValues();
}

QString CQV7MainDialog::PaneText(int pane) const {
    return panes_[pane]->text();
}

QString CQV7MainDialog::ProgressText() const {
    return progress_->text();
}

bool CQV7MainDialog::ButtonEnabled(int id) const {
    const QPushButton* b = Button(id);
    return b != nullptr && b->isEnabled();
}

QPushButton* CQV7MainDialog::Button(int id) const {
    for (QPushButton* b : {clone_, read_, reset_, write_, cancel_}) {
        if (uikit::ControlId(b) == id) {
            return b;
        }
    }
    return nullptr;
}

void CQV7MainDialog::OnShown() {
    const std::uint8_t port = Start().portIndex;
    RunCommand(
        [this, port]() -> Continuation {
            const LinkStart start = link_->Open(port);
            return [this, start] { OnStarted(start); };
        },
        Exchange::Read);
}

void CQV7MainDialog::OnStarted(const LinkStart& start) {
    const Identity& identity = start.identity;
    if (start.sessionOpen && start.baseYear) {
        context_.session = link_->Session();
        context_.baseYear = *start.baseYear;
        context_.instanceNumber = Start().instanceNumber;
        uiContext_ = context_;
        ShowIdentity(identity);
    }
    if (!start.Ok()) {
        uikit::MessageBox(this, ValidatorResources(), kIdsErrorConnecting);
        CloseWindow();
        return;
    }
    ApplyIdentity(context_, identity);
    started_ = true;
    ConnectCoinIds();
    tabs_->CreatePages(*this);
    ClearAllPages();
    StartMonitor();
}

// The Test page names a coin event by the identifier the Coins page read last (the Coins
// page is built when the Test page first asks).
void CQV7MainDialog::ConnectCoinIds() {
    tabs_->SetOnPageBuilt([tabs = tabs_](PageSlot slot, CQV7Page& page) {
        auto* test = dynamic_cast<CQV7_TestDialog*>(&page);
        if (slot != PageSlot::Test || test == nullptr) {
            return;
        }
        test->SetCoinIdSource([tabs](int channel) {
            auto* coins = dynamic_cast<CQV7_CoinsDialog*>(tabs->Page(PageSlot::Coins));
            return coins != nullptr ? coins->GetCoinId(channel) : QString();
        });
    });
}

void CQV7MainDialog::StartMonitor() {
    StartPolling([this] { return monitor_->Run(); });
}

void CQV7MainDialog::ShowIdentity(const Identity& id) {
    const QString error = Text(kIdsError);
    SetStatusText(0, id.buildCode
                         ? QString::fromLatin1(id.buildCode->c_str()) +
                               QStringLiteral(" @ COM%1").arg(unsigned(Start().portIndex) + 1)
                         : error);
    SetStatusText(1, id.productCode ? QString::fromLatin1(id.productCode->c_str()) : error);
    const QString firmware =
        id.firmwareRevision
            ? Text(kIdsFirmwarePrefix) + QString::fromLatin1(id.firmwareRevision->c_str())
            : Text(kIdsFirmwareUnknown);
    SetStatusText(2, id.softwareRevision ? firmware + QStringLiteral(" - (") +
                                               QString::fromLatin1(id.softwareRevision->c_str()) +
                                               QStringLiteral(")")
                                         : error);
    serialOnLine_ = id.aux ? std::optional<std::uint32_t>(id.aux->serial) : std::nullopt;
    if (id.aux) {
        const AuxData& a = *id.aux;
        SetStatusText(3, Text(kIdsPaneSerial) + QString::number(a.serial));
        SetStatusText(4, Text(kIdsPaneProgramDate) +
                             DateText(a.programDay, a.programMonth, a.programYear));
        SetStatusText(5, Text(kIdsPaneProductionDate) +
                             DateText(a.productionDay, a.productionMonth, a.productionYear));
    } else {
        for (int pane : {3, 4, 5}) {
            SetStatusText(pane, error);
        }
    }
    ShowPing(id.Ok());
    setWindowTitle(id.modelClass == 4 ? Text(kIdsChangegiver)
                                      : ValidatorResources().DialogText(kWindowTemplate, 0));
    ApplyIdentity(uiContext_, id);
    PushContext();
}

void CQV7MainDialog::PushContext() {
    tabs_->SetContext(uiContext_);
}

void CQV7MainDialog::SyncSettings() {
    context_.sixtyFourCoins = uiContext_.sixtyFourCoins;
    context_.operatingMode = uiContext_.operatingMode;
    context_.sorterPreset = uiContext_.sorterPreset;
    context_.dutyCycle = uiContext_.dutyCycle;
    context_.tot2xMode = uiContext_.tot2xMode;
}

void CQV7MainDialog::SetSixtyFourCoins(int value) {
    uiContext_.sixtyFourCoins = value;
    PushContext();
}

void CQV7MainDialog::SetOperatingMode(int value) {
    uiContext_.operatingMode = value;
    PushContext();
}

void CQV7MainDialog::SetSorterPreset(int value) {
    uiContext_.sorterPreset = value;
    PushContext();
}

void CQV7MainDialog::SetDutyCycle(int value) {
    uiContext_.dutyCycle = value;
    PushContext();
}

void CQV7MainDialog::SetTot2xMode(bool value) {
    uiContext_.tot2xMode = value;
    PushContext();
}

void CQV7MainDialog::ShowProgramDate(const Date& d) {
    SetStatusText(4, Text(kIdsPaneProgramDate) + DateText(d.day, d.month, d.year));
}

void CQV7MainDialog::ShowProgress(std::uint32_t verb, PageSlot slot) {
    progress_->setText(Text(verb) + QStringLiteral(" ") + Text(kPageWords[std::size_t(slot)]));
}

void CQV7MainDialog::EnableCommandButtons(bool enable) {
    buttonsWanted_ = enable;
    const bool on = enable && commands_.empty() && !IsClosing();
    for (QPushButton* b : {reset_, write_, read_}) {
        b->setEnabled(on);
    }
    clone_->setEnabled(on && uiContext_.modelClass != 3);
    cancel_->setEnabled(!IsClosing());
}

void CQV7MainDialog::SetCommandBusy(bool busy) {
    SetCommandHeld(busy);
    if (IsClosing()) {
        // A command that ends while the window closes enables nothing again: its controls stay
        // as the close left them, and the window is not restyled and repainted while it goes.
        return;
    }
    EnableCommandButtons(buttonsWanted_);
    // A page's buttons start commands too; the page keeps its own enabling underneath.
    tabs_->SetPagesBusy(busy);
}

void CQV7MainDialog::ClearAllPages() {
    progress_->clear();
    EnableCommandButtons(false);
    for (PageSlot slot : kWriteOrder) {
        tabs_->ClearPage(slot);
    }
    update();
}

void CQV7MainDialog::ShowAllPages(const PageSnapshots& values) {
    progress_->clear();
    EnableCommandButtons(true);
    // A page not built yet keeps its values until its tab is first shown.
    for (PageSlot slot : kWriteOrder) {
        if (const auto& value = values[std::size_t(slot)]) {
            tabs_->ShowPage(slot, value);
        }
    }
}

void CQV7MainDialog::EnableAllPagesAsTyped() {
    if (DeviceIsLost()) {
        // Greyed, still showing what was typed, until the validator answers again.
        ClearAllPages();
        return;
    }
    progress_->clear();
    EnableCommandButtons(true);
    for (PageSlot slot : kWriteOrder) {
        tabs_->EnablePage(slot);
    }
}

bool CQV7MainDialog::Asked(CDeviceLock::Holder holder) const {
    return std::find(commands_.begin(), commands_.end(), holder) != commands_.end();
}

void CQV7MainDialog::WhenLocked(CDeviceLock::Holder holder, std::function<void()> then,
                                QString change) {
    if (IsClosing()) {
        return;
    }
    // The command runs from now on: no button starts another one while it waits.
    commands_.push_back(holder);
    if (commands_.size() == 1) {
        SetCommandBusy(true);
    }
    // A turn in the lock's queue, served in order with the workers' waits; a holder's second
    // asking waits until its first hold has ended.
    const CDeviceLock::Turn turn = lock_.TakeTurn();
    const bool isChange = !change.isEmpty();
    turns_.push_back({turn, isChange});
    WhenTaken(
        [this, turn, holder, isChange] {
            if (isChange && IsClosing()) {
                // Asked only while no command is on the worker: a command that ended during
                // the close keeps its hold until its outcome is said, once the workers have
                // ended; the write the close carries out must not wait for that.
                for (const CDeviceLock::Holder other : commands_) {
                    if (other != holder) {
                        lock_.ReleaseAll(other);
                    }
                }
            }
            return lock_.TryTurn(turn, holder);
        },
        [this, turn, then = std::move(then)] {
            std::erase_if(turns_, [turn](const AskedTurn& t) { return t.turn == turn; });
            then();
        },
        isChange ? Exchange::Write : Exchange::Read, std::move(change));
}

void CQV7MainDialog::AbandonTurns(bool keepChanges) {
    std::erase_if(turns_, [this, keepChanges](const AskedTurn& t) {
        if (keepChanges && t.change) {
            return false;
        }
        lock_.AbandonTurn(t.turn);
        return true;
    });
}

void CQV7MainDialog::RunLocked(std::function<Continuation()> work, Exchange kind) {
    RunCommand(std::move(work), kind, /*releaseAfter=*/false);
}

void CQV7MainDialog::UnlockDevice(CDeviceLock::Holder holder) {
    lock_.Unlock(holder);
    const auto it = std::find(commands_.begin(), commands_.end(), holder);
    if (it == commands_.end()) {
        return;
    }
    commands_.erase(it);
    if (commands_.empty()) {
        SetCommandBusy(false);
    }
}

void CQV7MainDialog::RequestRefresh() {
    WhenLocked([this] {
        RefreshPages();
        UnlockDevice();
    });
}

void CQV7MainDialog::RefreshPages() {
    SyncSettings();
    monitor_->RequestRefresh();
    ClearAllPages();
}

void CQV7MainDialog::ReloadChannel(std::uint8_t channel) {
    std::optional<ChannelRecord> record;
    if (auto* model = dynamic_cast<CChannelsModel*>(PageModel(PageSlot::Channels))) {
        record = model->ReloadChannel(link_->Session(), channel);
    }
    Bridge().Post([this, channel, record] {
        if (CQV7Page* page = tabs_->Page(PageSlot::Channels)) {
            // The channel as the validator holds it now; the page's own edits stay edits.
            const bool edited = tabs_->HoldsUnwrittenEdits(PageSlot::Channels);
            page->ShowChannel(channel, record);
            if (!edited) {
                tabs_->RememberShownValues(PageSlot::Channels);
            }
        }
    });
}

void CQV7MainDialog::StopPageActivities() {
    for (std::size_t i = 0; i < kPageCount; ++i) {
        if (CQV7Page* page = tabs_->BuiltPage(PageSlot(i))) {
            page->StopActivities();
        }
    }
}

void CQV7MainDialog::OnWrite() {
    if (!started_ || Asked(Holder())) {
        return;
    }
    // Values for another validator than the one on the line are sent only when the user says.
    if (!MayWriteToUnitOnLine()) {
        return;
    }
    StopPageActivities();
    WhenLocked([this] { Write(); }, CommandName(write_));
}

void CQV7MainDialog::Write() {
    SyncSettings();
    if (!IsClosing()) {
        ClearAllPages(); // a closing window is grey already, and says why it stays
    }
    // The models are ours while we hold the lock: the user's values go into them here (a page
    // never built holds no edits, unless the settings changed what it would write).
    for (PageSlot slot : kWriteOrder) {
        CQV7Page* page = tabs_->PageWithEdits(slot);
        CQV7PageModel* model = pages_->Model(slot);
        if (page != nullptr && model != nullptr && !page->CollectEdits(*model)) {
            // The page named what it refused; nothing is written and every page keeps what
            // the user typed, enabled while the validator answers. The refusing page comes to
            // the front, to be corrected there (unless the window is going).
            UnlockDevice();
            if (IsClosing()) {
                return;
            }
            EnableAllPagesAsTyped();
            tabs_->setCurrentIndex(int(slot));
            return;
        }
    }
    PageContext context = context_;
    // A write once begun runs to its end, its own reads too, whatever close comes meanwhile: a
    // validator left half-written is worse than a window that goes a moment later. Only a
    // silent device ends it early, at its first unanswered exchange, another validator found
    // in its place, or the host's exit that no longer waits (it names the write as not
    // completed).
    context.stopRequested = [this] { return exchangesStopped_.load(); };
    context.lineLost = std::make_shared<std::atomic<bool>>(false);
    context.unit = NewUnitGuard();
    const Date today = today_();
    const uikit::CUiBridge bridge = Bridge();
    RunLocked(
        [this, context, today, bridge]() -> Continuation {
            auto end = std::make_shared<WriteEnd>();
            end->unit = context.unit;
            end->written = pages_->WriteAll(
                context,
                [bridge, this](PageSlot slot) {
                    bridge.Post([this, slot] { ShowProgress(kIdsWriting, slot); });
                },
                &end->unwritten);
            end->silent = context.LineLost();
            end->stamped =
                !end->silent && !context.StopRequested() && qv4hd::Exchange(context, [&] {
                    return StampProgramDate(context.session, context.baseYear, today);
                });
            end->today = today;
            end->values = pages_->Snapshots();
            if (end->written && end->stamped) {
                ChangeCompleted();
            }
            return [this, end] { EndWrite(*end); };
        },
        Exchange::Write);
}

std::shared_ptr<CUnitGuard> CQV7MainDialog::NewUnitGuard() const {
    bool known = false;
    const std::uint32_t forSerial = PagesUnit().toUInt(&known);
    return std::make_shared<CUnitGuard>(link_->Session(), context_.baseYear,
                                        known ? std::optional<std::uint32_t>(forSerial)
                                              : serialOnLine_);
}

std::shared_ptr<CUnitGuard> CQV7MainDialog::LineUnitGuard() const {
    return std::make_shared<CUnitGuard>(link_->Session(), context_.baseYear, serialOnLine_);
}

QString CQV7MainDialog::UnitRefusedText(const CUnitGuard& unit) {
    const QString forSerial =
        unit.ForSerial() ? QString::number(*unit.ForSerial()) : QStringLiteral("?");
    if (unit.GetVerdict() == CUnitGuard::Verdict::OtherUnit) {
        using pluginsupport::SupportText;
        return unit.SentBefore()
                   ? Text(kIdsOtherUnitStopped).arg(forSerial).arg(unit.FoundSerial())
                   : pluginsupport::SupportString(unit.IsCommand()
                                                      ? SupportText::CommandOtherUnitOnLine
                                                      : SupportText::OtherUnitOnLine)
                         .arg(forSerial)
                         .arg(unit.FoundSerial());
    }
    return Text(unit.SentBefore() ? kIdsNoUnitStopped : kIdsNoUnitNothingSent).arg(forSerial);
}

bool CQV7MainDialog::TellUnitRefused(const CUnitGuard& unit, QWidget* over) {
    if (!unit.Refused()) {
        return false;
    }
    uikit::MessageBox(BoxParent(over), UnitRefusedText(unit), uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Warning);
    if (!IsClosing()) {
        // What is on the line now is identified and read (offered over the edits as the
        // other validator it is).
        RequestRefresh();
    }
    return true;
}

void CQV7MainDialog::EndWrite(const WriteEnd& end) {
    if (end.silent) {
        // The write found the validator silent, not the monitor, whose polls may all have
        // been answered: its next good poll identifies and reads whatever answers then, as
        // after a poll that found it gone (the lock is still the write's).
        monitor_->RequestRefresh();
    }
    UnlockDevice();
    if (end.unit->GetVerdict() == CUnitGuard::Verdict::OtherUnit) {
        // Nothing more was sent once it was found: the pages keep what was typed.
        if (!IsClosing()) {
            ShowAllPages(end.values);
            EnableAllPagesAsTyped();
        }
        TellUnitRefused(*end.unit, this);
        return;
    }
    if (!IsClosing()) {
        if (end.stamped) {
            ShowProgramDate(end.today);
        }
        ShowAllPages(end.values);
        if (end.written) {
            PagesShowDevice(); // written whole: what the pages show is the validator's
        }
        if (end.silent) {
            ShowPing(false); // greyed, keeping what was not written
        } else if (DeviceIsLost()) {
            ShowPing(true); // a poll failed before the write, which it answered
        }
    }
    if (end.silent) {
        QStringList names;
        for (const PageSlot slot : end.unwritten) {
            names << Text(kIdsTabFirst + std::uint32_t(slot));
        }
        names << Text(kIdsProgramDateWord);
        uikit::MessageBox(this, Text(kIdsWriteIncomplete).arg(names.join(QStringLiteral(", "))),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    } else if (!end.written || !end.stamped) {
        uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
    } else if (IsClosing()) {
        // The window goes: the user hears that what was asked for is done.
        uikit::MessageBox(this, ValidatorResources(), kIdsWritten);
    }
}

void CQV7MainDialog::OnReset() {
    if (!started_ || Asked(Holder())) {
        return;
    }
    StopPageActivities();
    // A reset carries none of the window's values: it is for the validator on the line as the
    // user asks for it.
    WhenLocked(
        [this, unit = LineUnitGuard()] {
            if (!IsClosing()) {
                ClearAllPages();
            }
            ResetAndRefresh(unit);
        },
        CommandName(reset_));
}

void CQV7MainDialog::ResetAndRefresh(std::shared_ptr<CUnitGuard> unit) {
    unit->MarkCommand();
    RunLocked(
        [this, unit]() -> Continuation {
            const bool reset = unit->Send([this] { return link_->Reset(); });
            if (reset) {
                ChangeCompleted();
            }
            return [this, reset, unit] {
                if (unit->Refused()) {
                    UnlockDevice();
                    TellUnitRefused(*unit, this);
                    return;
                }
                if (IsClosing()) {
                    // The window goes: nothing is read again, and the user hears how it ended.
                    UnlockDevice();
                    uikit::MessageBox(this, ValidatorResources(),
                                      reset ? kIdsValidatorReset : kIdsErrorExecuting);
                    return;
                }
                RefreshPages();
                UnlockDevice();
                if (!reset) {
                    uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
                }
            };
        },
        Exchange::Write);
}

void CQV7MainDialog::OnRead() {
    if (!started_) {
        return;
    }
    StopPageActivities();
    WhenLocked([this] {
        readAsked_ = true; // what the validator holds replaces the pages without a question
        RefreshPages();
        UnlockDevice();
    });
}

void CQV7MainDialog::OnClone() {
    if (!started_ || !CloneRunner() || Asked(Holder())) {
        return;
    }
    StopPageActivities();
    ClearAllPages();
    WhenLocked([this] {
        // A clone into the device carries the file's values, none of the window's: each one
        // is for the validator on the line as the user gives it.
        const CloneOutcome clone = CloneRunner()(this, context_.session, uiContext_.modelClass,
                                                 context_.baseYear, /*guarded=*/true);
        if (IsClosing()) {
            return; // closed while the dialog was up: the close gives the lock back
        }
        if (clone.lastRefused) {
            // The dialog said so: nothing is reset, what is on the line is read.
            RefreshPages();
            UnlockDevice();
            return;
        }
        // The reset goes to the validator the last clone into the device was for, else to the
        // one the window shows, looked at again now.
        ResetAndRefresh(clone.lastUnit ? std::make_shared<CUnitGuard>(
                                             link_->Session(), context_.baseYear, clone.lastUnit)
                                       : LineUnitGuard());
    });
}

QStringList CQV7MainDialog::StopForExit() {
    QStringList undone = CDeviceWindow::StopForExit();
    link_->RefuseExchanges();
    return undone;
}

std::function<void()> CQV7MainDialog::CloseWork() {
    std::vector<std::function<void()>> pageWork;
    for (std::size_t i = 0; i < kPageCount && tabs_ != nullptr; ++i) {
        if (CQV7Page* page = tabs_->BuiltPage(PageSlot(i))) {
            pageWork.push_back(page->CloseWork());
        }
    }
    // A clone dialog still open runs its transfer on a worker of its own, on the session.
    std::vector<std::function<void()>> dialogWork;
    for (CQV7_CloneDialog* clone : findChildren<CQV7_CloneDialog*>()) {
        dialogWork.push_back(clone->CloseWork());
    }
    // A write's turn that the close kept: taken by now, or dropped at the close's limit.
    std::vector<CDeviceLock::Turn> changeTurns;
    for (const AskedTurn& t : turns_) {
        changeTurns.push_back(t.turn);
    }
    return [this, pageWork = std::move(pageWork), dialogWork = std::move(dialogWork),
            holders = commands_, changeTurns = std::move(changeTurns)] {
        // The command in flight ends at its next exchange (a write at its end); its result is
        // not taken any more, so what it held of the lock is given back here, once a clone
        // transfer that runs under the window's hold has ended too.
        WaitForCommand();
        for (const CDeviceLock::Turn turn : changeTurns) {
            lock_.AbandonTurn(turn); // nothing once it was taken
        }
        for (const auto& work : dialogWork) {
            work();
        }
        for (const CDeviceLock::Holder holder : holders) {
            lock_.ReleaseAll(holder);
        }
        for (const auto& work : pageWork) {
            if (work) {
                work();
            }
        }
    };
}

void CQV7MainDialog::EndLine() {
    link_->End();
}

bool CQV7MainDialog::WindowCommandRunning() const {
    return lock_.IsHeldBy(Holder());
}

void CQV7MainDialog::OnClosing(bool writing) {
    EnableCommandButtons(false);
    if (writing) {
        // A write in flight, or asked for and waiting for the validator, ends before the window
        // goes: greyed controls alone would look like a hung window.
        progress_->setText(
            pluginsupport::SupportString(pluginsupport::SupportText::ClosingAfterChange));
    }
    // The close may wait seconds for an exchange with a silent device: meanwhile the pages take
    // no input, so nothing of theirs starts and none of their dialogs opens.
    tabs_->setEnabled(false);
    AbandonTurns(/*keepChanges=*/true);
    closeWork_ = CloseWork();
}

} // namespace qv4hd
