/*
 * Shows and edits a copy of a legacy reader's parallel mono-price settings held in a
 * CParallelMonoModel. Each radio or checkbox click first takes any time the user typed, then
 * applies the choice to the model, then redraws every control from the model through ShowModel, so
 * the time label, the time value and what is enabled always follow the model's rules. The time
 * edit is taken when its editing finishes and again at OK. The maximum cash text is taken only at
 * OK, which closes the dialog only when both values are accepted.
 */
#include "ui/ParallelMonoDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <pluginsupport/SxGroupBox.h>

#include "model/KeySystemTextIds.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

// The group boxes of this dialog: 8-point Arial of normal weight, a 1-pixel line.
constexpr int kMonoFontWeight = 400, kMonoLineWidth = 1, kMonoTenthsOfPoint = 80;

} // namespace

CTLNReaderTabDialog_ParallelMonoDialog::CTLNReaderTabDialog_ParallelMonoDialog(
    const ParallelMonoSettings& settings, QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard), model_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Binds this dialog's template, font weight, line width and point size, so every radio box is
    // drawn alike; the new button group is written through `group` and the box is returned.
    auto radios = [this](int boxId, std::initializer_list<int> ids, const QColor& color,
                         QButtonGroup** group) {
        return RadioGroupBox(this, kParallelMonoTemplate, boxId, ids, color, kMonoFontWeight,
                             kMonoLineWidth, kMonoTenthsOfPoint, group);
    };

    // The mode, with the time of the chosen mode beside it.
    CSxGroupBox* modeBox =
        radios(mono_dialog::kModeBox,
               {mono_dialog::kMonoPrice, mono_dialog::kStepper, mono_dialog::kTimer},
               QColor(255, 0, 0), &mode_);
    // The cast relies on RadioGroupBox having given the box a QVBoxLayout; the time row is
    // appended below the three mode radios.
    auto* modeLayout = static_cast<QVBoxLayout*>(modeBox->layout());
    auto* timeRow = new QHBoxLayout;
    timeLabel_ = WithId(new QLabel(modeBox), mono_dialog::kTimeLabel);
    time_ = WithId(new QLineEdit(modeBox), mono_dialog::kTime);
    time_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    timeRow->addWidget(timeLabel_);
    timeRow->addWidget(time_);
    modeLayout->addSpacing(4);
    modeLayout->addLayout(timeRow);
    resetTypeBox_ =
        radios(mono_dialog::kResetTypeBox, {mono_dialog::kExternal, mono_dialog::kTimed},
               QColor(120, 64, 238), &resetType_);
    enablingBox_ = radios(mono_dialog::kEnablingBox, {mono_dialog::kUsed, mono_dialog::kNotUsed},
                          QColor(120, 64, 238), &enabling_);
    resetLevelBox_ = radios(mono_dialog::kResetLevelBox, {mono_dialog::kLow, mono_dialog::kHigh},
                            QColor(253, 164, 15), &resetLevel_);
    CSxGroupBox* startBox = radios(mono_dialog::kStartButtonBox,
                                   {mono_dialog::kButtonEnabled, mono_dialog::kButtonDisabled},
                                   QColor(0, 190, 0), &startButton_);
    countDownBox_ =
        radios(mono_dialog::kCountDownBox, {mono_dialog::kSeconds, mono_dialog::kMinutesSeconds},
               QColor(196, 128, 2), &countDown_);

    CSxGroupBox* cashBox =
        ColouredGroupBox(this, kParallelMonoTemplate, mono_dialog::kMaxCashBox, QColor(0, 125, 0),
                         kMonoFontWeight, kMonoLineWidth, kMonoTenthsOfPoint);
    auto* cashLayout = new QVBoxLayout(cashBox);
    cashLayout->setContentsMargins(6, 14, 6, 4);
    maxCash_ = WithId(new QLineEdit(cashBox), mono_dialog::kMaxCash);
    cashLayout->addWidget(maxCash_);

    longTimeBox_ =
        ColouredGroupBox(this, kParallelMonoTemplate, mono_dialog::kLongTimeBox,
                         QColor(251, 151, 2), kMonoFontWeight, kMonoLineWidth, kMonoTenthsOfPoint);
    auto* longLayout = new QVBoxLayout(longTimeBox_);
    longLayout->setContentsMargins(6, 14, 6, 4);
    longLayout->setSpacing(0);
    // ShowModel maps options_[i] to s.options[i], so this index order must match the settings'
    // option order; index 2 sits outside the long-time box, directly in the grid.
    options_[0] = WithId(new QCheckBox(longTimeBox_), mono_dialog::kTimeInMinutes);
    options_[1] = WithId(new QCheckBox(longTimeBox_), mono_dialog::kOutputDisabled);
    longLayout->addWidget(options_[0]);
    longLayout->addWidget(options_[1]);
    options_[2] = WithId(new QCheckBox(this), mono_dialog::kFiveDigits);

    // The mode box spans rows 0 and 1 of column 0, and the long-time box spans columns 0 to 2 of
    // row 2, leaving column 3 of that row for the five-digits checkbox.
    grid->addWidget(modeBox, 0, 0, 2, 1);
    grid->addWidget(resetTypeBox_, 0, 1);
    grid->addWidget(enablingBox_, 1, 1);
    grid->addWidget(resetLevelBox_, 0, 2);
    grid->addWidget(startBox, 1, 2);
    grid->addWidget(countDownBox_, 0, 3);
    grid->addWidget(cashBox, 1, 3);
    grid->addWidget(longTimeBox_, 2, 0, 1, 3);
    grid->addWidget(options_[2], 2, 3);
    AddOkCancel(this, layout);
    KeySystemResources().ApplyDialogTexts(this, kParallelMonoTemplate);

    // `choose` is a pointer to a member of the model. The time is taken before the choice because
    // a mode change can change which time the model shows. The result of TakeTime is ignored: a
    // refused time is warned about and replaced, and the choice still goes ahead.
    auto choice = [this](QButtonGroup* group, auto choose) {
        connect(group, &QButtonGroup::idClicked, this, [this, choose](int id) {
            TakeTime(); // the time typed for the mode shown so far
            (model_.*choose)(id);
            ShowModel();
        });
    };
    choice(mode_, &CParallelMonoModel::ChooseMode);
    choice(resetType_, &CParallelMonoModel::ChooseResetType);
    choice(enabling_, &CParallelMonoModel::ChooseEnabling);
    choice(resetLevel_, &CParallelMonoModel::ChooseResetLevel);
    choice(startButton_, &CParallelMonoModel::ChooseEnableButton);
    choice(countDown_, &CParallelMonoModel::ChooseCountDown);
    // `clicked` passes the box's new checked state. The redraw matters because an option can
    // change the enabling, for example of the time.
    auto option = [this](QCheckBox* box, void (CParallelMonoModel::*set)(bool)) {
        connect(box, &QCheckBox::clicked, this, [this, set](bool on) {
            TakeTime();
            (model_.*set)(on);
            ShowModel();
        });
    };
    option(options_[0], &CParallelMonoModel::SetTimeInMinutes);
    option(options_[1], &CParallelMonoModel::SetOutputDisabled);
    option(options_[2], &CParallelMonoModel::SetFiveDigits);
    connect(time_, &QLineEdit::editingFinished, this,
            &CTLNReaderTabDialog_ParallelMonoDialog::OnTimeEdited);

    // The maximum cash text is set here only, not in ShowModel, so redraws after clicks never
    // overwrite what the user typed into it.
    maxCash_->setText(Q(model_.MaxCashText()));
    ShowModel();
}

// QLineEdit::setText clears the edit's modified flag, so after this redraw TakeTime sees the time
// as untouched until the user types again.
void CTLNReaderTabDialog_ParallelMonoDialog::ShowModel() {
    const ParallelMonoSettings& s = model_.Settings();
    const ParallelMonoEnabling e = model_.Enabling();
    ShowChoice(mode_, s.mode);
    ShowChoice(resetType_, s.resetType);
    ShowChoice(enabling_, s.enabling);
    ShowChoice(resetLevel_, s.resetLevel);
    ShowChoice(startButton_, s.enableButton);
    ShowChoice(countDown_, s.countDownType);
    for (int i = 0; i < 3; ++i) {
        options_[i]->setChecked(s.options[i] != 0);
    }
    timeLabel_->setText(Text(model_.TimeLabelId()));
    time_->setText(QString::number(model_.Time()));
    // Only the timer choice of the mode group is gated; the other mode buttons stay enabled.
    mode_->button(2)->setEnabled(e.timerMode);
    timeLabel_->setEnabled(e.time);
    time_->setEnabled(e.time);
    resetTypeBox_->setEnabled(e.resetType);
    enablingBox_->setEnabled(e.enabling);
    resetLevelBox_->setEnabled(e.resetLevel);
    countDownBox_->setEnabled(e.countDown);
    longTimeBox_->setEnabled(e.longTime);
    // The time-in-minutes option has no rule of its own here; it follows the long-time box's
    // enabling.
    options_[1]->setEnabled(e.outputDisabled);
}

bool CTLNReaderTabDialog_ParallelMonoDialog::TakeTime() {
    if (!time_->isModified()) {
        return true; // nothing typed since the model's time was shown
    }
    // The edit is then rewritten with whatever time the model holds after taking the text. This
    // normalises an accepted text, replaces a refused one, and clears the modified flag, so the
    // same text is not taken twice.
    const auto refusal = model_.TakeTimeText(time_->text().toStdString());
    time_->setText(QString::number(model_.Time()));
    if (refusal) {
        uikit::MessageBox(this,
                          Text(kIdsEnterInteger).arg(Q(refusal->minimum), Q(refusal->maximum)),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        return false;
    }
    return true;
}

void CTLNReaderTabDialog_ParallelMonoDialog::OnTimeEdited() {
    TakeTime();
}

void CTLNReaderTabDialog_ParallelMonoDialog::OnOK() {
    // The time is checked before the maximum cash; on a refusal the edit, now showing the model's
    // time, is selected for retyping, and the dialog stays open.
    if (!TakeTime()) {
        time_->setFocus();
        time_->selectAll();
        return;
    }
    // The text is trimmed, so surrounding spaces do not cause a refusal; the time text is passed
    // untrimmed.
    if (const auto refusal = model_.TakeMaxCashText(maxCash_->text().trimmed().toStdString())) {
        uikit::MessageBox(this, Text(kIdsEnterNumber).arg(Q(refusal->minimum), Q(refusal->maximum)),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        maxCash_->setFocus();
        maxCash_->selectAll();
        return;
    }
    EndDialog(uikit::IDOK);
}

} // namespace tolvane
