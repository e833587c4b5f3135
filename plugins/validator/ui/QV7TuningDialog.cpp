/*
 * Runs a validator's self-programming teach, calibration and verify runs from a Qt form. The
 * constructor builds five control groups, and CollectValues and PushValues move values between the
 * widgets and the page's members. EnableControls derives the enable states from the operation, the
 * model class, run_ and teachStatus_. Device commands go through WithLock and Exchange, which
 * queue work on the main window under its device lock and hand the result back here; each
 * WithLock's work ends in one Unlock, with pending_ counting them. Teach and run polling happen on
 * CPollWorker threads that take a CWorkerHold on the device lock and post results through the
 * window's bridge, where a generation counter drops posts from retired workers.
 */
#include "ui/QV7TuningDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "model/DataUtils.h"
#include "model/PageTextIds.h"
#include "model/TuningPageIds.h"
#include "model/ValidatorLink.h"
#include "model/ValidatorTextIds.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/ValidatorTexts.h"
#include "uikit/color_controls.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

using namespace std::chrono_literals;

// Registers this page in the Tuning slot with two factories, one making its model and one making
// its widget under a given parent.
const CQV7PageRegistration
    kTuningRegistration(PageSlot::Tuning,
                        {[] { return std::make_unique<CTuningModel>(); },
                         [](QWidget* parent) { return new CQV7_TuningDialog(parent); }});

// Pause between teach polls while the device has not yet reported a final teach status.
constexpr auto kTeachPeriod = 500ms;
// Pause between run ticks; each tick reads one measurement from the device and steps run_ with it.
constexpr auto kRunPeriod = 300ms;
// How long the close waits for the device lock to abort a running teach.
constexpr auto kAbortLockWait = 5000ms;
// A worker whose work is over rests until this thread stops it.
constexpr auto kRestUntilStopped = std::chrono::hours(1);
// Top of the channel spins and of the channel edit's accepted range.
constexpr int kChannelSpinMax = 62;
constexpr int kCoinIdMax = 64;
// One caption per measured quantity, in the same order as quantities_ and
// tuning_page::kQuantities.
const char* const kCaptions[kMeasuredQuantities] = {" (A) ", " (B) ", " (C) ", " (D) ", " (E) ",
                                                    " (F) ", " (G) ", " (H) ", " (I) ", " (L) "};

using uikit::WithId;

// Maps a TuneColour to a background colour; Grey, and any value the switch does not list, get the
// light grey default below.
QColor ColourOf(TuneColour c) {
    switch (c) {
    case TuneColour::Red:
        return {255, 0, 0};
    case TuneColour::Green:
        return {0, 255, 0};
    case TuneColour::Yellow:
        return {255, 255, 0};
    case TuneColour::Grey:
        break;
    }
    return {236, 233, 216};
}

// A spin beside its edit: only its arrows show.
QSpinBox* MakeSpin(QWidget* parent, int id, int max) {
    auto* spin = WithId(new QSpinBox(parent), id);
    // The range starts at 1, so a spin never offers channel or coin 0; with no wrapping, an arrow
    // past the top stays at the top.
    spin->setRange(1, max);
    spin->setFixedWidth(18);
    spin->setWrapping(false);
    return spin;
}

} // namespace

CQV7_TuningDialog::CQV7_TuningDialog(QWidget* parent) : CQV7Page(parent) {
    BuildOperationGroup();
    BuildTeachGroup();
    BuildLogGroup();
    BuildOptionsGroup();
    BuildRunGroup();

    auto* layout = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(operationGroup_);
    left->addWidget(teachGroup_);
    left->addWidget(logGroup_);
    left->addWidget(optionsGroup_);
    left->addStretch();
    layout->addLayout(left, 0, 0);
    layout->addWidget(runGroup_, 0, 1);
    layout->setColumnStretch(1, 1);
    // Texts are applied only after every control exists and carries its id.
    ValidatorResources().ApplyDialogTexts(this, kTuningTemplate);

    // The groups show their quantity's letter; a coin's value is shown beside it.
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        // Kept in captions_ because RenderView rebuilds each title from it, adding the last
        // measured value.
        captions_[q] = QString::fromLatin1(kCaptions[q]);
        quantities_[q].group->setTitle(captions_[q]);
    }
    // The page starts greyed: EnableControls(false) holds until a Refresh enables it.
    PushValues();
    ResetDisplay();
    EnableControls(false);
}

CQV7_TuningDialog::~CQV7_TuningDialog() {
    // Cleared first, so a worker tick that still gets the lock finds no work and rests instead of
    // touching the device.
    runFlag_ = false;
    teachFlag_ = false;
    // The window's close has taken the workers already; a page never shown in a window stops
    // its own here.
    runWorker_.reset();
    teachWorker_.reset();
}

// Takes both workers away from the page for a closing window and returns the work that stops them.
// Both generations are bumped, so any result a worker has already posted is dropped. The returned
// function stops the workers, ends run_ and, when a teach was in progress on a model other than
// class 3, sends the same TeachStatus(1, ...) exchange that AbortTeach sends.
std::function<void()> CQV7_TuningDialog::CloseWork() {
    runFlag_ = false;
    // A worker still present counts as teaching even when the flag is already false, as between a
    // final poll and its TeachPolled.
    const bool teaching = teachFlag_ || teachWorker_ != nullptr;
    teachFlag_ = false;
    ++teachGeneration_;
    ++runGeneration_;
    // Moved into shared_ptrs because std::function needs a copyable callable; the workers live as
    // long as the returned function.
    std::shared_ptr<pluginsupport::CPollWorker> run(std::move(runWorker_));
    std::shared_ptr<pluginsupport::CPollWorker> teach(std::move(teachWorker_));
    if (Window() == nullptr) {
        // With no window there is no device to reach: the workers are only held, and are destroyed
        // with the returned function.
        return [run, teach] {};
    }
    // Only a teach that runs is worth an exchange while the window goes.
    const bool abort = teaching && ModelClass() != 3;
    // Taken now, while Window() is known to exist, so the returned work never calls Window().
    CDeviceLock* lock = &Window()->DeviceLock();
    const CValidatorLink* link = &Window()->Link();
    return [this, run, teach, abort, lock, link] {
        // Both workers stop before run_ is ended or the device lock is taken, so no tick can
        // overlap the abort exchange.
        for (const auto& worker : {run, teach}) {
            if (worker) {
                worker->Stop();
            }
        }
        run_.End(); // its worker has been joined: nobody else touches the run
        if (!abort) {
            return;
        }
        // A holder of its own. The window's close has given back what its commands held;
        // should the lock stay taken all the same, the abort is given up after a while rather
        // than waited for.
        const void* holder = &run_;
        // The deadline is fixed once; the predicate ends the wait after it. If the lock stays held
        // for six seconds, Lock returns false after about five and no abort is sent.
        const auto giveUp = std::chrono::steady_clock::now() + kAbortLockWait;
        if (lock->Lock(holder, {},
                       [giveUp] { return std::chrono::steady_clock::now() > giveUp; })) {
            // The reply is read into throwaway locals; only the exchange itself matters here.
            std::uint8_t position = 0;
            std::uint8_t status = 0;
            link->TeachStatus(1, position, status);
            lock->Unlock(holder);
        }
    };
}

void CQV7_TuningDialog::BuildOperationGroup() {
    operationGroup_ = WithId(new QGroupBox(this), tuning_page::kOperationGroup);
    auto* layout = new QHBoxLayout(operationGroup_);
    auto* group = new QButtonGroup(operationGroup_);
    const int ids[] = {tuning_page::kSelfProg, tuning_page::kCalibration, tuning_page::kVerify};
    // Button ids 0 to 2 follow the order of operations_, the same order DDX_Radio uses for
    // operation_.
    for (int i = 0; i < 3; ++i) {
        operations_[i] = WithId(new QRadioButton(operationGroup_), ids[i]);
        group->addButton(operations_[i], i);
        layout->addWidget(operations_[i]);
        // Collecting first stores the clicked operation in operation_, so Refresh re-derives the
        // enable rules from the new choice.
        connect(operations_[i], &QRadioButton::clicked, this, [this] {
            CollectValues();
            Refresh();
        });
    }
}

void CQV7_TuningDialog::BuildTeachGroup() {
    teachGroup_ = WithId(new QGroupBox(this), tuning_page::kTeachGroup);
    auto* layout = new QGridLayout(teachGroup_);
    // One large font serves both the teach channel edit and the teach status line.
    QFont large(QStringLiteral("KervFont"));
    large.setPixelSize(28);
    large.setWeight(QFont::ExtraBold);
    teachStart_ = WithId(new QPushButton(teachGroup_), tuning_page::kTeachStart);
    teachAbort_ = WithId(new QPushButton(teachGroup_), tuning_page::kTeachAbort);
    teachEdit_ = WithId(new QLineEdit(teachGroup_), tuning_page::kTeachChannel);
    teachEdit_->setFont(large);
    teachEdit_->setAlignment(Qt::AlignRight);
    teachEdit_->setFixedWidth(64);
    teachSpin_ = MakeSpin(teachGroup_, tuning_page::kTeachSpin, kChannelSpinMax);
    teachText_ = WithId(new QLabel(teachGroup_), tuning_page::kTeachStatus);
    teachText_->setFont(large);
    teachText_->setMinimumWidth(260);
    layout->addWidget(teachStart_, 0, 0);
    layout->addWidget(teachEdit_, 0, 1);
    layout->addWidget(teachSpin_, 0, 2);
    layout->addWidget(teachAbort_, 1, 0);
    layout->addWidget(teachText_, 2, 0, 1, 3);
    // The spin only writes into the edit; CollectValues reads the teach channel from the edit's
    // text.
    connect(teachSpin_, &QSpinBox::valueChanged, this,
            [this](int v) { teachEdit_->setText(QString::number(v)); });
    connect(teachStart_, &QPushButton::clicked, this, &CQV7_TuningDialog::OnTeachStart);
    connect(teachAbort_, &QPushButton::clicked, this, &CQV7_TuningDialog::OnTeachAbort);
}

void CQV7_TuningDialog::BuildLogGroup() {
    logGroup_ = WithId(new QGroupBox(this), tuning_page::kLogGroup);
    auto* layout = new QHBoxLayout(logGroup_);
    logBox_ = WithId(new QCheckBox(logGroup_), tuning_page::kLog);
    logPathEdit_ = WithId(new QLineEdit(logGroup_), tuning_page::kLogPath);
    browse_ = WithId(new QPushButton(logGroup_), tuning_page::kBrowse);
    layout->addWidget(logBox_);
    layout->addWidget(logPathEdit_, 1);
    layout->addWidget(browse_);
    // Re-runs the enable rules with the current enabled_, so the path edit and Browse follow the
    // box's state.
    connect(logBox_, &QCheckBox::toggled, this, [this] { EnableControls(enabled_); });
    connect(browse_, &QPushButton::clicked, this, &CQV7_TuningDialog::OnBrowseLog);
}

void CQV7_TuningDialog::BuildOptionsGroup() {
    optionsGroup_ = WithId(new QGroupBox(this), tuning_page::kOptionsGroup);
    auto* layout = new QGridLayout(optionsGroup_);
    start_ = WithId(new QPushButton(optionsGroup_), tuning_page::kStart);
    stop_ = WithId(new QPushButton(optionsGroup_), tuning_page::kStop);
    channelLabel_ = WithId(new QLabel(optionsGroup_), tuning_page::kChannelLabel);
    channelEdit_ = WithId(new QLineEdit(optionsGroup_), tuning_page::kChannel);
    // The edit is for display only; the channel is changed through the spin, which goes through
    // OnChannelSpin and then OnChannelChanged.
    uikit::SetDisplayOnly(channelEdit_);
    channelEdit_->setAlignment(Qt::AlignRight);
    channelEdit_->setFixedWidth(40);
    channelSpin_ = MakeSpin(optionsGroup_, tuning_page::kChannelSpin, kChannelSpinMax);
    coinIdLabel_ = WithId(new QLabel(optionsGroup_), tuning_page::kCoinIdLabel);
    coinIdEdit_ = WithId(new QLineEdit(optionsGroup_), tuning_page::kCoinId);
    uikit::SetDisplayOnly(coinIdEdit_);
    coinIdEdit_->setAlignment(Qt::AlignRight);
    coinIdEdit_->setFixedWidth(40);
    coinIdSpin_ = MakeSpin(optionsGroup_, tuning_page::kCoinIdSpin, kCoinIdMax);
    fakeBox_ = WithId(new QCheckBox(optionsGroup_), tuning_page::kFake);
    autoFixBox_ = WithId(new QCheckBox(optionsGroup_), tuning_page::kAutoFix);
    auto* toleranceGroup = new QButtonGroup(optionsGroup_);
    const int ids[] = {tuning_page::kNoTolerance, tuning_page::kToleranceFromFile,
                       tuning_page::kAverage};
    for (int i = 0; i < 3; ++i) {
        tolerances_[i] = WithId(new QRadioButton(optionsGroup_), ids[i]);
        // Ids 0 to 2 follow tolerances_, the order DDX_Radio maps to tolerance_.
        toleranceGroup->addButton(tolerances_[i], i);
    }
    factorEdit_ = WithId(new QLineEdit(optionsGroup_), tuning_page::kFactor);
    factorEdit_->setFixedWidth(48);
    factorLabel_ = WithId(new QLabel(optionsGroup_), tuning_page::kFactorLabel);

    layout->addWidget(start_, 0, 0);
    layout->addWidget(stop_, 0, 1, 1, 3);
    layout->addWidget(channelLabel_, 1, 0);
    layout->addWidget(channelEdit_, 1, 1);
    layout->addWidget(channelSpin_, 1, 2);
    layout->addWidget(fakeBox_, 1, 3);
    layout->addWidget(coinIdLabel_, 2, 0);
    layout->addWidget(coinIdEdit_, 2, 1);
    layout->addWidget(coinIdSpin_, 2, 2);
    layout->addWidget(autoFixBox_, 2, 3);
    layout->addWidget(tolerances_[0], 3, 0, 1, 4);
    layout->addWidget(tolerances_[1], 4, 0, 1, 4);
    auto* average = new QHBoxLayout;
    average->addWidget(tolerances_[2]);
    average->addWidget(factorEdit_);
    average->addWidget(factorLabel_);
    average->addStretch();
    layout->addLayout(average, 5, 0, 1, 4);
    layout->setColumnStretch(4, 1);

    connect(start_, &QPushButton::clicked, this, &CQV7_TuningDialog::OnStart);
    connect(stop_, &QPushButton::clicked, this, &CQV7_TuningDialog::OnStop);
    connect(channelSpin_, &QSpinBox::valueChanged, this, &CQV7_TuningDialog::OnChannelSpin);
    // textChanged also fires when PushValues writes the edit; OnChannelChanged acts only on text
    // that came from the spin.
    connect(channelEdit_, &QLineEdit::textChanged, this, &CQV7_TuningDialog::OnChannelChanged);
    connect(coinIdSpin_, &QSpinBox::valueChanged, this,
            [this](int v) { coinIdEdit_->setText(QString::number(v)); });
    connect(autoFixBox_, &QCheckBox::clicked, this, &CQV7_TuningDialog::OnAutoFix);
    // None and Average only store the choice; From file also asks for a file.
    connect(tolerances_[0], &QRadioButton::clicked, this, [this] { CollectValues(); });
    connect(tolerances_[1], &QRadioButton::clicked, this, &CQV7_TuningDialog::OnToleranceFromFile);
    connect(tolerances_[2], &QRadioButton::clicked, this, [this] { CollectValues(); });
}

void CQV7_TuningDialog::BuildRunGroup() {
    runGroup_ = WithId(new QGroupBox(this), tuning_page::kRunGroup);
    auto* layout = new QGridLayout(runGroup_);
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        const tuning_page::QuantityIds& ids = tuning_page::kQuantities[q];
        QuantityControls& c = quantities_[q];
        c.group = WithId(new QGroupBox(runGroup_), ids.group);
        auto* g = new QGridLayout(c.group);
        // The margins and spacing keep each quantity's group compact.
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(1);
        c.slider = WithId(new QSlider(Qt::Horizontal, c.group), ids.slider);
        c.lower = WithId(new uikit::CColorEdit(c.group), ids.lower);
        c.upper = WithId(new uikit::CColorEdit(c.group), ids.upper);
        c.low = WithId(new uikit::CColorStatic(c.group), ids.low);
        c.high = WithId(new uikit::CColorStatic(c.group), ids.high);
        for (QWidget* w : {static_cast<QWidget*>(c.lower), static_cast<QWidget*>(c.upper),
                           static_cast<QWidget*>(c.low), static_cast<QWidget*>(c.high)}) {
            w->setFixedWidth(56);
        }
        c.low->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c.high->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(c.lower, 0, 0);
        g->addWidget(c.slider, 0, 1, 1, 2);
        g->addWidget(c.upper, 0, 3);
        g->addWidget(c.low, 1, 0);
        g->addWidget(c.high, 1, 3);
        // Two quantities per row: with ten quantities they fill rows 0 to 4, and the status line
        // takes row 5 across both columns.
        layout->addWidget(c.group, int(q / 2), int(q % 2));
    }
    status_ = WithId(new uikit::CColorStatic(runGroup_), tuning_page::kRunStatus);
    status_->setFixedHeight(24);
    layout->addWidget(status_, 5, 0, 1, 2);
}

// Returns the group's current title, which includes the last measured value whenever RenderView
// showed one.
QString CQV7_TuningDialog::Caption(std::size_t quantity) const {
    return quantities_[quantity].group->title();
}

// ---- Values -------------------------------------------------------------------------------

bool CQV7_TuningDialog::CollectValues() {
    // Direction true reads the controls into the members. A DDX_Text with bounds marks the
    // exchange failed when its value is out of range, and Failed reports that.
    uikit::CDataExchange dx(this, true);
    // For class 3 the operation radio is not read; EnableControls keeps Verify checked for that
    // model.
    if (ModelClass() != 3) {
        uikit::DDX_Radio(dx, {operations_[0], operations_[1], operations_[2]}, operation_);
    }
    uikit::DDX_Text(dx, teachEdit_, teachChannel_, std::uint8_t{1}, std::uint8_t{64});
    uikit::DDX_Text(dx, channelEdit_, channel_, std::uint8_t{1}, std::uint8_t{kChannelSpinMax});
    uikit::DDX_Text(dx, coinIdEdit_, coinId_, std::uint8_t{1}, std::uint8_t{kCoinIdMax});
    uikit::DDX_Check(dx, fakeBox_, fake_);
    uikit::DDX_Check(dx, autoFixBox_, autoFix_);
    uikit::DDX_Radio(dx, {tolerances_[0], tolerances_[1], tolerances_[2]}, tolerance_);
    // The average factor must lie from 0 to 100.
    uikit::DDX_Text(dx, factorEdit_, factor_, 0.0f, 100.0f);
    uikit::DDX_Check(dx, logBox_, log_);
    uikit::DDX_Text(dx, logPathEdit_, logPath_);
    return !dx.Failed();
}

void CQV7_TuningDialog::PushValues() {
    // Direction false writes the members into the controls.
    uikit::CDataExchange dx(this, false);
    // Uses the operation Operation() reports, not operation_ directly.
    int operation = int(Operation());
    uikit::DDX_Radio(dx, {operations_[0], operations_[1], operations_[2]}, operation);
    uikit::DDX_Text(dx, teachEdit_, teachChannel_);
    uikit::DDX_Text(dx, channelEdit_, channel_);
    uikit::DDX_Text(dx, coinIdEdit_, coinId_);
    uikit::DDX_Check(dx, fakeBox_, fake_);
    uikit::DDX_Check(dx, autoFixBox_, autoFix_);
    uikit::DDX_Radio(dx, {tolerances_[0], tolerances_[1], tolerances_[2]}, tolerance_);
    uikit::DDX_Text(dx, factorEdit_, factor_);
    uikit::DDX_Check(dx, logBox_, log_);
    uikit::DDX_Text(dx, logPathEdit_, logPath_);
    // Spins are set with their signals blocked, so OnChannelSpin does not run, spinMark_ stays
    // clear and the edits are not written again.
    const QSignalBlocker a(teachSpin_), b(channelSpin_), c(coinIdSpin_);
    // A teach channel above kChannelSpinMax leaves the spin at its top while the edit shows the
    // full value.
    teachSpin_->setValue(std::min<int>(teachChannel_, kChannelSpinMax));
    channelSpin_->setValue(channel_);
    coinIdSpin_->setValue(coinId_);
}

// The model is not read: the values shown are those the page keeps in its own members.
void CQV7_TuningDialog::ShowValues(const CQV7PageModel&) {
    PushValues();
}

void CQV7_TuningDialog::ContextChanged() {
    // The device's class decides which operations there are.
    operations_[std::size_t(Operation())]->setChecked(true);
    EnableControls(enabled_);
}

void CQV7_TuningDialog::Refresh() {
    // Refresh always enables the page, whatever enabled_ held before.
    EnableControls(true);
    PushValues();
    update();
}

// ---- Enable rules -------------------------------------------------------------------------

void CQV7_TuningDialog::EnableControls(bool a) {
    // Stored so the handlers that only re-derive enable states can pass the same page-wide setting
    // back in.
    enabled_ = a;
    const bool class3 = ModelClass() == 3;
    const bool running = run_.Active();

    // Operation.
    if (class3) {
        operations_[std::size_t(TuningOperation::Verify)]->setChecked(true);
    }
    // The operation cannot change during a teach or a run, nor at all on class 3.
    const bool operations = !class3 && teachStatus_ != kTeachInProgress && !running && a;
    operationGroup_->setEnabled(operations);
    for (QRadioButton* r : operations_) {
        r->setEnabled(operations);
    }

    // Teach.
    const bool t = a && !class3 && Operation() == TuningOperation::SelfProg;
    const bool teaching = teachStatus_ == kTeachInProgress;
    teachGroup_->setEnabled(t);
    teachStart_->setEnabled(t && !teaching);
    teachEdit_->setEnabled(t && !teaching);
    teachSpin_->setEnabled(t && !teaching);
    teachText_->setEnabled(t);
    teachAbort_->setEnabled(t && teaching);
    if (t) {
        ShowTeachStatus();
    }

    // Log.
    const bool logGroup = a && !class3 && Operation() != TuningOperation::SelfProg && !running;
    logGroup_->setEnabled(logGroup);
    logBox_->setEnabled(logGroup);
    // The path edit and Browse follow the log box as well as the group.
    logPathEdit_->setEnabled(logGroup && logBox_->isChecked());
    browse_->setEnabled(logGroup && logBox_->isChecked());

    // Calibration and verify.
    bool w = false, c = false, v = false;
    if (class3) {
        // The one operation of this model, yet greyed with the rest of the page.
        w = a;
        v = a;
    } else if (Operation() == TuningOperation::Calibration) {
        w = c = a;
    } else if (Operation() == TuningOperation::Verify) {
        w = v = a;
    }
    runGroup_->setEnabled(w);
    for (QuantityControls& q : quantities_) {
        q.group->setEnabled(w);
        q.slider->setEnabled(w);
        q.lower->setEnabled(w);
        q.upper->setEnabled(w);
        q.low->setEnabled(v);
        q.high->setEnabled(v);
        // Bound texts go back to black on every pass.
        q.lower->SetTextColor(Qt::black);
        q.upper->SetTextColor(Qt::black);
    }
    optionsGroup_->setEnabled(w);
    channelLabel_->setEnabled(w);
    channelEdit_->setEnabled(w);
    channelSpin_->setEnabled(w);
    status_->setEnabled(w);
    // Start and Stop are never enabled together: which one is depends on whether run_ is active.
    start_->setEnabled(w && !running);
    stop_->setEnabled(w && running);
    coinIdLabel_->setEnabled(c);
    coinIdEdit_->setEnabled(c);
    coinIdSpin_->setEnabled(c);
    fakeBox_->setEnabled(c);
    for (QRadioButton* r : tolerances_) {
        r->setEnabled(c);
    }
    factorEdit_->setEnabled(c);
    factorLabel_->setEnabled(c);
    // autoFix_ is never offered on class 3.
    autoFixBox_->setEnabled(v && !class3);
}

void CQV7_TuningDialog::ShowTeachStatus() {
    // Any status other than in progress, aborted or completed shows the error text.
    switch (teachStatus_) {
    case kTeachInProgress:
        // The position is padded to two characters: position 7 shows as " 7".
        teachText_->setText(Text(kIdsTeachInProgress) +
                            QString::asprintf(" %2u", unsigned(teachPosition_)));
        break;
    case kTeachAborted:
        teachText_->setText(Text(kIdsTeachAborted));
        break;
    case kTeachCompleted:
        teachText_->setText(Text(kIdsTeachCompleted));
        break;
    default:
        teachText_->setText(Text(kIdsTeachError));
        break;
    }
}

// ---- The window's services ----------------------------------------------------------------

void CQV7_TuningDialog::WithLock(std::function<void()> then) {
    // With no window, or one closing, the work is dropped: pending_ is not raised, so no Unlock is
    // owed.
    if (Window() == nullptr || Window()->IsClosing()) {
        return;
    }
    // Counts work waiting for the device lock or holding it; the matching Unlock lowers it.
    ++pending_;
    Window()->WhenLocked(this, std::move(then));
}

void CQV7_TuningDialog::Unlock() {
    if (Window() != nullptr) {
        Window()->UnlockDevice(this);
    }
    // Lowered even when the window is gone, so pending_ stays balanced with WithLock.
    --pending_;
}

bool CQV7_TuningDialog::MayWriteToUnitOnLine() {
    return Window() != nullptr && Window()->MayWriteToUnitOnLine();
}

bool CQV7_TuningDialog::WindowBusy() const {
    // A missing window counts as busy, so the command handlers do nothing.
    return Window() == nullptr || Window()->CommandRunning();
}

void CQV7_TuningDialog::EnableCommandButtons(bool enable) {
    // Skipped while the window is being destroyed.
    if (Window() != nullptr && !Window()->Destroying()) {
        Window()->EnableCommandButtons(enable);
    }
}

// Needs a window, so callers use it only inside WithLock work. The exchange runs under RunLocked
// with the window's link; on success the window's ChangeCompleted runs. The returned continuation
// carries ok back to then.
void CQV7_TuningDialog::Exchange(std::function<bool(const CValidatorLink&)> exchange,
                                 std::function<void(bool ok)> then) {
    CQV7MainDialog* window = Window();
    const CValidatorLink* link = &window->Link();
    window->RunLocked(
        [window, link, exchange = std::move(exchange),
         then = std::move(then)]() -> CQV7MainDialog::Continuation {
            const bool ok = exchange(*link);
            if (ok) {
                window->ChangeCompleted();
            }
            return [then, ok] { then(ok); };
        },
        CQV7MainDialog::Exchange::Write);
}

// ---- Teach --------------------------------------------------------------------------------

void CQV7_TuningDialog::OnTeachStart() {
    // A command of the window already running leaves the teach unstarted.
    if (WindowBusy()) {
        return;
    }
    // A channel out of range has had its message, and a No to another validator sends
    // nothing: nothing starts.
    if (!CollectValues() || !MayWriteToUnitOnLine()) {
        return;
    }
    // Command buttons stay off from here until the teach ends or fails to start.
    EnableCommandButtons(false);
    update();
    // Copied now, so an edit made while the lock is awaited does not change the channel sent.
    const std::uint8_t channel = teachChannel_;
    WithLock([this, channel] {
        // Sent only to the validator the window's values are for.
        const std::shared_ptr<CUnitGuard> unit = Window()->NewUnitGuard();
        // The guard marks a command on its unit before the start is sent.
        unit->MarkCommand();
        Exchange(
            [channel, unit](const CValidatorLink& link) {
                // The guard's Send wraps StartTeach, and its result is the exchange's result.
                return unit->Send([&] { return link.StartTeach(channel); });
            },
            [this, unit](bool ok) {
                if (ok) {
                    // Set before the worker starts, so its first tick finds a teach to poll.
                    teachFlag_ = true;
                    StartTeachWorker();
                }
                // Unlocked after the worker exists; the worker takes the device lock through its
                // own hold, not through this page's WithLock.
                Unlock();
                if (!ok) {
                    // When the guard refused the unit the window says so; any other failure gets
                    // the generic error.
                    if (Window() == nullptr || !Window()->TellUnitRefused(*unit, this)) {
                        uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
                    }
                    EnableCommandButtons(true);
                }
            });
    });
}

void CQV7_TuningDialog::StartTeachWorker() {
    // Any earlier worker is retired first, and its posts become stale with the new generation.
    StopTeachWorker();
    if (Window() == nullptr || Window()->IsClosing()) {
        return;
    }
    const unsigned generation = ++teachGeneration_;
    const CValidatorLink* link = &Window()->Link();
    CQV7MainDialog* window = Window();
    const std::uint8_t channel = teachChannel_;
    const uikit::CUiBridge bridge = Window()->Bridge();
    // A hold of its own: the worker it replaces may still be in an exchange.
    auto hold = std::make_shared<CWorkerHold>(Window()->DeviceLock());
    teachHold_ = hold;
    // Filled in after construction, so the stop predicate can ask the worker that runs it; the
    // worker is started only after *self is set.
    auto self = std::make_shared<pluginsupport::CPollWorker*>(nullptr);
    // The device's last answer, as the poll leaves it when no reply comes.
    auto last =
        std::make_shared<std::pair<std::uint8_t, std::uint8_t>>(teachPosition_, teachStatus_);
    teachWorker_ = std::make_unique<pluginsupport::CPollWorker>(
        [this, generation, link, window, channel, bridge, hold, last,
         self]() -> std::chrono::milliseconds {
            // The predicate ends the wait once this worker has been asked to stop.
            if (!hold->Lock([self] { return (*self)->StopRequested(); })) {
                return kRestUntilStopped; // retired while it waited
            }
            if (!teachFlag_) {
                hold->Unlock();
                return kRestUntilStopped;
            }
            bool final = false;
            // Argument 0 polls the teach; on a failed read last keeps its earlier values and final
            // stays false.
            if (link->TeachStatus(0, last->first, last->second)) {
                final = last->second == kTeachAborted || last->second == kTeachError ||
                        last->second == kTeachCompleted;
                if (final) {
                    teachFlag_ = false;
                }
                if (last->second == kTeachCompleted) {
                    // A completed teach makes the window reload the taught channel.
                    window->ReloadChannel(channel);
                }
            }
            hold->Unlock();
            bridge.Post([this, generation, position = last->first, status = last->second, final] {
                TeachPolled(generation, position, status, final);
            });
            // After a final status the worker idles until TeachPolled retires it.
            return final ? std::chrono::milliseconds(kRestUntilStopped) : kTeachPeriod;
        });
    *self = teachWorker_.get();
    teachWorker_->Start();
}

void CQV7_TuningDialog::TeachPolled(unsigned generation, std::uint8_t position, std::uint8_t status,
                                    bool final) {
    // A post from a retired worker, or one made before the latest teach began, carries an old
    // generation and is ignored.
    if (generation != teachGeneration_) {
        return;
    }
    teachPosition_ = position;
    teachStatus_ = status;
    // The worker may have seen the teach end since it posted this poll: only the poll that saw
    // the end stops it, or the end itself would be dropped with the worker's later posts.
    if (final) {
        StopTeachWorker();
        // The buttons turned off in OnTeachStart come back only once the teach has ended.
        EnableCommandButtons(true);
    }
    Refresh();
}

// A worker may be inside an exchange: it is stopped off this thread (what it posts is dropped
// by its generation). Its hold is stopped here at once, so it is not let into another exchange
// beside its successor's, nor does it see the next teach's flag.
void CQV7_TuningDialog::StopTeachWorker() {
    // Bumped first, so anything the old worker posts from now on is dropped.
    ++teachGeneration_;
    if (teachHold_) {
        teachHold_->Stop();
        teachHold_.reset();
    }
    if (teachWorker_ && Window() != nullptr) {
        // The window takes ownership and stops the worker off this thread.
        Window()->RetireWorker(std::move(teachWorker_));
    }
    // With no window the worker is destroyed here instead.
    teachWorker_.reset();
}

void CQV7_TuningDialog::AbortTeach(bool reportFailure) {
    WithLock([this, reportFailure] {
        // Seeded with the current position and status, so a failed exchange leaves the shown
        // status unchanged.
        auto reply =
            std::make_shared<std::pair<std::uint8_t, std::uint8_t>>(teachPosition_, teachStatus_);
        Exchange(
            [reply](const CValidatorLink& link) {
                // Argument 1 is the same request CloseWork sends when a running teach must end.
                return link.TeachStatus(1, reply->first, reply->second);
            },
            [this, reply, reportFailure](bool ok) {
                teachPosition_ = reply->first;
                teachStatus_ = reply->second;
                // Whatever the reply, the teach counts as over on this page and its worker is
                // retired.
                teachFlag_ = false;
                StopTeachWorker();
                if (!ok && reportFailure) {
                    uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
                }
                EnableCommandButtons(true);
                Refresh();
                // Unlock comes last, after the page has been redrawn.
                Unlock();
            });
    });
}

void CQV7_TuningDialog::StopActivities() {
    if (Window() == nullptr) {
        return;
    }
    if (run_.Active()) {
        // A run is ended quietly: no questions, no messages, nothing written.
        StopRun(/*quiet=*/true, {});
    }
    const bool teaching = teachFlag_ || teachWorker_ != nullptr;
    teachFlag_ = false;
    StopTeachWorker();
    // Class 3 has no teach, so nothing is sent.
    if (ModelClass() == 3) {
        return;
    }
    // While the window goes only a teach that runs is worth an exchange.
    if (!Window()->Destroying() || teaching) {
        // Without a teach running the abort still goes out, but a failure is only reported when a
        // teach was in progress.
        AbortTeach(teaching);
    }
}

// ---- Calibration and verify ---------------------------------------------------------------

void CQV7_TuningDialog::ResetDisplay() {
    // The model resets its view first, and the page copies and renders it with the bound texts.
    run_.ResetDisplay();
    view_ = run_.View();
    RenderView(view_, true);
    // Bounds start read-only; StartRun makes them editable for a verify without autoFix_.
    SetBoundsEditable(false);
    update();
}

void CQV7_TuningDialog::SetBoundsEditable(bool editable) {
    for (QuantityControls& q : quantities_) {
        q.lower->SetReadOnly(!editable);
        q.upper->SetReadOnly(!editable);
        q.lower->SetTextColor(Qt::black);
        q.upper->SetTextColor(Qt::black);
    }
}

void CQV7_TuningDialog::RenderView(const TuningView& view, bool boundTexts) {
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        const QuantityView& v = view.quantities[q];
        QuantityControls& c = quantities_[q];
        // A quantity with a last value shows it after its caption, right-aligned in five
        // characters: 123 gives " :   123".
        c.group->setTitle(v.lastValue ? captions_[q] + QString::asprintf(" : %5u", *v.lastValue)
                                      : captions_[q]);
        // boundTexts false keeps the bound edits' text, so bounds typed during a verify survive
        // each render.
        if (boundTexts) {
            c.lower->setText(QString::fromStdString(v.lowerText));
            c.upper->setText(QString::fromStdString(v.upperText));
        }
        c.lower->SetBkColor(ColourOf(v.lowerColour));
        c.upper->SetBkColor(ColourOf(v.upperColour));
        c.low->setText(QString::fromStdString(v.lowText));
        c.high->setText(QString::fromStdString(v.highText));
        c.low->SetBkColor(ColourOf(v.lowColour));
        c.high->SetBkColor(ColourOf(v.highColour));
        // Slider signals are blocked while its range and position are set.
        const QSignalBlocker block(c.slider);
        c.slider->setRange(v.sliderMin, v.sliderMax);
        c.slider->setValue(v.sliderPos);
    }
    // The status line shows the coin count and the count since the last correction, or is empty
    // when statusShown is false.
    status_->setText(view.statusShown ? QStringLiteral("%1 %2. %3 %4")
                                            .arg(Text(kIdsCoinInserted))
                                            .arg(view.coins)
                                            .arg(Text(kIdsSinceLastCorrection))
                                            .arg(view.streak)
                                      : QString());
    status_->SetBkColor(ColourOf(view.statusColour));
}

void CQV7_TuningDialog::OnStart() {
    if (WindowBusy() || !CollectValues()) {
        return;
    }
    EnableCommandButtons(false);
    update();
    // Retired before the lock is asked for, so the old worker's posts are already stale when the
    // new run starts.
    StopRunWorker(); // a worker of an earlier run ends before the next one starts
    WithLock([this] {
        // A measurement still pending belongs to no run.
        Exchange(
            [](const CValidatorLink& link) {
                // The result is dropped and the exchange always succeeds, so StartRun follows
                // either way.
                link.ReadMeasurement(false);
                return true;
            },
            [this](bool) { StartRun(); });
    });
}

// Closes a start that failed: the lock is given back before the message shows, then the buttons
// and controls come back.
void CQV7_TuningDialog::EndStartWith(const std::function<void()>& tell) {
    Unlock();
    tell();
    EnableCommandButtons(true);
    Refresh();
}

void CQV7_TuningDialog::StartRun() {
    // Clears run_ and the display before a new run, so nothing of the last run is shown.
    run_.Clear();
    ResetDisplay();
    // A log is opened only when logging is on; if it cannot be created the run does not start.
    if (log_ != 0 && !run_.Log().Create(logPath_.toStdString())) {
        EndStartWith([this] {
            uikit::MessageBox(this, Text(kIdsErrorOpeningFile) + QStringLiteral(" ") + logPath_);
        });
        return;
    }
    switch (Operation()) {
    case TuningOperation::Calibration:
        SetBoundsEditable(false);
        run_.StartCalibration(channel_);
        runFlag_ = true;
        // Calibration starts polling at once and falls through to the Unlock below.
        StartRunWorker(true);
        break;
    case TuningOperation::Verify: {
        // Bounds can be typed only without autoFix_; with autoFix_ the written bounds come from
        // run_.
        SetBoundsEditable(autoFix_ == 0);
        const std::uint8_t channel = channel_;
        auto record = std::make_shared<ChannelRecord>();
        auto read = std::make_shared<ChannelRead>(ChannelRead::Failed);
        // A second exchange runs while this page still holds the lock from OnStart, so pending_
        // stays raised until this continuation unlocks.
        Exchange(
            [channel, record, read](const CValidatorLink& link) {
                *read = link.ReadChannel(channel, *record);
                return true;
            },
            [this, channel, record, read](bool) {
                // Without a good channel record there is nothing to verify against, so the start
                // ends with an error.
                if (*read != ChannelRead::Ok) {
                    run_.Log().Close(); // no run: nothing is logged
                    EndStartWith([this] {
                        uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
                    });
                    return;
                }
                run_.StartVerify(channel, *record);
                view_ = run_.View();
                RenderView(view_, true);
                // Set before the worker starts, so its first tick finds the run active.
                runFlag_ = true;
                StartRunWorker(false);
                Unlock();
                Refresh();
            });
        return;
    }
    case TuningOperation::SelfProg:
        // SelfProg has no run: the log just opened is closed and the start is refused.
        run_.Log().Close();
        EndStartWith(
            [this] { uikit::MessageBox(this, ValidatorResources(), kIdsCommandNotAllowed); });
        return;
    }
    Unlock();
    Refresh();
}

void CQV7_TuningDialog::StartRunWorker(bool calibration) {
    StopRunWorker();
    if (Window() == nullptr || Window()->IsClosing()) {
        return;
    }
    // A new generation makes the posts of any earlier run worker stale.
    const unsigned generation = ++runGeneration_;
    const CValidatorLink* link = &Window()->Link();
    const uikit::CUiBridge bridge = Window()->Bridge();
    auto hold = std::make_shared<CWorkerHold>(Window()->DeviceLock());
    runHold_ = hold;
    auto self = std::make_shared<pluginsupport::CPollWorker*>(nullptr);
    // The tick compares run_'s state with this state, so a worker never steps a run of the other
    // kind.
    const CTuningRun::State state =
        calibration ? CTuningRun::State::Calibration : CTuningRun::State::Verify;
    runWorker_ = std::make_unique<pluginsupport::CPollWorker>(
        [this, generation, link, bridge, hold, state, calibration,
         self]() -> std::chrono::milliseconds {
            if (!hold->Lock([self] { return (*self)->StopRequested(); })) {
                return kRestUntilStopped; // retired while it waited
            }
            // Read under the lock: once Stop has had it, no step runs and no line is logged.
            if (!runFlag_ || run_.GetState() != state) {
                hold->Unlock();
                return kRestUntilStopped;
            }
            // true asks for a calibration reading, false for a verify reading.
            const auto values = link->ReadMeasurement(calibration);
            std::optional<TuningView> view;
            // With no values nothing is stepped or posted, and the worker tries again after
            // kRunPeriod.
            if (values) {
                run_.Step(*values);
                view = run_.View();
            }
            hold->Unlock();
            if (view) {
                bridge.Post([this, generation, view = *view] {
                    if (generation != runGeneration_) {
                        return;
                    }
                    view_ = view;
                    // Bound texts are rewritten only during calibration; in verify they hold what
                    // the user may be typing.
                    RenderView(view_, run_.GetState() == CTuningRun::State::Calibration);
                });
            }
            return kRunPeriod;
        });
    *self = runWorker_.get();
    runWorker_->Start();
}

void CQV7_TuningDialog::StopRunWorker() {
    ++runGeneration_;
    if (runHold_) {
        // The hold is stopped at once, so the old worker cannot take the lock beside a new one.
        runHold_->Stop();
        runHold_.reset();
    }
    if (runWorker_ && Window() != nullptr) {
        Window()->RetireWorker(std::move(runWorker_));
    }
    runWorker_.reset();
}

void CQV7_TuningDialog::OnStop() {
    StopRun(/*quiet=*/false, {});
}

void CQV7_TuningDialog::StopRun(bool quiet, std::function<void()> then) {
    // A quiet stop skips the busy check, the questions and the messages, and never writes.
    if (!quiet && WindowBusy()) {
        return;
    }
    if (!quiet) {
        // Taken before the lock so the coin id, fake flag and tolerance used below are current.
        CollectValues(); // a value out of range keeps its last good value
    }
    WithLock([this, quiet, then = std::move(then)] {
        // Cleared under the lock, so the worker's next tick rests and logs nothing more.
        runFlag_ = false;
        run_.Log().Close();
        const CTuningRun::State state = run_.GetState();
        const bool class3 = ModelClass() == 3;
        const auto ask = [this] {
            return uikit::MessageBox(this, ValidatorResources(), kIdsWriteChannel,
                                     uikit::MsgButtons::OkCancel) == uikit::IDOK;
        };
        std::optional<std::uint8_t> writeTo;
        // A channel is written only when the chosen operation matches the state of the run being
        // stopped.
        if (Operation() == TuningOperation::Calibration &&
            state == CTuningRun::State::Calibration) {
            // A calibration that saw no coins writes nothing and asks nothing.
            if (!quiet && run_.Coins() > 0) {
                ApplyTolerance();
                if (ask()) {
                    ChannelRecord& r = run_.Record();
                    r.coin = coinId_;
                    // Only bit 0 of options follows fake_; the other bits are kept: options 0x06
                    // with fake set becomes 0x07.
                    r.options =
                        static_cast<std::uint8_t>((r.options & ~1u) | (fake_ != 0 ? 1u : 0u));
                    writeTo = channel_;
                }
            }
        } else if (Operation() == TuningOperation::Verify && state == CTuningRun::State::Verify) {
            if (!quiet) {
                if (autoFix_ != 0) {
                    // With autoFix_, the question comes only when Coins and Streak differ and the
                    // model is not class 3.
                    if (run_.Coins() != run_.Streak() && !class3 && ask()) {
                        run_.AutoFix();
                        writeTo = run_.Channel();
                    }
                } else if (!class3 && ask() && TakeTypedBounds()) {
                    // Back to the channel the windows were read from.
                    writeTo = run_.Channel();
                }
            }
        } else if (!quiet) {
            uikit::MessageBox(this, ValidatorResources(), kIdsCommandNotAllowed);
        }
        // Ends the run and returns the page to idle, whether a write happened or not.
        auto finish = [this, then] {
            run_.End();
            Unlock();
            StopRunWorker();
            ResetDisplay();
            EnableCommandButtons(true);
            Refresh();
            if (then) {
                // What follows is a command of its own: it starts once the window's command
                // that ran this has ended, and the page counts as busy until then.
                ++pending_;
                QTimer::singleShot(0, this, [this, then] {
                    --pending_;
                    then();
                });
            }
        };
        if (writeTo) {
            // WriteChannel calls finish once its exchange has ended, so the lock is held until
            // then.
            WriteChannel(*writeTo, std::move(finish));
        } else {
            finish();
        }
    });
}

void CQV7_TuningDialog::ApplyTolerance() {
    // tolerance_ is the checked radio's index, read as a ToleranceChoice.
    switch (ToleranceChoice(tolerance_)) {
    case ToleranceChoice::None:
        break;
    case ToleranceChoice::FromFile: {
        const auto file = ReadToleranceFile(tolerancePath_.toStdString());
        if (!file) {
            // An unreadable file leaves the record without a tolerance.
            uikit::MessageBox(this, ValidatorResources(), kIdsErrorOpeningFile);
            break;
        }
        run_.ApplyToleranceFile(*file);
        // An incomplete file is still applied, and the user is told it was incomplete.
        if (!file->complete) {
            uikit::MessageBox(this, ValidatorResources(), kIdsErrorReadingFile);
        }
        break;
    }
    case ToleranceChoice::Average:
        run_.ApplyAverage(factor_);
        break;
    }
}

bool CQV7_TuningDialog::TakeTypedBounds() {
    // Works on a copy, so a single unreadable edit leaves run_'s record unchanged.
    ChannelRecord typed = run_.Record();
    for (std::size_t q = 0; q < kMeasuredQuantities; ++q) {
        const uikit::CColorEdit* edits[] = {quantities_[q].lower, quantities_[q].upper};
        for (std::size_t side = 0; side < 2; ++side) {
            const auto bound = ParseBound(edits[side]->text().toStdString());
            if (!bound) {
                uikit::MessageBox(this,
                                  Text(kIdsBadBound)
                                      .arg(Text(side == 0 ? kIdsLowerWord : kIdsUpperWord))
                                      .arg(QChar::fromLatin1(tuning_page::kQuantities[q].letter)));
                return false;
            }
            // Lower and upper bounds alternate per quantity: quantity 3's upper bound goes to
            // limits[7].
            typed.limits[2 * q + side] = *bound;
        }
    }
    run_.Record() = typed;
    return true;
}

void CQV7_TuningDialog::WriteChannel(std::uint8_t channel, std::function<void()> then) {
    // The page may be gone once the permission question has been answered, so then runs only if it
    // still exists.
    const QPointer<CQV7_TuningDialog> alive(this);
    if (!MayWriteToUnitOnLine()) {
        if (!alive.isNull()) {
            then(); // nothing written: the run ends as after Cancel
        }
        return;
    }
    // The record is copied into the exchange, so later changes to run_ do not alter what is
    // written.
    const ChannelRecord record = run_.Record();
    const std::uint16_t baseYear = Context().baseYear;
    CQV7MainDialog* window = Window();
    // Made after the last question: the validator may have been swapped while it was up.
    const std::shared_ptr<CUnitGuard> unit = window->NewUnitGuard();
    Exchange(
        [channel, record, baseYear, window, unit](const CValidatorLink& link) {
            // Writes the record under the guard, with the context's base year and today's date.
            const bool uploaded = link.WriteChannel(channel, record, baseYear, Today(), *unit);
            if (!unit->Refused()) {
                // Uploaded or not, the Channels page shows what the device holds.
                window->ReloadChannel(channel);
            }
            return uploaded;
        },
        [this, window, unit, then = std::move(then)](bool ok) {
            if (window->TellUnitRefused(*unit, this)) {
                // Said which validator is on the line instead.
            } else if (!ok) {
                uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
            }
            then();
        });
}

void CQV7_TuningDialog::OnChannelSpin(int value) {
    // Marks the next text change as coming from the spin.
    spinMark_ = true;
    channelEdit_->setText(QString::number(value));
}

void CQV7_TuningDialog::OnChannelChanged() {
    if (!spinMark_) {
        return;
    }
    spinMark_ = false;
    // A channel change during a verify stops the run, which may offer to write, then starts a new
    // verify on the new channel.
    if (run_.GetState() == CTuningRun::State::Verify) {
        StopRun(/*quiet=*/false, [this] { OnStart(); });
        return;
    }
    bool ok = false;
    const unsigned value = channelEdit_->text().toUInt(&ok);
    // A good value sets both the channel and the coin id: spinning to 5 makes channel_ and coinId_
    // 5 and shows 5 in the coin id edit.
    if (ok && value >= 1 && value <= kCoinIdMax) {
        channel_ = std::uint8_t(value);
        coinId_ = std::uint8_t(value);
        coinIdEdit_->setText(QString::number(value));
        // The coin id spin is set with its signal blocked, since the edit was already written
        // above.
        const QSignalBlocker block(coinIdSpin_);
        coinIdSpin_->setValue(int(value));
    }
}

void CQV7_TuningDialog::OnAutoFix() {
    CollectValues();
    // Bounds become editable exactly when autoFix_ is off.
    SetBoundsEditable(autoFix_ == 0);
}

void CQV7_TuningDialog::OnToleranceFromFile() {
    // Kept so that cancelling the file dialog restores the previous tolerance choice.
    const int previous = tolerance_;
    CollectValues();
    uikit::FileDialogRequest request;
    request.owner = this;
    request.filter = Text(kIdsToleranceFilter);
    request.defaultExtension = QStringLiteral("csv");
    if (const auto path = uikit::GetOpenFileName(request)) {
        tolerancePath_ = *path;
    } else {
        tolerance_ = previous;
        // Puts the radios back to the restored choice.
        PushValues();
    }
}

void CQV7_TuningDialog::OnBrowseLog() {
    CollectValues();
    uikit::FileDialogRequest request;
    request.owner = this;
    request.filter = Text(kIdsLogFilter);
    request.defaultExtension = QStringLiteral("csv");
    request.confirmOverwrite = true;
    if (const auto path = uikit::GetSaveFileName(request)) {
        logPath_ = *path;
    }
    // Pushed whether or not a path was chosen, so the edit shows the path in use.
    PushValues();
}

} // namespace qv4hd
