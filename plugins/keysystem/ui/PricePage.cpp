/*
 * Builds and runs the price page of the key-system window: a discount box, two happy-hour boxes, a
 * bonus box, and a grid with one row per price line plus a header row. The constructor builds the
 * widgets and InitPage fills the class combos and the grid. ShowPage copies the
 * CPriceDialogModel's values into the controls and applies the model's enabling. Each handler does
 * its model work inside WithModel: it takes the typed values back into the model (the Take*
 * methods), runs a model operation, then shows the result again. discountClass_ and bonusClass_
 * pick which entry of the model's discount and bonus arrays the boxes show. shownDecimals_ and
 * shownPriceLimit_ hold the decimals and price limit the grid's cell checks use while the user
 * types.
 */
#include "ui/PricePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include <platform/decimal_text.h>
#include <pluginsupport/GridCellDouble.h>
#include <pluginsupport/SxGroupBox.h>

#include "model/Config.h"
#include "model/KeySystemTextIds.h"
#include "model/ModeModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderUnits.h"
#include "ui/AmountCell.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

// The file-dialog filter text used by both Save and Load of price (.tlp) files.
constexpr std::uint32_t kPriceFilter = kIdsPriceFilter;
// Column 0 of the grid is the fixed channel-number column. The editable table in ApplyEnabling is
// indexed by these values, and the loops run from kCashColumn to kKeyColumn and on to
// kPeriod2Column. So they must be the grid columns 1 to 4, in the same order as the headers
// BuildGrid writes.
constexpr int kCashColumn = price_page::kPriceCashColumn, kKeyColumn = price_page::kPriceKeyColumn,
              kPeriod1Column = price_page::kPricePeriod1Column,
              kPeriod2Column = price_page::kPricePeriod2Column;

// Registers the Price slot with two functions: one that makes the page's model, and one that
// builds the page around a model. The static_cast relies on the model passed in being the one the
// first function made.
const CTLNPageRegistration kPriceRegistration(PageSlot::Price,
                                              {[] { return std::make_unique<CPriceDialogModel>(); },
                                               [](CPageModel& m) {
                                                   return new CTLNReaderTabDialog_PriceDialog(
                                                       static_cast<CPriceDialogModel&>(m));
                                               }});

// A whole number typed into a percentage edit; nothing when it is no whole number.
std::optional<long long> WholeNumber(const QString& text) {
    // A dot refuses the text outright, so "12.0" gives nothing, the same as "12.5"; only digits
    // parsed with zero decimals come back as a number.
    if (text.contains(QLatin1Char('.'))) {
        return std::nullopt;
    }
    const auto value =
        platform::ParseScaledDecimal(text.toStdString(), 0, platform::DecimalRounding::TowardZero);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<long long>(*value);
}

} // namespace

// Widgets are made and given their ids first, then the template texts are applied, then the
// signals are connected, and InitPage fills the combos and builds the grid. The model is held by
// reference and must outlive the page.
CTLNReaderTabDialog_PriceDialog::CTLNReaderTabDialog_PriceDialog(CPriceDialogModel& model)
    : CTLNPage(kPricePageTemplate, &model) {
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(4);
    auto* left = new QVBoxLayout();
    left->setSpacing(3);
    top->addLayout(left);
    // A coloured group box whose caption comes from the page template by `id`.
    auto box = [this](int id, const QColor& color) {
        CSxGroupBox* b = ColouredGroupBox(this, kPricePageTemplate, id, color, 700, 2);
        return b;
    };
    // Every value edit in the boxes is a line edit with a control id, capped at 70 pixels wide.
    auto edit = [](QWidget* parent, int id) {
        auto* e = WithId(new QLineEdit(parent), id);
        e->setMaximumWidth(70);
        return e;
    };

    // Discount.
    discountBox_ = box(price_page::kDiscountBox, QColor(175, 141, 245));
    auto* d = new QGridLayout(discountBox_);
    d->setContentsMargins(6, 14, 6, 4);
    d->setVerticalSpacing(1);
    discountCombo_ = WithId(new QComboBox(discountBox_), price_page::kDiscountClass);
    discountEnabled_ = WithId(new QCheckBox(discountBox_), price_page::kDiscountEnabled);
    fixed_ = WithId(new QRadioButton(discountBox_), price_page::kFixed);
    percent_ = WithId(new QRadioButton(discountBox_), price_page::kPercent);
    manual_ = WithId(new QRadioButton(discountBox_), price_page::kManual);
    fixedValue_ = edit(discountBox_, price_page::kFixedValue);
    percentValue_ = edit(discountBox_, price_page::kPercentValue);
    apply_ = WithId(new QPushButton(discountBox_), price_page::kApply);
    d->addWidget(discountCombo_, 0, 0, 1, 2);
    d->addWidget(discountEnabled_, 0, 2);
    d->addWidget(fixed_, 1, 0);
    d->addWidget(fixedValue_, 1, 1);
    d->addWidget(percent_, 2, 0);
    d->addWidget(percentValue_, 2, 1);
    d->addWidget(manual_, 3, 0);
    d->addWidget(apply_, 3, 1, 1, 2);
    left->addWidget(discountBox_);

    // Happy hours.
    const QColor happyColours[2] = {QColor(120, 64, 238), QColor(69, 16, 180)};
    // Period p owns happyLabels_ at 2p (start) and 2p+1 (end). For example, period 1's labels sit
    // at indexes 2 and 3.
    for (int p = 0; p < 2; ++p) {
        happyBox_[p] = box(price_page::kHappyBox[p], happyColours[p]);
        auto* h = new QGridLayout(happyBox_[p]);
        h->setContentsMargins(6, 14, 6, 4);
        h->setVerticalSpacing(1);
        happyEnabled_[p] = WithId(new QCheckBox(happyBox_[p]), price_page::kHappyEnabled[p]);
        happyStart_[p] = edit(happyBox_[p], price_page::kHappyStart[p]);
        happyEnd_[p] = edit(happyBox_[p], price_page::kHappyEnd[p]);
        happyStart_[p]->setMaxLength(5);
        happyEnd_[p]->setMaxLength(5);
        happyFixed_[p] = WithId(new QRadioButton(happyBox_[p]), price_page::kHappyFixed[p]);
        happyPercent_[p] = WithId(new QRadioButton(happyBox_[p]), price_page::kHappyPercent[p]);
        happyFixedValue_[p] = edit(happyBox_[p], price_page::kHappyFixedValue[p]);
        happyPercentValue_[p] = edit(happyBox_[p], price_page::kHappyPercentValue[p]);
        happyKeyOnly_[p] = WithId(new QCheckBox(happyBox_[p]), price_page::kHappyKeyOnly[p]);
        happyLabels_[2 * p] = WithId(new QLabel(happyBox_[p]), price_page::kStartLabel[p]);
        happyLabels_[2 * p + 1] = WithId(new QLabel(happyBox_[p]), price_page::kEndLabel[p]);
        h->addWidget(happyEnabled_[p], 0, 0, 1, 2);
        h->addWidget(happyLabels_[2 * p], 1, 0);
        h->addWidget(happyStart_[p], 1, 1);
        h->addWidget(happyLabels_[2 * p + 1], 1, 2);
        h->addWidget(happyEnd_[p], 1, 3);
        h->addWidget(happyFixed_[p], 2, 0);
        h->addWidget(happyFixedValue_[p], 2, 1);
        h->addWidget(happyPercent_[p], 2, 2);
        h->addWidget(happyPercentValue_[p], 2, 3);
        h->addWidget(happyKeyOnly_[p], 3, 0, 1, 4);
        left->addWidget(happyBox_[p]);
        // `clicked` fires only on user clicks, not on setChecked, so ShowModel can set these
        // buttons without running the handlers again.
        connect(happyEnabled_[p], &QCheckBox::clicked, this, [this, p] { OnHappyEnabled(p); });
        connect(happyFixed_[p], &QRadioButton::clicked, this,
                [this, p] { OnHappyType(p, kDiscountFixed); });
        connect(happyPercent_[p], &QRadioButton::clicked, this,
                [this, p] { OnHappyType(p, kDiscountPercent); });
        // Happy-hour percentages are clamped with the 100 ceiling; the discount percentage uses
        // 99, and ClampPercentage picks the model's clamp by that number.
        connect(happyPercentValue_[p], &QLineEdit::editingFinished, this,
                [this, p] { ClampPercentage(happyPercentValue_[p], 100); });
    }

    // Bonus.
    bonusBox_ = box(price_page::kBonusBox, QColor(52, 12, 135));
    auto* b = new QGridLayout(bonusBox_);
    b->setContentsMargins(6, 14, 6, 4);
    b->setVerticalSpacing(1);
    bonusCombo_ = WithId(new QComboBox(bonusBox_), price_page::kBonusClass);
    cumulate_ = WithId(new QCheckBox(bonusBox_), price_page::kCumulate);
    bonusValueLabel_ = WithId(new QLabel(bonusBox_), price_page::kBonusValueLabel);
    bonusValue_ = edit(bonusBox_, price_page::kBonusValue);
    bonusMaxLabel_ = WithId(new QLabel(bonusBox_), price_page::kBonusMaxLabel);
    bonusMax_ = edit(bonusBox_, price_page::kBonusMax);
    const int enablingIds[3] = {price_page::kDisabled, price_page::kAfterRecharge,
                                price_page::kAlways};
    const int frequencyIds[3] = {price_page::kDay, price_page::kWeek, price_page::kMonth};
    for (int i = 0; i < 3; ++i) {
        enabling_[i] = WithId(new QRadioButton(bonusBox_), enablingIds[i]);
        frequency_[i] = WithId(new QRadioButton(bonusBox_), frequencyIds[i]);
    }
    // Two radio groups in one box, each in its own columns and exclusive by its button group;
    // their rows are the box's own, so that a page short of height shares it out evenly.
    auto* enablingGroup = new QButtonGroup(bonusBox_);
    // Each button group keeps its three radios exclusive. Without the groups, all six radios would
    // share one exclusive set, because they have the same parent box.
    auto* frequencyGroup = new QButtonGroup(bonusBox_);
    for (int i = 0; i < 3; ++i) {
        enablingGroup->addButton(enabling_[i]);
        frequencyGroup->addButton(frequency_[i]);
        b->addWidget(enabling_[i], 2 + i, 0, 1, 2);
        b->addWidget(frequency_[i], 2 + i, 2, 1, 2);
    }
    // "After Recharge" and "Week" stay hidden.
    enabling_[1]->setVisible(false);
    frequency_[1]->setVisible(false);
    b->addWidget(bonusCombo_, 0, 0, 1, 2);
    b->addWidget(cumulate_, 0, 2, 1, 2);
    b->addWidget(bonusValueLabel_, 1, 0);
    b->addWidget(bonusValue_, 1, 1);
    b->addWidget(bonusMaxLabel_, 1, 2);
    b->addWidget(bonusMax_, 1, 3);
    left->addWidget(bonusBox_);
    // The stretch keeps the four boxes packed at the top of the left column.
    left->addStretch(1);

    // The grid, the ALL buttons, Save and Load.
    auto* right = new QVBoxLayout();
    // The right column gets stretch factor 1, so spare width goes to the grid.
    top->addLayout(right, 1);
    grid_ = WithId(new uikit::CGridCtrl(this), price_page::kGrid);
    // The grid allows editing in general; ApplyEnabling decides per cell which cells stay
    // read-only.
    grid_->SetEditable(true);
    right->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout();
    right->addLayout(buttons);
    for (int p = 0; p < 2; ++p) {
        all_[p] = WithId(new QPushButton(this), price_page::kAll[p]);
        buttons->addWidget(all_[p]);
        // One ALL button per happy-hour period; it toggles that period's check on every line.
        connect(all_[p], &QPushButton::clicked, this, [this, p] { OnAll(p); });
    }
    buttons->addStretch(1);
    save_ = WithId(new QPushButton(this), price_page::kSave);
    load_ = WithId(new QPushButton(this), price_page::kLoad);
    buttons->addWidget(save_);
    buttons->addWidget(load_);

    // This runs after every control carries its id, so the template's texts can reach each of
    // them.
    KeySystemResources().ApplyDialogTexts(this, kPricePageTemplate);

    // `activated` is emitted only when the user picks an item. The setCurrentIndex calls in the
    // Show methods therefore never start a class switch.
    connect(discountCombo_, qOverload<int>(&QComboBox::activated), this,
            [this] { OnDiscountClass(); });
    connect(fixed_, &QRadioButton::clicked, this, [this] { OnDiscountType(kDiscountFixed); });
    connect(percent_, &QRadioButton::clicked, this, [this] { OnDiscountType(kDiscountPercent); });
    connect(manual_, &QRadioButton::clicked, this, [this] { OnDiscountType(kDiscountManual); });
    connect(percentValue_, &QLineEdit::editingFinished, this,
            [this] { ClampPercentage(percentValue_, 99); });
    connect(apply_, &QPushButton::clicked, this, &CTLNReaderTabDialog_PriceDialog::OnApply);
    connect(bonusCombo_, qOverload<int>(&QComboBox::activated), this, [this] { OnBonusClass(); });
    connect(cumulate_, &QCheckBox::clicked, this, &CTLNReaderTabDialog_PriceDialog::OnCumulate);
    connect(save_, &QPushButton::clicked, this, &CTLNReaderTabDialog_PriceDialog::SavePriceFile);
    connect(load_, &QPushButton::clicked, this, &CTLNReaderTabDialog_PriceDialog::OnLoad);

    // The grid is built here from the model's line count; FollowReaderSizes rebuilds it later if
    // the reader's count changes.
    InitPage();
}

CTLNReaderTabDialog_PriceDialog::~CTLNReaderTabDialog_PriceDialog() = default;

// ---- Building and showing ----

void CTLNReaderTabDialog_PriceDialog::InitPage() {
    // The discount combo holds two classes, plus a VIP class for ModBus readers. The bonus combo
    // holds one class, plus a bonus-key class for ModBus or extended readers. Both selections go
    // back to class 0.
    const CPriceDialogModel& m = PriceModel();
    const bool modbus = m.IsModBusReader();
    discountCombo_->clear();
    discountCombo_->addItem(Text(kIdsAllKeys));
    discountCombo_->addItem(Text(kIdsDiscountKey));
    if (modbus) {
        discountCombo_->addItem(Text(kIdsVipDiscountKey));
    }
    discountClass_ = kAllKeys;
    discountCombo_->setCurrentIndex(0);
    bonusCombo_->clear();
    bonusCombo_->addItem(Text(kIdsAllKeys));
    if (modbus || m.Reader().extendedReader) {
        bonusCombo_->addItem(Text(kIdsBonusKey));
    }
    bonusClass_ = kBonusAllKeys;
    bonusCombo_->setCurrentIndex(0);
    BuildGrid();
}

// The grid has n price lines plus header row 0. Cash and key cells are amount cells whose typed
// text is checked by GridRefusal; the two period columns are check cells. Every data cell starts
// read-only, until ApplyEnabling opens the ones the model allows.
void CTLNReaderTabDialog_PriceDialog::BuildGrid() {
    const CPriceDialogModel& m = PriceModel();
    const bool modbus = m.IsModBusReader();
    const int n = m.PriceLineCount();
    grid_->SetRowCount(n + 1);
    grid_->SetColumnCount(5);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    grid_->SetDefaultBkColour(QColor(255, 255, 224));
    for (int row = 0; row <= n; ++row) {
        grid_->SetRowHeight(row, 18);
    }
    // The channel column is narrower for ModBus readers: 35 pixels instead of 53.
    grid_->SetColumnWidth(0, modbus ? 35 : 53);
    for (int col = 1; col < 5; ++col) {
        grid_->SetColumnWidth(col, 53);
    }
    const std::uint32_t headers[5] = {kIdsGridChannel, kIdsGridCash, kIdsGridKey, kIdsGridP1,
                                      kIdsGridP2};
    for (int col = 0; col < 5; ++col) {
        grid_->SetItemText(0, col, Text(headers[col]));
    }
    for (int row = 1; row <= n; ++row) {
        grid_->SetItemText(row, 0, QString::number(row));
        for (int col = kCashColumn; col <= kKeyColumn; ++col) {
            grid_->SetCellType<CAmountCell>(row, col)->SetCheck(
                [this, row, col](const QString& text) { return GridRefusal(row, col, text); });
            grid_->SetItemText(row, col, Q(m.AmountText(0)));
        }
        grid_->SetCellType<uikit::CGridCellCheck>(row, kPeriod1Column);
        grid_->SetCellType<uikit::CGridCellCheck>(row, kPeriod2Column);
        for (int col = 1; col < 5; ++col) {
            grid_->SetItemReadOnly(row, col, true);
        }
    }
    grid_->WidenColumnsToFitFixedCells();
}

void CTLNReaderTabDialog_PriceDialog::FollowReaderSizes() {
    const int rows = PriceModel().PriceLineCount() + 1;
    if (grid_->GetRowCount() == rows) {
        return;
    }
    struct Typed {
        QString cash, key;
        bool period1, period2;
    };
    std::vector<Typed> typed;
    for (int row = 1; row < std::min(rows, grid_->GetRowCount()); ++row) {
        typed.push_back({grid_->GetItemText(row, kCashColumn), grid_->GetItemText(row, kKeyColumn),
                         grid_->GetCheck(row, kPeriod1Column),
                         grid_->GetCheck(row, kPeriod2Column)});
    }
    BuildGrid();
    // ShowGrid must run before the typed values are restored, so new lines get model values and
    // the snapshot of decimals and limit is refreshed.
    ShowGrid();
    for (int row = 1; row <= static_cast<int>(typed.size()); ++row) {
        const Typed& t = typed[static_cast<std::size_t>(row - 1)];
        grid_->SetItemText(row, kCashColumn, t.cash);
        grid_->SetItemText(row, kKeyColumn, t.key);
        grid_->SetCheck(row, kPeriod1Column, t.period1);
        grid_->SetCheck(row, kPeriod2Column, t.period2);
    }
    EnableControls(true);
}

// Follows the reader's line count before showing, so ShowGrid never writes to rows the grid does
// not have; it always reports success.
bool CTLNReaderTabDialog_PriceDialog::ShowPage() {
    FollowReaderSizes();
    ShowModel();
    EnableControls(true);
    return true;
}

// Accepts any text that parses with the shown decimals up to the shown price limit. Otherwise the
// refusal names the cell and the range from zero to that limit, in those decimals.
QString CTLNReaderTabDialog_PriceDialog::GridRefusal(int row, int col, const QString& text) const {
    // The decimals and field the grid was last shown with: the model is the poll worker's
    // while the user types.
    if (ParseUnits(text.toStdString(), shownDecimals_, shownPriceLimit_)) {
        return {};
    }
    return RefusalText({PageSlot::Price, price_page::kGrid, row, col,
                        platform::FormatScaledDecimal(0, shownDecimals_),
                        platform::FormatScaledDecimal(shownPriceLimit_, shownDecimals_)});
}

// Also takes the snapshot that GridRefusal checks against. Line i uses lineFlags[2i] for period 1
// and lineFlags[2i+1] for period 2; for example, grid row 3 (i = 2) reads flags 4 and 5.
void CTLNReaderTabDialog_PriceDialog::ShowGrid() {
    const CPriceDialogModel& m = PriceModel();
    const CPriceValues& v = m.Values();
    shownDecimals_ = m.Decimals();
    shownPriceLimit_ = m.AmountLimit(PriceAmount::Price);
    for (int i = 0; i < m.PriceLineCount(); ++i) {
        grid_->SetItemText(i + 1, kCashColumn, Q(m.AmountText(v.cash[i])));
        grid_->SetItemText(i + 1, kKeyColumn, Q(m.AmountText(v.key[i])));
        grid_->SetCheck(i + 1, kPeriod1Column, v.lineFlags[2 * i] != 0);
        grid_->SetCheck(i + 1, kPeriod2Column, v.lineFlags[2 * i + 1] != 0);
    }
}

// The class is first passed through the model's EffectiveDiscountClass and only then used to index
// the discount array. The combo moves only when that class has an entry in it. If the type matches
// none of the three radios, none is shown checked.
void CTLNReaderTabDialog_PriceDialog::ShowDiscountClass() {
    const CPriceDialogModel& m = PriceModel();
    discountClass_ = m.EffectiveDiscountClass(discountClass_);
    if (discountClass_ < discountCombo_->count()) {
        discountCombo_->setCurrentIndex(discountClass_);
    }
    const DiscountClass& d = m.Values().discount[discountClass_];
    fixed_->setChecked(d.type == kDiscountFixed);
    percent_->setChecked(d.type == kDiscountPercent);
    manual_->setChecked(d.type == kDiscountManual);
    discountEnabled_->setChecked(d.enabled != 0);
    fixedValue_->setText(Q(m.AmountText(d.fixed)));
    percentValue_->setText(QString::number(d.percentage));
}

// Without cumulation, the maximum edit mirrors the bonus value, as OnCumulate and ApplyEnabling
// do.
void CTLNReaderTabDialog_PriceDialog::ShowBonusClass() {
    const CPriceDialogModel& m = PriceModel();
    if (bonusClass_ < bonusCombo_->count()) {
        bonusCombo_->setCurrentIndex(bonusClass_);
    }
    const BonusClass& b = m.Values().bonus[bonusClass_];
    cumulate_->setChecked(b.cumulate != 0);
    bonusValue_->setText(Q(m.AmountText(b.value)));
    bonusMax_->setText(Q(m.AmountText(b.cumulate != 0 ? b.maximum : b.value)));
    // Stored enabling and frequency values 0 to 2 match the radio order Disabled/After
    // Recharge/Always and Day/Week/Month. A value outside that range leaves every radio unchecked.
    for (std::uint32_t i = 0; i < 3; ++i) {
        enabling_[i]->setChecked(b.enabling == i);
        frequency_[i]->setChecked(b.frequency == i);
    }
}

// The grid is shown first, and its snapshot of decimals and limit is taken there; then the
// discount class, the two happy hours and the bonus class are shown.
void CTLNReaderTabDialog_PriceDialog::ShowModel() {
    const CPriceDialogModel& m = PriceModel();
    ShowGrid();
    ShowDiscountClass();
    for (int p = 0; p < 2; ++p) {
        const HappyHour& h = m.Values().happyHour[p];
        happyEnabled_[p]->setChecked(h.enabled != 0);
        happyKeyOnly_[p]->setChecked(h.keyOnly != 0);
        happyFixed_[p]->setChecked(h.type == kDiscountFixed);
        happyPercent_[p]->setChecked(h.type == kDiscountPercent);
        happyFixedValue_[p]->setText(Q(m.AmountText(h.fixed)));
        happyPercentValue_[p]->setText(QString::number(h.percentage));
        happyStart_[p]->setText(Q(h.startText));
        happyEnd_[p]->setText(Q(h.endText));
    }
    ShowBonusClass();
}

// ---- Enabling ----

void CTLNReaderTabDialog_PriceDialog::EnableControls(bool enable) {
    // The model works out the enabling for the current classes. The discount class is normalised
    // afterwards, so later indexing uses a class the model accepts.
    const PriceEnabling x = PriceModel().Enabling(enable, discountClass_, bonusClass_);
    discountClass_ = PriceModel().EffectiveDiscountClass(discountClass_);
    ApplyEnabling(x, PriceModel().PriceLineCount());
}

// Disabling a Qt group box also disables its children. Each box is therefore kept enabled whenever
// its combo or checkbox must stay usable, even when the rest of the box is off.
void CTLNReaderTabDialog_PriceDialog::ApplyEnabling(const PriceEnabling& x, int lines) {
    discountBox_->setEnabled(x.discountBox || x.discountCombo);
    discountCombo_->setEnabled(x.discountCombo);
    discountEnabled_->setEnabled(x.discountEnabled);
    fixed_->setEnabled(x.fixedRadio);
    percent_->setEnabled(x.percentRadio);
    manual_->setEnabled(x.manualRadio);
    fixedValue_->setEnabled(x.fixedEdit);
    percentValue_->setEnabled(x.percentEdit);
    apply_->setEnabled(x.apply);

    grid_->setEnabled(x.grid);
    const bool editable[5] = {false, x.cashColumn, x.keyColumn, x.period1Column, x.period2Column};
    // Repainting is held off while every cell's read-only state and colour change, then turned
    // back on once.
    grid_->SetRedraw(false);
    for (int row = 1; row <= lines; ++row) {
        for (int col = kCashColumn; col <= kPeriod2Column; ++col) {
            grid_->SetItemReadOnly(row, col, !editable[col]);
            // A cell the user cannot edit looks so, as read-only cells do elsewhere.
            grid_->SetItemBkColour(row, col, editable[col] ? QColor() : kReadOnlyCellBack);
        }
    }
    grid_->SetRedraw(true);
    for (int p = 0; p < 2; ++p) {
        happyBox_[p]->setEnabled(x.happyBox[p] || x.happyControls[p]);
        happyEnabled_[p]->setEnabled(x.happyBox[p]);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 happyStart_[p], happyEnd_[p], happyFixed_[p], happyPercent_[p], happyKeyOnly_[p],
                 happyLabels_[2 * p], happyLabels_[2 * p + 1]}) {
            w->setEnabled(x.happyControls[p]);
        }
        happyFixedValue_[p]->setEnabled(x.happyFixed[p]);
        happyPercentValue_[p]->setEnabled(x.happyPercent[p]);
        all_[p]->setEnabled(p == 0 ? x.all1 : x.all2);
    }
    bonusBox_->setEnabled(x.bonus);
    for (QWidget* w : std::initializer_list<QWidget*>{bonusCombo_, cumulate_, bonusValueLabel_,
                                                      bonusValue_, enabling_[0], enabling_[2],
                                                      frequency_[0], frequency_[2]}) {
        w->setEnabled(x.bonus);
    }
    // The hidden After Recharge and Week radios follow their own flag, not the bonus flag.
    enabling_[1]->setEnabled(x.bonusModBusOnly);
    frequency_[1]->setEnabled(x.bonusModBusOnly);
    bonusMaxLabel_->setEnabled(x.bonusMax);
    bonusMax_->setEnabled(x.bonusMax);
    // When the maximum cannot be edited it takes the value's text, so TakeBonusClass stores a
    // maximum equal to the value.
    if (!x.bonusMax) {
        bonusMax_->setText(bonusValue_->text());
    }
    save_->setEnabled(x.saveLoad);
    load_->setEnabled(x.saveLoad);
}

void CTLNReaderTabDialog_PriceDialog::DisableControls() {
    // Greying comes from the window at any time (a lost ping, a command, closing), when the
    // model is not this thread's: nothing of it is read, every control is greyed over the
    // lines the grid shows.
    ApplyEnabling(PriceEnabling{}, grid_->GetRowCount() - 1);
    save_->setEnabled(false);
    load_->setEnabled(false);
}

// ---- Taking the edits ----

bool CTLNReaderTabDialog_PriceDialog::TakeAmount(QLineEdit* edit, PriceAmount kind, int line,
                                                 std::uint32_t& units) {
    // Parses the edit with the rules for `kind`. On failure it shows the kind's range, tagged with
    // the edit's control id and `line` (the class index, used by FieldName and FocusField), and
    // leaves `units` unchanged.
    const CPriceDialogModel& m = PriceModel();
    const auto value = m.ParseAmount(kind, edit->text().toStdString());
    if (!value) {
        const PriceAmountRefusal range = m.RangeOf(kind);
        ShowRefusal(
            {PageSlot::Price, uikit::ControlId(edit), line, 0, range.minimum, range.maximum});
        return false;
    }
    units = *value;
    return true;
}

// `maximum` only chooses the model clamp: 99 takes the discount clamp, anything else the
// happy-hour clamp. Text that is not a whole number is left as it is, for TakePercentage to
// refuse.
void CTLNReaderTabDialog_PriceDialog::ClampPercentage(QLineEdit* edit, std::uint32_t maximum) {
    if (const auto value = WholeNumber(edit->text())) {
        const std::uint32_t clamped = maximum == 99
                                          ? CPriceDialogModel::ClampDiscountPercentage(*value)
                                          : CPriceDialogModel::ClampHappyHourPercentage(*value);
        edit->setText(QString::number(clamped));
    }
}

namespace {

// A percentage edit's value; the range message when it is no whole number in range.
bool TakePercentage(QWidget* owner, QLineEdit* edit, std::uint32_t maximum, std::uint32_t& value) {
    // Accepts whole numbers from 0 to `maximum`; any other text shows the range message and puts
    // the focus back in the edit.
    const auto typed = WholeNumber(edit->text());
    if (!typed || *typed < 0 || *typed > maximum) {
        uikit::MessageBox(owner, Text(kIdsEnterInteger).arg(0).arg(maximum));
        edit->setFocus();
        return false;
    }
    value = static_cast<std::uint32_t>(*typed);
    return true;
}

} // namespace

// If no radio is checked, the type stays as it was. Type and enabled are written before the
// checks, so they stay in the model even when a value is refused. The percentage is clamped before
// it is taken, so only text that is not a whole number gets refused. The fixed amount is not read
// if the percentage is refused.
bool CTLNReaderTabDialog_PriceDialog::TakeDiscountClass() {
    DiscountClass& d = PriceModel().Values().discount[discountClass_];
    d.type = fixed_->isChecked()     ? kDiscountFixed
             : percent_->isChecked() ? kDiscountPercent
             : manual_->isChecked()  ? kDiscountManual
                                     : d.type;
    d.enabled = discountEnabled_->isChecked() ? 1 : 0;
    ClampPercentage(percentValue_, 99);
    return TakePercentage(this, percentValue_, 99, d.percentage) &&
           TakeAmount(fixedValue_, PriceAmount::DiscountFixed, discountClass_, d.fixed);
}

bool CTLNReaderTabDialog_PriceDialog::TakeHappyHours() {
    for (int p = 0; p < 2; ++p) {
        HappyHour& h = PriceModel().Values().happyHour[p];
        h.enabled = happyEnabled_[p]->isChecked() ? 1 : 0;
        h.keyOnly = happyKeyOnly_[p]->isChecked() ? 1 : 0;
        if (happyFixed_[p]->isChecked()) {
            h.type = kDiscountFixed;
        } else if (happyPercent_[p]->isChecked()) {
            h.type = kDiscountPercent;
        }
        h.startText = happyStart_[p]->text().toStdString();
        h.endText = happyEnd_[p]->text().toStdString();
        ClampPercentage(happyPercentValue_[p], 100);
        if (!TakePercentage(this, happyPercentValue_[p], 100, h.percentage) ||
            !TakeAmount(happyFixedValue_[p], PriceAmount::HappyHourFixed, 0, h.fixed)) {
            return false;
        }
    }
    return true;
}

// The maximum is parsed with the same Bonus rules as the value; the value must pass first.
bool CTLNReaderTabDialog_PriceDialog::TakeBonusClass() {
    BonusClass& b = PriceModel().Values().bonus[bonusClass_];
    b.cumulate = cumulate_->isChecked() ? 1 : 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (enabling_[i]->isChecked()) {
            b.enabling = i;
        }
        if (frequency_[i]->isChecked()) {
            b.frequency = i;
        }
    }
    return TakeAmount(bonusValue_, PriceAmount::Bonus, bonusClass_, b.value) &&
           TakeAmount(bonusMax_, PriceAmount::Bonus, bonusClass_, b.maximum);
}

// FollowReaderSizes runs first, so the loop over the model's line count reads only rows the grid
// has. A refused cell stops the loop, and the lines before it are already stored.
bool CTLNReaderTabDialog_PriceDialog::TakeGrid() {
    FollowReaderSizes();
    CPriceDialogModel& m = PriceModel();
    CPriceValues& v = m.Values();
    for (int i = 0; i < m.PriceLineCount(); ++i) {
        for (int col : {kCashColumn, kKeyColumn}) {
            const auto value =
                m.ParseAmount(PriceAmount::Price, grid_->GetItemText(i + 1, col).toStdString());
            if (!value) {
                const PriceAmountRefusal range = m.RangeOf(PriceAmount::Price);
                ShowRefusal(
                    {PageSlot::Price, price_page::kGrid, i + 1, col, range.minimum, range.maximum});
                return false;
            }
            (col == kCashColumn ? v.cash : v.key)[i] = *value;
        }
        v.lineFlags[2 * i] = grid_->GetCheck(i + 1, kPeriod1Column) ? 1 : 0;
        v.lineFlags[2 * i + 1] = grid_->GetCheck(i + 1, kPeriod2Column) ? 1 : 0;
    }
    return true;
}

// The model's messages are shown one by one, each by its text id, then the range of a refused
// amount, if any.
void CTLNReaderTabDialog_PriceDialog::ShowValidation(const PriceValidation& result) {
    for (std::uint32_t id : result.messages) {
        uikit::MessageBox(this, KeySystemResources(), id);
    }
    if (result.refusal) {
        uikit::MessageBox(
            this,
            Text(kIdsEnterNumber).arg(Q(result.refusal->minimum), Q(result.refusal->maximum)));
    }
}

// The boxes are taken in a fixed order and the first refusal stops the rest. Only when all are
// taken are the stored amounts checked against the model's current decimals.
bool CTLNReaderTabDialog_PriceDialog::TakeAll() {
    if (!TakeDiscountClass() || !TakeHappyHours() || !TakeBonusClass() || !TakeGrid()) {
        return false;
    }
    // An amount that no longer fits its field (the decimals changed since it was typed).
    if (const auto refused = PriceModel().CheckAmounts(PriceModel().Decimals())) {
        ShowRefusal(*refused);
        return false;
    }
    return true;
}

// Returns true only when every entry was taken and the periods passed validation. The bonus edits
// are shown again from the model after validation.
bool CTLNReaderTabDialog_PriceDialog::CollectEdits() {
    if (!TakeAll()) {
        return false;
    }
    // The periods are checked here, where their messages can be shown; a refused page is not
    // written.
    const PriceValidation result = PriceModel().ValidatePeriods();
    ShowValidation(result);
    ShowBonusClass();
    return result.ok;
}

// Builds the field name for a refusal message. A grid cell uses its column header and line number,
// a discount or bonus amount uses its class's combo text and the field caption, and a happy-hour
// amount uses its box and fixed captions. Any other control gets an empty name.
QString CTLNReaderTabDialog_PriceDialog::FieldName(const FieldPlace& place) const {
    auto named = [](const QString& owner, const QString& field) {
        return owner + QStringLiteral(", ") + field;
    };
    if (place.control == price_page::kGrid) {
        return Text(kIdsFieldLine).arg(grid_->GetItemText(0, place.column)).arg(place.line);
    }
    if (place.control == price_page::kFixedValue) {
        return named(discountCombo_->itemText(place.line),
                     FieldCaption(kPricePageTemplate, price_page::kFixed));
    }
    for (int p = 0; p < 2; ++p) {
        if (place.control == price_page::kHappyFixedValue[p]) {
            return named(FieldCaption(kPricePageTemplate, price_page::kHappyBox[p]),
                         FieldCaption(kPricePageTemplate, price_page::kHappyFixed[p]));
        }
    }
    if (place.control == price_page::kBonusValue || place.control == price_page::kBonusMax) {
        return named(bonusCombo_->itemText(place.line),
                     FieldCaption(kPricePageTemplate, place.control == price_page::kBonusValue
                                                          ? price_page::kBonusValueLabel
                                                          : price_page::kBonusMaxLabel));
    }
    return {};
}

// For a grid cell, the focus goes to that cell. For a discount or bonus amount of another class,
// that class is shown first, as long as it exists in the combo, so the focused edit holds the
// refused value.
void CTLNReaderTabDialog_PriceDialog::FocusField(const FieldRefusal& refusal) {
    if (refusal.control == price_page::kGrid) {
        grid_->setFocus(Qt::OtherFocusReason);
        grid_->SetFocusCell(refusal.line, refusal.column);
        return;
    }
    // A discount or bonus class other than the one shown comes to the front first.
    if (refusal.control == price_page::kFixedValue && refusal.line != discountClass_ &&
        refusal.line < discountCombo_->count()) {
        discountClass_ = refusal.line;
        ShowDiscountClass();
        EnableControls(true);
    }
    if ((refusal.control == price_page::kBonusValue || refusal.control == price_page::kBonusMax) &&
        refusal.line != bonusClass_ && refusal.line < bonusCombo_->count()) {
        bonusClass_ = refusal.line;
        ShowBonusClass();
        EnableControls(true);
    }
    CTLNPage::FocusField(refusal);
}

// ---- Handlers ----

void CTLNReaderTabDialog_PriceDialog::OnDiscountClass() {
    // The shown class's edits are taken before switching. If they are refused, the combo goes back
    // to the old class, so the combo and the shown values still match.
    WithModel([this] {
        if (!TakeDiscountClass()) {
            discountCombo_->setCurrentIndex(discountClass_);
            return;
        }
        discountClass_ = PriceModel().EffectiveDiscountClass(discountCombo_->currentIndex());
        ShowDiscountClass();
        EnableControls(true);
    });
}

// The grid is taken first because ShowGrid below redraws it from the model, which would lose
// unsaved typing. The discount's own refusal does not stop the type change.
void CTLNReaderTabDialog_PriceDialog::OnDiscountType(std::uint32_t type) {
    WithModel([this, type] {
        if (!TakeGrid()) {
            return;
        }
        TakeDiscountClass();
        PriceModel().Values().discount[discountClass_].type = type;
        ShowDiscountClass();
        ShowGrid();
        EnableControls(true);
    });
}

// Takes the shown discount class and the grid, lets the model apply the all-keys discount to the
// price lines, then shows the result in the grid.
void CTLNReaderTabDialog_PriceDialog::OnApply() {
    WithModel([this] {
        if (!TakeDiscountClass() || !TakeGrid()) {
            return;
        }
        PriceModel().ApplyAllKeysDiscount();
        ShowGrid();
    });
}

// Takes the grid first, so the toggle works on what is typed and not on stale values.
void CTLNReaderTabDialog_PriceDialog::OnAll(int period) {
    WithModel([this, period] {
        if (!TakeGrid()) {
            return;
        }
        PriceModel().ToggleAllLines(period);
        ShowGrid();
    });
}

// Taking the grid first keeps typed lines, because ShowGrid may redraw it. Turning off period 1
// also turns off period 2, in the model and on the checkbox.
void CTLNReaderTabDialog_PriceDialog::OnHappyEnabled(int period) {
    WithModel([this, period] {
        CPriceDialogModel& m = PriceModel();
        if (!TakeGrid()) {
            return;
        }
        CPriceValues& v = m.Values();
        v.happyHour[period].enabled = happyEnabled_[period]->isChecked() ? 1 : 0;
        if (period == 0 && v.happyHour[0].enabled == 0) {
            v.happyHour[1].enabled = 0; // happy hour 2 needs happy hour 1
            happyEnabled_[1]->setChecked(false);
        }
        // A legacy Executive reader without prices: every line follows the period.
        if (!m.IsModBusReader() && m.Reader().operatingMode == 0 && m.PriceManagement() == 0) {
            const std::uint32_t on = v.happyHour[period].enabled;
            m.ToggleAllLines(period);
            if (v.lineFlags[period] != on) {
                m.ToggleAllLines(period);
            }
            ShowGrid();
        }
        EnableControls(true);
    });
}

// Only the type changes. EnableControls then decides which of the fixed and percent edits is
// usable; no typed value is taken.
void CTLNReaderTabDialog_PriceDialog::OnHappyType(int period, std::uint32_t type) {
    WithModel([this, period, type] {
        PriceModel().Values().happyHour[period].type = type;
        EnableControls(true);
    });
}

// The class is clamped to 0..1, the bonus classes the combo can offer; an index of -1 becomes 0.
void CTLNReaderTabDialog_PriceDialog::OnBonusClass() {
    WithModel([this] {
        if (!TakeBonusClass()) {
            bonusCombo_->setCurrentIndex(bonusClass_);
            return;
        }
        bonusClass_ = std::clamp(bonusCombo_->currentIndex(), 0, 1);
        ShowBonusClass();
        EnableControls(true);
    });
}

// Only widgets change here; the model learns the cumulate state when TakeBonusClass runs.
void CTLNReaderTabDialog_PriceDialog::OnCumulate() {
    const bool on = cumulate_->isChecked();
    bonusMaxLabel_->setEnabled(on);
    bonusMax_->setEnabled(on);
    if (!on) {
        bonusMax_->setText(bonusValue_->text());
    }
}

// ---- Files ----

void CTLNReaderTabDialog_PriceDialog::SavePriceFile() {
    // The path is asked for before anything is taken, so cancelling leaves the model untouched.
    // The model's mode-name id for the reader's kind and operating mode goes to
    // AskSettingsFileToSave.
    WithModel([this] {
        CPriceDialogModel& m = PriceModel();
        const auto path = AskSettingsFileToSave(
            this, kPriceFilter, "tlp",
            CModeDialogModel::ModeNameId(m.Reader().deviceKind, m.Reader().operatingMode));
        if (!path) {
            return;
        }
        if (!TakeAll()) {
            return; // a refused entry stops the save
        }
        std::string error;
        if (!m.SaveSettingsFile(*path, &error)) {
            // The validation messages are shown whether or not the save succeeded; the error text
            // only when it is not empty.
            ShowValidation(m.LastValidation());
            if (!error.empty()) {
                ShowSaveFailure(this, error);
            }
            return;
        }
        ShowValidation(m.LastValidation());
        ShowBonusClass();
    });
}

void CTLNReaderTabDialog_PriceDialog::OnLoad() {
    // The file dialog runs before WithModel; the chosen path is copied into the closure.
    const auto path = AskSettingsFileToLoad(this, kPriceFilter, "tlp");
    if (!path) {
        return;
    }
    WithModel([this, file = *path] {
        CPriceDialogModel& m = PriceModel();
        m.LoadSettingsFile(file);
        const PriceLoadReport& report = m.LastLoad();
        // A file that did not open changes nothing on the page. A file of another mode kind shows
        // its message, and the load still goes on to show what was read.
        if (!report.opened) {
            return;
        }
        if (report.incompatibleKind) {
            uikit::MessageBox(this, KeySystemResources(), kIdsIncompatibleModeFile);
        }
        ShowMissingElements(this, report.missing);
        // In mass production, the loaded file becomes the production price file and the
        // configuration is saved at once.
        if (tolvaneSettings.MassProduction != 0) {
            tolvaneSettings.ProductionPriceFile = file;
            CConfig().Save();
        }
        ShowModel();
        EnableControls(true);
    });
}

} // namespace tolvane
