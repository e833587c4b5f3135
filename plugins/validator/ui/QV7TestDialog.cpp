/*
 * The Test page shows idle sensor values, the event buffer and counters, output lines, solenoids
 * and three lamp groups, all drawn from the copy of CTestModel in values_. Buttons go through
 * RunCommand, which waits for the window's device lock. The command then runs in a locked exchange
 * on a copy of values_, and a continuation unlocks and takes the result into values_. The two
 * auto-update boxes start poll workers that take the lock through their own CWorkerHold and post
 * readings tagged with a generation, so readings from a stopped worker are ignored.
 */
#include "ui/QV7TestDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "model/ModelClass.h"
#include "model/TestPageIds.h"
#include "model/ValidatorTextIds.h"
#include "ui/CellColours.h"
#include "ui/EventCell.h"
#include "ui/LedButton.h"
#include "ui/QV7MainDialog.h"
#include "ui/ValidatorTexts.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

using namespace std::chrono_literals;

const CQV7PageRegistration
    kTestRegistration(PageSlot::Test,
                      {[] { return std::make_unique<CTestModel>(); },
                       [](QWidget* parent) { return new CQV7_TestDialog(parent); }});

// The idle worker's rest between successful reads, in milliseconds.
constexpr int kIdleRestMs = 1000;
// After a failed poll, or once retired, the worker rests until its thread is stopped.
constexpr auto kRestUntilJoined = std::chrono::hours(1);
const char* const kSensorHeads[kSensorCount] = {"A-B", "C-D", "E", "F", "G", "H", "I"};

using uikit::WithId;

// Test grids are read-only with one fixed column. `widths` gives the first column's width and then
// the width of all the others, so it needs two entries.
uikit::CGridCtrl* MakeTestGrid(QWidget* parent, int id, int rows, int cols, int fixedRows,
                               std::initializer_list<int> widths) {
    auto* grid = WithId(new uikit::CGridCtrl(parent), id);
    grid->SetRowCount(rows);
    grid->SetColumnCount(cols);
    grid->SetFixedRowCount(fixedRows);
    grid->SetFixedColumnCount(1);
    grid->SetDefaultBkColour(kCellColour);
    grid->SetEditable(false);
    for (int r = 0; r < rows; ++r) {
        grid->SetRowHeight(r, 20);
    }
    auto w = widths.begin();
    for (int c = 0; c < cols; ++c) {
        grid->SetColumnWidth(c, c == 0 ? *w : *(w + 1));
    }
    // Sized to its cells now; FitTestGrid sizes it again once the headings are in.
    grid->FixSizeToCells();
    return grid;
}

// Once its headings are in: the columns as wide as the headings need, the grid shown whole.
void FitTestGrid(uikit::CGridCtrl* grid) {
    grid->WidenColumnsToFitFixedCells();
    grid->FixSizeToCells();
}

// Right-aligns `value` in `width` places. For example, Unsigned(42, 5) gives "   42".
QString Unsigned(std::uint32_t value, int width) {
    return QStringLiteral("%1").arg(value, width);
}

} // namespace

CQV7_TestDialog::CQV7_TestDialog(QWidget* parent) : CQV7Page(parent) {
    auto* layout = new QGridLayout(this);
    idleGroup_ = WithId(new QGroupBox(this), test_page::kIdleGroup);
    BuildIdleGroup(idleGroup_);
    eventsGroup_ = WithId(new QGroupBox(this), test_page::kEventsGroup);
    BuildEventsGroup(eventsGroup_);
    outputsGroup_ = WithId(new QGroupBox(this), test_page::kOutputsGroup);
    BuildOutputsGroup(outputsGroup_);
    solenoidsGroup_ = WithId(new QGroupBox(this), test_page::kSolenoidsGroup);
    BuildSolenoidsGroup(solenoidsGroup_);

    // The opto and checksum groups sit side by side in one row widget; the self-check group gets
    // its own layout cell.
    auto* lamps = new QWidget(this);
    auto* lampLayout = new QHBoxLayout(lamps);
    lampLayout->setContentsMargins(0, 0, 0, 0);
    // Each lamp group puts its LEDs into leds_ and its buttons into lampButtons_, by control id.
    lampGroups_[0] = BuildLampGroup(test_page::kOptosGroup, {test_page::kReadOptos},
                                    {test_page::kOptoHigh, test_page::kOptoLow});
    lampGroups_[1] = BuildLampGroup(test_page::kChecksumGroup, {test_page::kChecksumUpdate},
                                    {test_page::kChecksumLed});
    lampGroups_[2] = BuildLampGroup(test_page::kSelfCheckGroup, {test_page::kSelfCheckTest},
                                    {test_page::kSelfCheckLed});
    lampLayout->addWidget(lampGroups_[0]);
    lampLayout->addWidget(lampGroups_[1]);
    // The checksum values: kept up to date, not shown.
    auto* checksumLayout = static_cast<QVBoxLayout*>(lampGroups_[1]->layout());
    // The cast above holds because BuildLampGroup gives each group a QVBoxLayout.
    checksumCaptions_ = {WithId(new QLabel(lampGroups_[1]), test_page::kFletcherLabel),
                         WithId(new QLabel(lampGroups_[1]), test_page::kCrcLabel)};
    fletcher_ = WithId(new QLabel(lampGroups_[1]), test_page::kFletcherValue);
    crc_ = WithId(new QLabel(lampGroups_[1]), test_page::kCrcValue);
    for (QLabel* l : {checksumCaptions_[0], fletcher_, checksumCaptions_[1], crc_}) {
        checksumLayout->addWidget(l);
        l->hide();
    }
    selfCheckText_ = WithId(new QLabel(lampGroups_[2]), test_page::kSelfCheckText);
    // The self-check result uses a large, extra-bold, wrapping font in a group at least 360 wide.
    QFont resultFont(QStringLiteral("KervFont"));
    resultFont.setPixelSize(24);
    resultFont.setWeight(QFont::ExtraBold);
    selfCheckText_->setFont(resultFont);
    selfCheckText_->setWordWrap(true);
    lampGroups_[2]->layout()->addWidget(selfCheckText_);

    layout->addWidget(idleGroup_, 0, 0);
    layout->addWidget(eventsGroup_, 1, 0);
    layout->addWidget(outputsGroup_, 2, 0);
    layout->addWidget(lampGroups_[2], 0, 1);
    layout->addWidget(lamps, 1, 1);
    layout->addWidget(solenoidsGroup_, 2, 1);
    lampGroups_[2]->setMinimumWidth(360);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(2, 1);
    ValidatorResources().ApplyDialogTexts(this, kTestTemplate);
    // ContextChanged sets the solenoid captions. The controls then start disabled until a page is
    // shown.
    ContextChanged();
    EnableControls(false);
}

CQV7_TestDialog::~CQV7_TestDialog() {
    // The window's close has taken the workers already; a page never shown in a window stops
    // its own here.
    idleWorker_.reset();
    eventsWorker_.reset();
}

void CQV7_TestDialog::BuildIdleGroup(QGroupBox* box) {
    auto* layout = new QHBoxLayout(box);
    // Three rows (heading, reference, current) and one column per sensor. The reference and
    // current cells are numeric.
    idleGrid_ = MakeTestGrid(box, test_page::kIdleGrid, 3, 1 + int(kSensorCount), 1, {76, 50});
    idleGrid_->SetItemText(0, 0, Text(kIdsIdleValues));
    idleGrid_->SetItemText(1, 0, Text(kIdsReference));
    idleGrid_->SetItemText(2, 0, Text(kIdsCurrent));
    for (int c = 1; c <= int(kSensorCount); ++c) {
        idleGrid_->SetItemText(0, c, QString::fromLatin1(kSensorHeads[c - 1]));
        for (int r = 1; r <= 2; ++r) {
            idleGrid_->SetCellType<uikit::CGridCellNumeric>(r, c);
        }
    }
    FitTestGrid(idleGrid_);
    layout->addWidget(idleGrid_);
    auto* side = new QVBoxLayout;
    updateRefs_ = WithId(new QPushButton(box), test_page::kUpdateRefs);
    idleAuto_ = WithId(new QCheckBox(box), test_page::kIdleAuto);
    side->addWidget(updateRefs_);
    side->addWidget(idleAuto_);
    side->addStretch();
    layout->addLayout(side);
    layout->addStretch();
    connect(updateRefs_, &QPushButton::clicked, this, &CQV7_TestDialog::OnUpdateRefs);
    connect(idleAuto_, &QCheckBox::toggled, this, &CQV7_TestDialog::OnIdleAuto);
}

void CQV7_TestDialog::BuildEventsGroup(QGroupBox* box) {
    auto* layout = new QVBoxLayout(box);
    // Six rows: the heading row, whose first cell later shows events[0], then five event rows,
    // each with a coin and a sort error.
    eventsGrid_ = MakeTestGrid(box, test_page::kEventsGrid, 6, 3, 1, {44, 60});
    eventsGrid_->EnableTitleTips(true);
    eventsGrid_->SetItemText(0, 1, Text(kIdsCoinHead));
    eventsGrid_->SetItemText(0, 2, Text(kIdsSortErrHead));
    const QString newest = Text(kIdsNewestEvent);
    eventsGrid_->SetItemText(1, 0, newest);
    // Rows 2..5 are headed by the newest-event text followed by "-1" to "-4".
    for (int r = 2; r <= 5; ++r) {
        eventsGrid_->SetItemText(r, 0, QStringLiteral("%1-%2").arg(newest).arg(r - 1));
    }
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 2; ++c) {
            eventsGrid_->SetCellType<CGridCellNumericCCTEventWithStringTooltip>(r, c);
        }
    }
    FitTestGrid(eventsGrid_);
    // No fixed row: each counter row has its caption in column 0 and its value in column 1.
    countersGrid_ = MakeTestGrid(box, test_page::kCountersGrid, 4, 2, 0, {80, 64});
    for (int r = 0; r < int(kCounterCount); ++r) {
        countersGrid_->SetItemText(r, 0, Text(kIdsCounterFirst + std::uint32_t(r)));
    }
    FitTestGrid(countersGrid_);
    eventsUpdate_ = WithId(new QPushButton(box), test_page::kEventsUpdate);
    countersUpdate_ = WithId(new QPushButton(box), test_page::kCountersUpdate);
    store_ = WithId(new QPushButton(box), test_page::kStore);
    eventsAuto_ = WithId(new QCheckBox(box), test_page::kEventsAuto);
    period_ = WithId(new QLineEdit(box), test_page::kPeriod);
    // Up to nine digits are admitted, so any non-empty text parses as an unsigned long. An empty
    // field reads as period 0 in OnEventsAuto.
    period_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), period_));
    // The period starts at 300, which StartEventsWorker takes as milliseconds.
    period_->setText(QStringLiteral("300"));
    period_->setMaximumWidth(60);
    periodUnit_ = WithId(new QLabel(box), test_page::kPeriodUnit);

    auto* grids = new QHBoxLayout;
    grids->addWidget(eventsGrid_, 0, Qt::AlignTop);
    grids->addWidget(eventsUpdate_, 0, Qt::AlignTop);
    grids->addWidget(countersGrid_, 0, Qt::AlignTop);
    auto* counterButtons = new QVBoxLayout;
    counterButtons->addWidget(countersUpdate_);
    counterButtons->addWidget(store_);
    counterButtons->addStretch();
    grids->addLayout(counterButtons);
    grids->addStretch();
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(eventsAuto_);
    autoRow->addWidget(period_);
    autoRow->addWidget(periodUnit_);
    autoRow->addStretch();
    layout->addLayout(grids);
    layout->addLayout(autoRow);

    connect(eventsUpdate_, &QPushButton::clicked, this, &CQV7_TestDialog::OnUpdateEvents);
    connect(countersUpdate_, &QPushButton::clicked, this, &CQV7_TestDialog::OnUpdateCounters);
    connect(store_, &QPushButton::clicked, this, &CQV7_TestDialog::OnStore);
    connect(eventsAuto_, &QCheckBox::toggled, this, &CQV7_TestDialog::OnEventsAuto);
}

void CQV7_TestDialog::BuildOutputsGroup(QGroupBox* box) {
    auto* layout = new QGridLayout(box);
    modeGroup_ = WithId(new QGroupBox(box), test_page::kModeGroup);
    auto* modeLayout = new QVBoxLayout(modeGroup_);
    pulse_ = WithId(new QRadioButton(modeGroup_), test_page::kPulse);
    latch_ = WithId(new QRadioButton(modeGroup_), test_page::kLatch);
    pulse_->setChecked(true);
    modeLayout->addWidget(pulse_);
    modeLayout->addWidget(latch_);
    layout->addWidget(modeGroup_, 0, 0, 4, 1);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i] = WithId(new QCheckBox(box), test_page::kOutputLines[i]);
        layout->addWidget(lines_[i], int(i % 4), 1 + int(i / 4));
    }
    allNone_ = WithId(new QCheckBox(box), test_page::kAllNone);
    testOutputs_ = WithId(new QPushButton(box), test_page::kTestOutputLines);
    layout->addWidget(allNone_, 4, 0);
    layout->addWidget(testOutputs_, 4, 1, 1, 2);
    connect(allNone_, &QCheckBox::toggled, this, &CQV7_TestDialog::OnAllNone);
    connect(testOutputs_, &QPushButton::clicked, this, &CQV7_TestDialog::OnTestOutputs);
}

void CQV7_TestDialog::BuildSolenoidsGroup(QGroupBox* box) {
    auto* layout = new QVBoxLayout(box);
    // The button group makes the solenoid radios exclusive, with ids equal to their indices.
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < solenoids_.size(); ++i) {
        solenoids_[i] = WithId(new QRadioButton(box), test_page::kSolenoids[i]);
        group->addButton(solenoids_[i], int(i));
        layout->addWidget(solenoids_[i]);
    }
    solenoids_[0]->setChecked(true);
    testSolenoids_ = WithId(new QPushButton(box), test_page::kTestSolenoids);
    layout->addWidget(testSolenoids_);
    connect(testSolenoids_, &QPushButton::clicked, this, &CQV7_TestDialog::OnTestSolenoids);
}

QGroupBox* CQV7_TestDialog::BuildLampGroup(int groupId, std::initializer_list<int> buttonIds,
                                           std::initializer_list<int> ledIds) {
    auto* box = WithId(new QGroupBox(this), groupId);
    auto* layout = new QVBoxLayout(box);
    for (int id : ledIds) {
        auto* led = WithId(new CLedButton(box), id);
        // RefreshLamps sets state 0 when the page is disabled, and otherwise the model's Led value
        // as an int.
        led->SetStateCount(3, false);
        led->SetIcon(0, kIconLedGrey);
        led->SetIcon(1, kIconLedGreen);
        led->SetIcon(2, kIconLedRed);
        led->setMinimumHeight(22);
        layout->addWidget(led);
        // leds_ is ordered opto high, opto low, checksum, self-check, the same order as
        // RefreshLamps' states array. Any other id falls into slot 3.
        const std::size_t slot = id == test_page::kOptoHigh      ? 0
                                 : id == test_page::kOptoLow     ? 1
                                 : id == test_page::kChecksumLed ? 2
                                                                 : 3;
        leds_[slot] = led;
    }
    for (int id : buttonIds) {
        auto* button = WithId(new QPushButton(box), id);
        layout->addWidget(button);
        // lampButtons_ slots: read optos 0, checksum update 1, anything else 2.
        const std::size_t slot = id == test_page::kReadOptos        ? 0
                                 : id == test_page::kChecksumUpdate ? 1
                                                                    : 2;
        lampButtons_[slot] = button;
        connect(button, &QPushButton::clicked, this, [this, id] {
            // Reading the optos clears the page while it runs and shows an error on failure. The
            // checksum and self-check commands also clear the page but always count as succeeded
            // and show no message.
            if (id == test_page::kReadOptos) {
                RunCommand([](CTestModel& v, const PageContext& c) { return v.ReadOptos(c); }, true,
                           true);
            } else if (id == test_page::kChecksumUpdate) {
                // The lamp tells how it went.
                RunCommand(
                    [](CTestModel& v, const PageContext& c) {
                        v.ReadChecksum(c.session);
                        return true;
                    },
                    true, false);
            } else {
                RunCommand(
                    [](CTestModel& v, const PageContext& c) {
                        v.RunSelfCheck(c.session);
                        return true;
                    },
                    true, false);
            }
        });
    }
    return box;
}

// Finds a LED by control id; nullptr when none of the four has it.
CLedButton* CQV7_TestDialog::Led(int id) const {
    for (CLedButton* led : leds_) {
        if (led != nullptr && uikit::ControlId(led) == id) {
            return led;
        }
    }
    return nullptr;
}

// Hands the source to each of the ten event cells (rows 1..5, columns 1..2). The cast matches the
// cell type set in BuildEventsGroup.
void CQV7_TestDialog::SetCoinIdSource(std::function<QString(int channel)> source) {
    coinId_ = std::move(source);
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 2; ++c) {
            static_cast<CGridCellNumericCCTEventWithStringTooltip*>(eventsGrid_->GetCell(r, c))
                ->SetCoinIdSource(coinId_);
        }
    }
}

void CQV7_TestDialog::ContextChanged() {
    // A change giver captions the solenoids S1, S2 and so on. Other models take the captions from
    // the page template.
    const bool changeGiver = Context().modelClass == kClassChangeGiver;
    for (std::size_t i = 0; i < solenoids_.size(); ++i) {
        solenoids_[i]->setText(changeGiver
                                   ? QStringLiteral("S%1").arg(i + 1)
                                   : ValidatorResources().DialogText(
                                         kTestTemplate, std::uint32_t(test_page::kSolenoids[i])));
    }
    EnableControls(enabled_);
}

void CQV7_TestDialog::ShowValues(const CQV7PageModel& values) {
    // Copied so that commands and workers update values_ and redraw from it without the caller's
    // model.
    values_ = static_cast<const CTestModel&>(values);
    RefreshIdleGrid(enabled_);
    RefreshEventGrids();
    RefreshLamps(enabled_);
    ShowSelfCheckResult(enabled_);
}

bool CQV7_TestDialog::CollectEdits(CQV7PageModel& model) {
    // The references as this page holds them ("Update Refs." may have changed them).
    auto& m = static_cast<CTestModel&>(model);
    // values_ is replaced by each command result, so the references last returned, for example by
    // Update Refs, are what goes back.
    m.reference = values_.reference;
    m.referenceValid = values_.referenceValid;
    return true;
}

void CQV7_TestDialog::EnableControls(bool enable) {
    enabled_ = enable;
    const PageContext& c = Context();
    const bool changeGiver = c.modelClass == kClassChangeGiver;
    const bool tVariant = c.tVariant;

    // The idle group itself stays enabled; only its grid and check box follow `enable`.
    idleGroup_->setEnabled(true);
    idleGrid_->setEnabled(enable);
    idleAuto_->setEnabled(enable);

    eventsGrid_->setEnabled(enable);
    countersGrid_->setEnabled(enable);
    eventsAuto_->setEnabled(enable);
    period_->setEnabled(enable);
    periodUnit_->setEnabled(enable);
    // The manual update and store buttons are off while auto update runs.
    const bool manual = enable && !eventsAuto_->isChecked();
    eventsUpdate_->setEnabled(manual);
    countersUpdate_->setEnabled(manual);
    store_->setEnabled(manual);

    const bool outputs = enable && !changeGiver;
    // On a change giver the whole outputs group is disabled. Otherwise only its inner controls
    // follow `enable`.
    outputsGroup_->setEnabled(!changeGiver);
    modeGroup_->setEnabled(outputs);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const bool later = i >= 2 && i <= 6;
        lines_[i]->setEnabled(i == 7 ? false : outputs && !(later && tVariant));
    }
    allNone_->setEnabled(outputs);
    testOutputs_->setEnabled(outputs);

    solenoids_[0]->setEnabled(enable);
    // Solenoids 1..3 are off on a T variant. The fifth radio shows, and can be enabled, only on a
    // change giver.
    for (std::size_t i = 1; i <= 3; ++i) {
        solenoids_[i]->setEnabled(enable && !tVariant);
    }
    solenoids_[4]->setVisible(changeGiver);
    solenoids_[4]->setEnabled(enable && changeGiver);
    testSolenoids_->setEnabled(enable);

    for (QPushButton* b : lampButtons_) {
        b->setEnabled(enable);
    }
    for (CLedButton* led : leds_) {
        led->setEnabled(enable);
    }
    // Redrawn so the grey backgrounds and lamp states follow the new state.
    RefreshIdleGrid(enable);
    RefreshEventGrids();
    RefreshLamps(enable);
    ShowSelfCheckResult(enable);
}

void CQV7_TestDialog::RefreshIdleGrid(bool enable) {
    for (int col = 1; col <= int(kSensorCount); ++col) {
        // Both rows are right-aligned five wide.
        idleGrid_->SetItemText(1, col, Unsigned(values_.reference[col - 1], 5));
        idleGrid_->SetItemText(2, col, Unsigned(values_.current[col - 1], 5));
        for (int row = 1; row <= 2; ++row) {
            idleGrid_->SetItemBkColour(row, col, enable ? kCellColour : kGreyColour);
        }
    }
    // The references are taken over by the window's Write, not from here.
    updateRefs_->hide();
    updateRefs_->setEnabled(false);
}

void CQV7_TestDialog::RefreshEventGrids() {
    // events[0] goes in the heading row's first cell. Row r then gets events[2r-1] as the coin and
    // events[2r] as the sort error; for example, row 3 gets events[5] and events[6].
    eventsGrid_->SetItemText(0, 0, Unsigned(values_.events[0], 7));
    for (int pair = 0; pair < 5; ++pair) {
        eventsGrid_->SetItemText(1 + pair, 1, Unsigned(values_.events[1 + 2 * pair], 7));
        eventsGrid_->SetItemText(1 + pair, 2, Unsigned(values_.events[2 + 2 * pair], 7));
    }
    for (int r = 0; r < int(kCounterCount); ++r) {
        countersGrid_->SetItemText(r, 1, Unsigned(values_.counters[std::size_t(r)], 7));
    }
}

void CQV7_TestDialog::RefreshLamps(bool enable) {
    // The same order as leds_ from BuildLampGroup.
    const qv4hd::Led states[] = {values_.optos.high, values_.optos.low, values_.checksumLed,
                                 values_.selfCheckLed};
    for (std::size_t i = 0; i < leds_.size(); ++i) {
        leds_[i]->SetState(enable ? int(states[i]) : 0);
    }
    const auto& sum = values_.romChecksum;
    // Bytes 1 and 2 show as a pair and bytes 3 and 4 as one value. For example, bytes 0x12 0x34
    // 0xAB 0xCD give "0x12 0x34" and "0xABCD". Byte 0 is not shown.
    fletcher_->setText(QString::asprintf("0x%02X 0x%02X", sum[1], sum[2]));
    crc_->setText(QString::asprintf("0x%02X%02X", sum[3], sum[4]));
}

void CQV7_TestDialog::ShowSelfCheckResult(bool enable) {
    // When disabled, the text is cleared. The idle grid's red marks are already greyed by the
    // RefreshIdleGrid call before this one.
    if (!enable) {
        selfCheckText_->clear();
        return;
    }
    selfCheckText_->setText(QString::fromStdString(
        SelfCheckText(values_.faultCode, values_.faultDetail, Context().modelClass,
                      [](std::uint32_t id) { return Text(id).toStdString(); })));
    // Each sensor column named by the fault gets a red current-value cell; the others are reset to
    // the plain colour.
    const auto marked = CoilFaultColumns(values_.faultCode, values_.faultDetail);
    for (int col = 1; col <= int(kSensorCount); ++col) {
        idleGrid_->SetItemBkColour(2, col, marked[std::size_t(col - 1)] ? kRed : kCellColour);
    }
}

PageContext CQV7_TestDialog::DeviceContext() const {
    PageContext c = Context();
    if (Window() != nullptr) {
        // The window's current session replaces whatever session the context held.
        c.session = Window()->Link().Session();
    }
    // The command gets no stop-request pointer.
    c.stopRequested = nullptr;
    return c;
}

void CQV7_TestDialog::RunCommand(Command command, bool frame, bool message, Change change) {
    // One command at a time: a click while one is pending is dropped, as is a click with no window
    // or a closing window.
    if (Window() == nullptr || commandPending_) {
        return;
    }
    CQV7MainDialog* window = Window();
    if (window->IsClosing()) {
        return;
    }
    commandPending_ = true;
    // A test of the outputs or a store of the counters is for the validator the window shows
    // as the user clicks; the reference values the window holds go only where they were read.
    const std::shared_ptr<CUnitGuard> onLine =
        change == Change::OnLine ? window->LineUnitGuard() : nullptr;
    // For Change::OnLine the unit guard is taken at the click. For WindowValues it is taken only
    // once the lock is held. Any other change gets no guard.
    window->WhenLocked(this, [this, command, frame, message, change, window, onLine] {
        RunLocked(command, frame, message,
                  change == Change::WindowValues ? window->NewUnitGuard() : onLine, window);
    });
}

void CQV7_TestDialog::RunLocked(Command command, bool frame, bool message,
                                std::shared_ptr<CUnitGuard> unit, CQV7MainDialog* window) {
    if (frame) {
        // A framed command clears the page while it runs; ShowPage re-enables it when the result
        // comes back.
        ClearPage();
    }
    if (unit) {
        unit->MarkCommand();
    }
    // The command works on a shared copy, so values_ stays as shown until the continuation takes
    // the result.
    auto work = std::make_shared<CTestModel>(values_);
    const PageContext context = DeviceContext();
    window->RunLocked(
        [this, work, context, command, frame, message, window,
         unit]() -> CQV7MainDialog::Continuation {
            // ChangeCompleted is reported only when the command succeeds.
            const bool ok = SendGuarded(unit.get(), [&] { return command(*work, context); });
            if (ok) {
                window->ChangeCompleted();
            }
            // The continuation always unlocks the device and clears commandPending_ first, so each
            // early return below still leaves the page ready for the next command.
            return [this, work, ok, frame, message, window, unit] {
                window->UnlockDevice(this);
                commandPending_ = false;
                if (unit && window->TellUnitRefused(*unit, this)) {
                    return; // nothing of another validator is shown
                }
                if (dropResult_) {
                    dropResult_ = false; // given up by StopAutoUpdates
                    return;
                }
                values_ = *work;
                // A framed command redraws everything through ShowPage. Otherwise only the idle
                // grid, the event grids and the self-check text are redrawn, and the lamps keep
                // their states.
                if (frame) {
                    ShowPage(values_);
                } else {
                    RefreshIdleGrid(enabled_);
                    RefreshEventGrids();
                    ShowSelfCheckResult(enabled_);
                }
                // Only commands started with `message` report a failure.
                if (!ok && message) {
                    uikit::MessageBox(this, ValidatorResources(), kIdsErrorExecuting);
                }
            };
        },
        CQV7MainDialog::Exchange::Write);
}

void CQV7_TestDialog::OnUpdateRefs() {
    // The only command whose guard is taken for the window's values.
    RunCommand([](CTestModel& v, const PageContext& c) { return v.UpdateReferences(c); }, false,
               true, Change::WindowValues);
}

void CQV7_TestDialog::OnUpdateEvents() {
    RunCommand([](CTestModel& v, const PageContext& c) { return ReadEvents(c.session, v.events); },
               false, true);
}

void CQV7_TestDialog::OnUpdateCounters() {
    RunCommand(
        [](CTestModel& v, const PageContext& c) {
            // The `false` argument differs from the events worker, which passes true.
            ReadCounters(c.session, v.counters, false);
            return true; // failures are not reported
        },
        false, false);
}

void CQV7_TestDialog::OnStore() {
    RunCommand([](CTestModel&, const PageContext& c) { return StoreCounters(c.session); }, true,
               true, Change::OnLine);
}

void CQV7_TestDialog::OnTestOutputs() {
    std::array<bool, 8> ticked{};
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        ticked[i] = lines_[i]->isChecked();
    }
    // OutputMask turns the ticks into one byte; the mode comes from the latch radio.
    const std::uint8_t mask = OutputMask(ticked);
    const OutputTest mode = latch_->isChecked() ? OutputTest::Latch : OutputTest::Pulse;
    RunCommand([mask, mode](CTestModel&,
                            const PageContext& c) { return TestOutputs(c.session, mode, mask); },
               true, true, Change::OnLine);
}

void CQV7_TestDialog::OnTestSolenoids() {
    int choice = 0;
    for (std::size_t i = 0; i < solenoids_.size(); ++i) {
        if (solenoids_[i]->isChecked()) {
            choice = int(i);
        }
    }
    // SolenoidByte maps the chosen radio index to the byte for the model class.
    const std::uint8_t value = SolenoidByte(choice, Context().modelClass);
    RunCommand(
        [value](CTestModel&, const PageContext& c) { return TestSolenoids(c.session, value); },
        true, true, Change::OnLine);
}

void CQV7_TestDialog::OnAllNone(bool checked) {
    // Each box's toggled signal is not connected, so this only sets ticks.
    for (QCheckBox* line : lines_) {
        line->setChecked(checked);
    }
}

void CQV7_TestDialog::OnIdleAuto(bool checked) {
    if (checked) {
        StartIdleWorker();
    } else {
        StopIdleWorker();
    }
}

void CQV7_TestDialog::OnEventsAuto(bool checked) {
    if (checked) {
        bool ok = false;
        // Text that does not parse, such as an empty field, gives period 0. Longer periods are
        // capped at 3600000 ms, one hour.
        const unsigned long period = period_->text().toULong(&ok);
        StartEventsWorker(ok ? int(std::min(period, 3600000UL)) : 0);
    } else {
        StopEventsWorker();
    }
    // Re-applied so the manual buttons follow the check box.
    EnableControls(enabled_);
}

void CQV7_TestDialog::StartIdleWorker() {
    // Any running idle worker is retired first, so the page keeps one idle worker at most.
    StopIdleWorker();
    if (Window() == nullptr || Window()->IsClosing()) {
        return;
    }
    // Tags this worker's posts; every stop or restart increments the counter, so older posts are
    // ignored.
    const unsigned generation = ++idleGeneration_;
    const std::uint8_t session = Window()->Link().Session();
    const uikit::CUiBridge bridge = Window()->Bridge();
    // A hold of its own: the worker it replaces may still be in an exchange.
    auto hold = std::make_shared<CWorkerHold>(Window()->DeviceLock());
    idleHold_ = hold;
    // The worker asks its own stop flag: once retired it is no longer this page's member.
    auto self = std::make_shared<pluginsupport::CPollWorker*>(nullptr);
    // `self` is filled in right after construction, so the poll can ask its own worker's
    // StopRequested even after idleWorker_ has been moved to the window.
    idleWorker_ = std::make_unique<pluginsupport::CPollWorker>(
        [this, generation, session, bridge, hold, self]() -> std::chrono::milliseconds {
            // Waits for the device lock and gives up, returning false, once the stop predicate
            // turns true.
            if (!hold->Lock([self] { return (*self)->StopRequested(); })) {
                return kRestUntilJoined; // retired while it waited
            }
            SensorValues values{};
            const bool ok = ReadIdleValues(session, values);
            // The device is unlocked as soon as the read ends, before the UI thread sees the
            // result.
            hold->Unlock();
            // Runs on the UI thread through the bridge and touches widgets only if its generation
            // is still current.
            bridge.Post([this, generation, ok, values] {
                if (generation != idleGeneration_) {
                    return;
                }
                if (!ok) {
                    idleAuto_->setChecked(false); // ends the worker
                    return;
                }
                // The reading is marked valid along with the new current values.
                values_.current = values;
                values_.currentValid = true;
                RefreshIdleGrid(enabled_);
            });
            // After a failure the worker rests for an hour, which lasts until it is stopped; the
            // posted untick stops it.
            return ok ? std::chrono::milliseconds(kIdleRestMs) : kRestUntilJoined;
        });
    *self = idleWorker_.get();
    idleWorker_->Start();
}

void CQV7_TestDialog::StartEventsWorker(int periodMs) {
    StopEventsWorker();
    if (Window() == nullptr || Window()->IsClosing()) {
        return;
    }
    const unsigned generation = ++eventsGeneration_;
    const std::uint8_t session = Window()->Link().Session();
    const uikit::CUiBridge bridge = Window()->Bridge();
    auto hold = std::make_shared<CWorkerHold>(Window()->DeviceLock());
    eventsHold_ = hold;
    auto self = std::make_shared<pluginsupport::CPollWorker*>(nullptr);
    eventsWorker_ = std::make_unique<pluginsupport::CPollWorker>(
        [this, generation, session, bridge, hold, periodMs, self]() -> std::chrono::milliseconds {
            if (!hold->Lock([self] { return (*self)->StopRequested(); })) {
                return kRestUntilJoined;
            }
            EventBuffer events{};
            Counters counters{};
            // Counters are read only when the events read succeeded, and either failure ends the
            // auto update.
            const bool ok = ReadEvents(session, events) && ReadCounters(session, counters, true);
            hold->Unlock();
            bridge.Post([this, generation, ok, events, counters] {
                if (generation != eventsGeneration_) {
                    return;
                }
                if (!ok) {
                    eventsAuto_->setChecked(false);
                    return;
                }
                // Both are replaced together, so the grids never mix two polls.
                values_.events = events;
                values_.counters = counters;
                RefreshEventGrids();
            });
            // Polls again after periodMs; a period of 0 asks for no rest.
            return ok ? std::chrono::milliseconds(periodMs) : kRestUntilJoined;
        });
    *self = eventsWorker_.get();
    eventsWorker_->Start();
}

// A worker may be inside an exchange: it is stopped off this thread (what it posts is dropped
// by its generation). Its hold is stopped here at once, so it is not let into another exchange
// beside its successor's.
void CQV7_TestDialog::StopIdleWorker() {
    // Incremented first, so a result the old worker has already posted is dropped.
    ++idleGeneration_;
    if (idleHold_) {
        idleHold_->Stop();
        idleHold_.reset();
    }
    // With a window, the worker is handed over to be stopped off this thread. Without one, the
    // reset below destroys it here.
    if (idleWorker_ && Window() != nullptr) {
        Window()->RetireWorker(std::move(idleWorker_));
    }
    idleWorker_.reset();
}

void CQV7_TestDialog::StopEventsWorker() {
    // Same order as StopIdleWorker: generation, hold, then the worker.
    ++eventsGeneration_;
    if (eventsHold_) {
        eventsHold_->Stop();
        eventsHold_.reset();
    }
    if (eventsWorker_ && Window() != nullptr) {
        Window()->RetireWorker(std::move(eventsWorker_));
    }
    eventsWorker_.reset();
}

void CQV7_TestDialog::StopAutoUpdates() {
    // Unticking stops the workers through the toggled slots. The direct stop calls also cover
    // boxes that were already unticked.
    eventsAuto_->setChecked(false);
    StopEventsWorker();
    idleAuto_->setChecked(false);
    StopIdleWorker();
    // A button's command still out ends at its exchange and gives the lock back then; its
    // result is dropped.
    if (commandPending_) {
        // The pending command still runs its exchange and unlocks, but its continuation returns
        // before touching values_. The page is redrawn from values_ now.
        dropResult_ = true;
        ShowPage(values_);
    }
    EnableControls(enabled_);
}

std::function<void()> CQV7_TestDialog::CloseWork() {
    // The generations move on, so nothing the workers post touches the page after close. The
    // workers leave the page as shared pointers, and the returned function stops them without
    // touching a widget.
    ++idleGeneration_;
    ++eventsGeneration_;
    std::shared_ptr<pluginsupport::CPollWorker> idle(std::move(idleWorker_));
    std::shared_ptr<pluginsupport::CPollWorker> events(std::move(eventsWorker_));
    return [idle, events] {
        // An empty pointer, for a worker never started, is skipped.
        for (const auto& worker : {idle, events}) {
            if (worker) {
                worker->Stop();
            }
        }
    };
}

} // namespace qv4hd
