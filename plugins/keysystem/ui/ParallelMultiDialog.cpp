/*
 * Shows and edits a copy of a reader's parallel multi-line settings held in a CParallelMultiModel.
 * Radio and checkbox clicks go straight into the model; only the mode and output-timer choices can
 * change what is enabled, so only those redraw through ShowEnabling. The per-line times sit in a
 * grid whose cells, of the CLineTimeCell type, check typed text with the model's static
 * LineTimeFits and build their refusal message through the dialog. The reset time and the line
 * times reach the model only at OK, in that order, and the first refusal stops it.
 */
#include "ui/ParallelMultiDialog.h"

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
#include "ui/TLNReaderTabCtrl.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

// The group boxes of this dialog: 9-point bold Arial, a 2-pixel line.
constexpr int kMultiFontWeight = 700, kMultiLineWidth = 2, kMultiTenthsOfPoint = 90;

// A line time edited in place: every character may be typed, so that a letter is not dropped
// unseen; a text that is no time the reader's 16 bits can hold is refused where it was typed,
// with the range message naming the line, and the editor keeps what was typed.
class CLineTimeCell : public uikit::CGridCell {
public:
    void SetDialog(const CTLNReaderTabDialog_ParallelMultiDialog* dialog) { dialog_ = dialog; }
    void SetCoords(int row, int col) override {
        uikit::CGridCell::SetCoords(row, col);
        row_ = row;
    }
    // This is a pure check that changes nothing; the model takes the text only at OK.
    bool ValidateEdit(const QString& text) const override {
        return CParallelMultiModel::LineTimeFits(text.toStdString());
    }
    QString RefusalMessage(const QString&) const override {
        // The typed text is not used: the message names only the line and the range. A cell with
        // no dialog set gives an empty message.
        return dialog_ != nullptr ? dialog_->LineTimeRefusal(row_) : QString();
    }

private:
    const CTLNReaderTabDialog_ParallelMultiDialog* dialog_ = nullptr;
    int row_ = 0;
};

QString RangeMessage(const ParallelEntryRefusal& range) {
    // Fills the integer-range text with the refusal's minimum and maximum, as strings.
    return Text(kIdsEnterInteger)
        .arg(QString::fromStdString(range.minimum), QString::fromStdString(range.maximum));
}

} // namespace

CTLNReaderTabDialog_ParallelMultiDialog::CTLNReaderTabDialog_ParallelMultiDialog(
    const ParallelMultiSettings& settings, QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard), model_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto* boxes = new QGridLayout;
    columns->addLayout(boxes);
    auto radios = [this](int boxId, std::initializer_list<int> ids, const QColor& color,
                         QButtonGroup** group) {
        return RadioGroupBox(this, kParallelMultiTemplate, boxId, ids, color, kMultiFontWeight,
                             kMultiLineWidth, kMultiTenthsOfPoint, group);
    };

    // The mode, with the reset time beside the stepper.
    CSxGroupBox* modeBox =
        radios(multi_dialog::kModeBox, {multi_dialog::kStepper, multi_dialog::kTimer},
               QColor(255, 0, 0), &mode_);
    // The cast relies on RadioGroupBox having given the box a QVBoxLayout; the reset time row goes
    // below the mode radios.
    auto* modeLayout = static_cast<QVBoxLayout*>(modeBox->layout());
    auto* timeRow = new QHBoxLayout;
    resetTime_ = WithId(new QLineEdit(modeBox), multi_dialog::kResetTime);
    resetTime_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    unit_ = WithId(new QLabel(modeBox), multi_dialog::kResetTimeUnit);
    // The label keeps room for "ms" even while ShowEnabling blanks it, so the row does not shift
    // when the unit appears or goes.
    unit_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("ms")) + 2);
    timeRow->addWidget(resetTime_);
    timeRow->addWidget(unit_);
    timeRow->addStretch();
    modeLayout->addSpacing(4);
    modeLayout->addLayout(timeRow);
    CSxGroupBox* resetModeBox =
        radios(multi_dialog::kResetModeBox, {multi_dialog::kMultiLine, multi_dialog::kSingle},
               QColor(196, 128, 2), &resetMode_);
    CSxGroupBox* resetLevelBox =
        radios(multi_dialog::kResetLevelBox, {multi_dialog::kResetLow, multi_dialog::kResetHigh},
               QColor(0, 125, 0), &resetLevel_);
    CSxGroupBox* outputLevelBox =
        radios(multi_dialog::kOutputLevelBox, {multi_dialog::kOutputLow, multi_dialog::kOutputHigh},
               QColor(253, 164, 15), &outputLevel_);
    CSxGroupBox* buttonLevelBox =
        radios(multi_dialog::kButtonLevelBox, {multi_dialog::kButtonLow, multi_dialog::kButtonHigh},
               QColor(0, 190, 0), &buttonLevel_);
    outputTimerBox_ =
        radios(multi_dialog::kOutputTimerBox, {multi_dialog::kResetDriven, multi_dialog::kTimed},
               QColor(120, 64, 238), &outputTimer_);
    twoDecimals_ = WithId(new QCheckBox(this), multi_dialog::kTwoDecimals);
    boxes->addWidget(modeBox, 0, 0);
    boxes->addWidget(resetModeBox, 0, 1);
    boxes->addWidget(resetLevelBox, 1, 0);
    boxes->addWidget(outputLevelBox, 1, 1);
    boxes->addWidget(buttonLevelBox, 2, 0);
    boxes->addWidget(outputTimerBox_, 2, 1);
    boxes->addWidget(twoDecimals_, 3, 0, 1, 2);
    // Row 4 is empty and takes the spare height, which keeps the boxes packed at the top.
    boxes->setRowStretch(4, 1);

    // The line times.
    timersBox_ = ColouredGroupBox(this, kParallelMultiTemplate, multi_dialog::kTimersBox,
                                  QColor(120, 64, 238), kMultiFontWeight, kMultiLineWidth,
                                  kMultiTenthsOfPoint);
    auto* timersLayout = new QVBoxLayout(timersBox_);
    timersLayout->setContentsMargins(6, 14, 6, 4);
    grid_ = WithId(new uikit::CGridCtrl(timersBox_), multi_dialog::kTimersGrid);
    grid_->SetRowCount(kParallelLines + 1);
    grid_->SetColumnCount(2);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    grid_->SetColumnWidth(0, 68);
    grid_->SetColumnWidth(1, 80);
    grid_->SetDefaultBkColour(QColor(255, 255, 224));
    for (int row = 0; row <= kParallelLines; ++row) {
        grid_->SetRowHeight(row, 18);
    }
    grid_->SetItemText(0, 0, Text(kIdsTimersLine));
    for (int line = 0; line < kParallelLines; ++line) {
        grid_->SetItemText(line + 1, 0, QString::number(line + 1));
        // The cell type is set before its text, and each cell gets this dialog so that
        // LineTimeRefusal can be asked for its message.
        grid_->SetCellType<CLineTimeCell>(line + 1, 1)->SetDialog(this);
        grid_->SetItemText(line + 1, 1, QString::fromStdString(model_.LineTimeText(line)));
    }
    // The size is computed from the set column widths 68 + 80 and 18-pixel rows plus the frames,
    // so each extra line adds 18 pixels of height.
    const int gridWidth = 68 + 80 + 2 * grid_->frameWidth() + 2;
    grid_->setFixedSize(gridWidth, (kParallelLines + 1) * 18 + 2 * grid_->frameWidth() + 2);
    timersLayout->addWidget(grid_);
    timersLayout->addStretch();
    columns->addWidget(timersBox_);
    AddOkCancel(this, layout);
    KeySystemResources().ApplyDialogTexts(this, kParallelMultiTemplate);

    // The values are shown once here; later clicks only reshow what a choice can change.
    const ParallelMultiSettings& s = model_.Settings();
    ShowChoice(mode_, s.mode);
    ShowChoice(resetMode_, s.resetMode);
    ShowChoice(resetLevel_, s.resetLevel);
    ShowChoice(outputLevel_, s.outputLevel);
    ShowChoice(buttonLevel_, s.buttonLevel);
    ShowChoice(outputTimer_, s.outputTimer);
    twoDecimals_->setChecked(s.use2Decimals != 0);
    resetTime_->setText(QString::number(s.resetTime));
    ShowEnabling();

    connect(mode_, &QButtonGroup::idClicked, this, [this](int id) {
        model_.ChooseMode(id);
        // ChooseMode can change the output timer, so its radios are reshown before the enabling
        // is.
        ShowChoice(outputTimer_, model_.Settings().outputTimer);
        ShowEnabling();
    });
    connect(outputTimer_, &QButtonGroup::idClicked, this, [this](int id) {
        model_.ChooseOutputTimer(id);
        ShowEnabling();
    });
    // These choices affect no enabling, so they update the model without any redraw.
    auto level = [this](QButtonGroup* group, void (CParallelMultiModel::*choose)(std::int32_t)) {
        connect(group, &QButtonGroup::idClicked, this,
                [this, choose](int id) { (model_.*choose)(id); });
    };
    level(resetMode_, &CParallelMultiModel::ChooseResetMode);
    level(resetLevel_, &CParallelMultiModel::ChooseResetLevel);
    level(outputLevel_, &CParallelMultiModel::ChooseOutputLevel);
    level(buttonLevel_, &CParallelMultiModel::ChooseButtonLevel);
    connect(twoDecimals_, &QCheckBox::clicked, this,
            [this](bool on) { model_.SetTwoDecimals(on); });
}

void CTLNReaderTabDialog_ParallelMultiDialog::ShowEnabling() {
    const ParallelMultiEnabling e = model_.Enabling();
    outputTimerBox_->setEnabled(e.outputTimer);
    timersBox_->setEnabled(e.timers);
    grid_->SetEditable(e.timers);
    resetTime_->setEnabled(e.resetTime);
    unit_->setText(e.unitMs ? QStringLiteral("ms") : QString());
    // The time column's header carries the unit, and LineTimeRefusal reads this header, so a
    // refusal names the unit currently shown; with timerSeconds set, the header is the timer text
    // followed by " s".
    grid_->SetItemText(0, 1,
                       Text(kIdsTimersTimer) +
                           (e.timerSeconds ? QStringLiteral(" s") : QStringLiteral(" ms")));
}

QString CTLNReaderTabDialog_ParallelMultiDialog::LineTimeRefusal(int row) const {
    // Named as the mode page's own fields are: the dialog edits the mode page's settings.
    const QString field = Text(kIdsFieldLine).arg(grid_->GetItemText(0, 1)).arg(row);
    return Text(kIdsRefusedEntry)
        .arg(Text(ReaderPageTitleId(PageSlot::Mode)), field, RangeMessage(WordRange()));
}

void CTLNReaderTabDialog_ParallelMultiDialog::OnOK() {
    // Committing the open editor comes before the cell texts are read below, so the loop sees the
    // last typed text.
    if (grid_->IsEditing()) {
        // An edit the cell refuses stays open with what was typed: the grid has said why as
        // the focus left it.
        auto* edit = qobject_cast<QLineEdit*>(grid_->focusWidget());
        // When the focus widget is not a QLineEdit, the check is skipped and the edit is simply
        // ended.
        if (edit != nullptr && !CParallelMultiModel::LineTimeFits(edit->text().toStdString())) {
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
        grid_->EndEditing();
    }
    // The reset time is taken even when its edit is disabled by the enabling rules.
    if (const auto refusal = model_.TakeResetTimeText(resetTime_->text().toStdString())) {
        uikit::MessageBox(this, RangeMessage(*refusal), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Warning);
        resetTime_->setFocus();
        resetTime_->selectAll();
        return;
    }
    for (int line = 0; line < kParallelLines; ++line) {
        const QString text = grid_->GetItemText(line + 1, 1);
        // Lines are taken in order; on a refusal, the lines before it remain taken in the model,
        // and the refused cell gets the focus.
        if (const auto refusal = model_.TakeLineTimeText(line, text.toStdString())) {
            uikit::MessageBox(this, RangeMessage(*refusal), uikit::MsgButtons::Ok,
                              uikit::MsgIcon::Warning);
            grid_->SetFocusCell(line + 1, 1);
            return;
        }
    }
    EndDialog(uikit::IDOK);
}

} // namespace tolvane
