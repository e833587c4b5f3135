/*
 * Builds the Prices page: two price lines, A and B, each with a price grid, a discount box and an
 * "all prices" box, plus the period that decides whether line B is on. ImageToControls reads
 * prices, discounts and period from the main window's image. ControlsToImage checks every entry
 * into a copy, which replaces the image only when all entries pass. The Apply and Set buttons
 * store the page first, change the image through the model, then show it again. Period changes are
 * written to the image as soon as they are made, and lineBAt_ holds the decimals at which line B's
 * kept prices sit.
 */
#include "ui/PricesPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/ImageAmounts.h"
#include "model/KGTexts.h"
#include "model/Money.h"
#include "pluginsupport/GridCellDouble.h"
#include "ui/KGMainDialog.h"
#include "ui/KGMoneyExchange.h"
#include "ui/KGPageParts.h"
#include "ui/KGResources.h"
#include "uikit/data_exchange.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

constexpr std::uint32_t kPricesTemplate = 14006;
// The grid has a head row plus one row per selection. Row r shows selection r, and r is passed
// straight to image::CashPrice and CashlessPrice.
constexpr int kPriceRows = static_cast<int>(image::kSelectionCount) + 1;
const QColor kPriceNormal(255, 255, 224);
// The grey background of line B's grid while the line is off; kPriceNormal is the background while
// it is on.
const QColor kOff(160, 160, 160);

const CKGPageRegistration kPricesRegistration(KGPageSlot::Prices, [](CKGMainDialog&) {
    return new CKG_PricesDialog();
});

// Holds the control ids of one line. kIds[0] is line A and kIds[1] is line B, indexed by
// Index(line).
struct LineIds {
    int group, grid, discount, fixed, percent, fixedEdit, percentEdit, apply, all, allEdit, set;
};
constexpr LineIds kIds[2] = {{kPricesLineAGroup, kPricesGridA, kPricesDiscountAGroup, kPricesFixedA,
                              kPricesPercentA, kPricesFixedEditA, kPricesPercentEditA,
                              kPricesApplyA, kPricesAllAGroup, kPricesAllEditA, kPricesSetA},
                             {kPricesLineBGroup, kPricesGridB, kPricesDiscountBGroup, kPricesFixedB,
                              kPricesPercentB, kPricesFixedEditB, kPricesPercentEditB,
                              kPricesApplyB, kPricesAllBGroup, kPricesAllEditB, kPricesSetB}};

// Puts a list in column 1 of `row` with its label in column 0. The label's id follows
// ControlLabel's offset rule.
QComboBox* ListWithLabel(QWidget* box, QGridLayout* layout, int row, int id) {
    auto* list = WithId(new QComboBox(box), id);
    layout->addWidget(ControlLabel(box, id), row, 0);
    layout->addWidget(list, row, 1);
    return list;
}

// Maps a list index to the 1-based day or month that a period holds. Index 0 gives 1, and no
// selection (index -1) gives 0.
int Selected(const QComboBox* list) {
    return list->currentIndex() + 1; // 0 for none
}

} // namespace

CKG_PricesDialog::CKG_PricesDialog() : CKGPage(KGPageSlot::Prices) {
    auto* layout = new QHBoxLayout(this);
    for (PriceLine line : {PriceLine::A, PriceLine::B}) {
        auto* column = new QWidget(this);
        BuildLine(line, column);
        layout->addWidget(column);
    }
    // The texts are applied after both lines are built, because they are set by control id. The
    // period labels are then cleared, so they start empty until UpdatePeriodTexts sets them.
    KGResources().ApplyDialogTexts(this, kPricesTemplate);
    for (QComboBox* months : {fromMonth_, toMonth_}) {
        for (int m = 0; m < 12; ++m) {
            months->addItem(Text(kIdsJanuary + static_cast<std::uint32_t>(m)));
        }
    }
    // The day lists start with the days of month index 0. ShowPeriod refills them for the stored
    // months.
    FillDayList(fromDay_, 0);
    FillDayList(toDay_, 0);
    period1_->clear();
    period2_->clear();
    // A month change says which side changed, so that side's day list is refilled and its day kept
    // inside the month. activated fires only on a user's choice, so the lists being set from code
    // does not call OnPeriodChange.
    connect(fromMonth_, &QComboBox::activated, this, [this] { OnPeriodChange(true, false); });
    connect(toMonth_, &QComboBox::activated, this, [this] { OnPeriodChange(false, true); });
    for (QComboBox* days : {fromDay_, toDay_}) {
        connect(days, &QComboBox::activated, this, [this] { OnPeriodChange(false, false); });
    }
    connect(enableLineB_, &QCheckBox::clicked, this, &CKG_PricesDialog::OnEnableLineB);
}

CKG_PricesDialog::~CKG_PricesDialog() = default;

void CKG_PricesDialog::BuildLine(PriceLine line, QWidget* column) {
    const LineIds& ids = kIds[Index(line)];
    LineControls& c = lines_[Index(line)];
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* gridBox = WithId(new QGroupBox(column), ids.group);
    c.grid = WithId(new uikit::CGridCtrl(gridBox), ids.grid);
    (new QVBoxLayout(gridBox))->addWidget(c.grid);
    // InitGrid must run after c.grid is stored in lines_, because it picks line A's or line B's
    // callback by comparing the grid with lines_[0].grid.
    InitGrid(c.grid);

    auto* discount = WithId(new QGroupBox(column), ids.discount);
    auto* discountLayout = new QGridLayout(discount);
    c.fixed = WithId(new QRadioButton(discount), ids.fixed);
    c.percent = WithId(new QRadioButton(discount), ids.percent);
    c.fixedEdit = WithId(new QLineEdit(discount), ids.fixedEdit);
    c.percentEdit = WithId(new QLineEdit(discount), ids.percentEdit);
    c.apply = WithId(new QPushButton(discount), ids.apply);
    discountLayout->addWidget(c.fixed, 0, 0);
    discountLayout->addWidget(c.fixedEdit, 0, 1);
    discountLayout->addWidget(c.percent, 1, 0);
    discountLayout->addWidget(c.percentEdit, 1, 1);
    discountLayout->addWidget(c.apply, 0, 2, 2, 1);

    auto* all = WithId(new QGroupBox(column), ids.all);
    auto* allLayout = new QHBoxLayout(all);
    c.allEdit = WithId(new QLineEdit(all), ids.allEdit);
    c.set = WithId(new QPushButton(all), ids.set);
    allLayout->addWidget(c.allEdit);
    allLayout->addWidget(c.set);

    layout->addWidget(gridBox, 1);
    layout->addWidget(discount);
    // Only line A's column holds the period lists, and only line B's column holds the period texts
    // and the enable box. Each of these members is therefore set by exactly one call of BuildLine.
    if (line == PriceLine::A) {
        auto* period = WithId(new QGroupBox(column), kPricesPeriodGroup);
        auto* periodLayout = new QHBoxLayout(period);
        auto* from = WithId(new QGroupBox(period), kPricesFromGroup);
        auto* fromLayout = new QGridLayout(from);
        fromDay_ = ListWithLabel(from, fromLayout, 0, kPricesFromDay);
        fromMonth_ = ListWithLabel(from, fromLayout, 1, kPricesFromMonth);
        auto* to = WithId(new QGroupBox(period), kPricesToGroup);
        auto* toLayout = new QGridLayout(to);
        toDay_ = ListWithLabel(to, toLayout, 0, kPricesToDay);
        toMonth_ = ListWithLabel(to, toLayout, 1, kPricesToMonth);
        periodLayout->addWidget(from);
        periodLayout->addWidget(to);
        layout->addWidget(period);
    } else {
        auto* texts = new QHBoxLayout;
        // Each tuple holds a pointer to a member, so the label made here is stored in period1_ or
        // period2_.
        for (auto [group, id, label] :
             {std::tuple{kPricesPeriod1Group, kPricesPeriod1, &period1_},
              std::tuple{kPricesPeriod2Group, kPricesPeriod2, &period2_}}) {
            auto* box = WithId(new QGroupBox(column), group);
            *label = WithId(new QLabel(box), id);
            (new QVBoxLayout(box))->addWidget(*label);
            texts->addWidget(box);
        }
        layout->addLayout(texts);
        enableLineB_ = WithId(new QCheckBox(column), kPricesEnableLineB);
        layout->addWidget(enableLineB_);
    }
    layout->addWidget(all);

    // The radio buttons update mode_ at once, without UpdateData, so the edits' enabled state
    // follows the click.
    connect(c.fixed, &QRadioButton::clicked, this, [this, line] {
        mode_[Index(line)] = kModeFixed;
        ShowDiscountMode(line);
    });
    connect(c.percent, &QRadioButton::clicked, this, [this, line] {
        mode_[Index(line)] = kModePercent;
        ShowDiscountMode(line);
    });
    // The discount and "all prices" amounts hold 32 bits: one too large is refused where typed.
    connect(c.fixedEdit, &QLineEdit::editingFinished, this, [this, line] {
        if (MainWindow() != nullptr) {
            RefuseTypedMoney(this, lines_[Index(line)].fixedEdit, FixedField(line), 32,
                             MainWindow()->Image().Decimals());
        }
    });
    connect(c.allEdit, &QLineEdit::editingFinished, this, [this, line] {
        if (MainWindow() != nullptr) {
            RefuseTypedMoney(this, lines_[Index(line)].allEdit, AllPricesField(line), 32,
                             MainWindow()->Image().Decimals());
        }
    });
    connect(c.apply, &QPushButton::clicked, this, [this, line] { OnApply(line); });
    connect(c.set, &QPushButton::clicked, this, [this, line] { OnSetAll(line); });
}

void CKG_PricesDialog::InitGrid(uikit::CGridCtrl* grid) {
    grid->SetRowCount(kPriceRows);
    grid->SetColumnCount(3);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetDefaultBkColour(kPriceNormal);
    const int widths[] = {35, 60, 60};
    const std::uint32_t heads[] = {kIdsHeadNumber, kIdsHeadCash, kIdsHeadCashless};
    for (int c = 0; c < 3; ++c) {
        grid->SetColumnWidth(c, widths[c]);
        grid->SetItemText(0, c, Text(heads[c]));
    }
    for (int r = 1; r < kPriceRows; ++r) {
        grid->SetCellType<uikit::CGridCellNumeric>(r, 0);
        // Right-aligns the row number in three characters, giving "  7" for row 7.
        grid->SetItemText(r, 0, QStringLiteral("%1").arg(r, 3));
        for (int col : {1, 2}) {
            // Line A's cash and cashless cells call OnPriceEditedA, and line B's cells call
            // OnPriceEditedB. Both functions cast the void pointer back to this page.
            grid->SetCellType<uikit::CGridCellCallback<CGridCellDouble>>(r, col)->SetCallback(
                grid == lines_[0].grid ? &CKG_PricesDialog::OnPriceEditedA
                                       : &CKG_PricesDialog::OnPriceEditedB,
                this);
        }
    }
}

// Reads a group box's current title, so messages use whichever text was applied. An id that is not
// a group box gives an empty string.
QString CKG_PricesDialog::GroupTitle(int id) const {
    const auto* group = qobject_cast<QGroupBox*>(uikit::FindControl(this, id));
    return group ? group->title().simplified() : QString();
}

// For line A, row 5, column 2 this joins the line's group title, the first column's head, 5 and
// the cashless column's head.
QString CKG_PricesDialog::PriceField(PriceLine line, int row, int col) const {
    const uikit::CGridCtrl* grid = lines_[Index(line)].grid;
    return QStringLiteral("%1, %2 %3, %4")
        .arg(GroupTitle(kIds[Index(line)].group))
        .arg(grid->GetItemText(0, 0).simplified())
        .arg(row)
        .arg(grid->GetItemText(0, col).simplified());
}

QString CKG_PricesDialog::FixedField(PriceLine line) const {
    const LineIds& ids = kIds[Index(line)];
    QString fixed = lines_[Index(line)].fixed->text();
    fixed.remove(QLatin1Char('&')); // a mnemonic is no part of the name
    return QStringLiteral("%1, %2, %3")
        .arg(GroupTitle(ids.group), GroupTitle(ids.discount), fixed.simplified());
}

QString CKG_PricesDialog::AllPricesField(PriceLine line) const {
    const LineIds& ids = kIds[Index(line)];
    return QStringLiteral("%1, %2").arg(GroupTitle(ids.group), GroupTitle(ids.all));
}

// Shows the 32-bit range message for `field` and moves focus back to `edit`. It needs a main
// window for the decimals.
void CKG_PricesDialog::RefuseAmount(QLineEdit* edit, const QString& field) {
    Refuse(MoneyFieldRangeMessage(field, 32, MainWindow()->Image().Decimals()));
    FocusRefused(edit);
}

void CKG_PricesDialog::PriceEdited(PriceLine line, int row, int col) {
    // Only the two price columns of selection rows are checked, and only when there is a main
    // window to give the decimals.
    if (row < 1 || row >= kPriceRows || (col != 1 && col != 2) || MainWindow() == nullptr) {
        return;
    }
    // A price holds 32 bits: a larger amount is refused where it was typed.
    RefuseTypedMoney(this, lines_[Index(line)].grid, row, col, PriceField(line, row, col), 32,
                     MainWindow()->Image().Decimals());
}

void CKG_PricesDialog::OnPriceEditedA(void* page, int row, int col) {
    static_cast<CKG_PricesDialog*>(page)->PriceEdited(PriceLine::A, row, col);
}

void CKG_PricesDialog::OnPriceEditedB(void* page, int row, int col) {
    static_cast<CKG_PricesDialog*>(page)->PriceEdited(PriceLine::B, row, col);
}

// Exchanges both lines' discount mode, percent (checked against 0..100), fixed amount text and
// all-prices text. The money texts are checked later, by MoneyEntry32 in ControlsToImage.
void CKG_PricesDialog::DoDataExchange(uikit::CDataExchange& dx) {
    for (std::size_t i = 0; i < 2; ++i) {
        uikit::DDX_Radio(dx, {lines_[i].fixed, lines_[i].percent}, mode_[i]);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        uikit::DDX_Text(dx, lines_[i].percentEdit, percent_[i], std::uint8_t{0}, std::uint8_t{100});
    }
    for (std::size_t i = 0; i < 2; ++i) {
        uikit::DDX_Text(dx, lines_[i].fixedEdit, fixedText_[i]);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        uikit::DDX_Text(dx, lines_[i].allEdit, allText_[i]);
    }
}

// With zeros set, every cell shows 0; this is how line B looks while it is off. Otherwise line B
// is shown at lineBAt_, the decimals its kept prices are in, and line A at the image's decimals.
void CKG_PricesDialog::ShowGrid(PriceLine line, bool zeros) {
    const CKGImage& image = MainWindow()->Image();
    const std::size_t at = PriceLineOffset(line);
    const unsigned decimals = line == PriceLine::B && !zeros ? lineBAt_ : image.Decimals();
    uikit::CGridCtrl* grid = lines_[Index(line)].grid;
    // Redraw is off while all rows are written, so the grid repaints once.
    grid->SetRedraw(false);
    for (int r = 1; r < kPriceRows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        const std::uint32_t cash = zeros ? 0 : image.U32(at + image::CashPrice(row));
        const std::uint32_t cashless = zeros ? 0 : image.U32(at + image::CashlessPrice(row));
        grid->SetItemText(r, 1, QString::fromStdString(FormatMoney(cash, decimals)));
        grid->SetItemText(r, 2, QString::fromStdString(FormatMoney(cashless, decimals)));
    }
    grid->SetRedraw(true);
}

void CKG_PricesDialog::ShowDiscountMode(PriceLine line) {
    const LineControls& c = lines_[Index(line)];
    // Line B's two edits stay disabled while the line is off, whatever its mode.
    const bool usable = line == PriceLine::A || lineBOn_;
    c.fixedEdit->setEnabled(usable && mode_[Index(line)] == kModeFixed);
    c.percentEdit->setEnabled(usable && mode_[Index(line)] == kModePercent);
}

void CKG_PricesDialog::ImageToControls() {
    const CKGImage& image = MainWindow()->Image();
    const KGPeriod period = ReadPeriod(image);
    // The image has just been read, so line B's prices are at the image's decimals.
    lineBAt_ = image.Decimals();
    for (PriceLine line : {PriceLine::A, PriceLine::B}) {
        const std::size_t i = Index(line);
        const std::size_t at = PriceLineOffset(line);
        // The discount values of both lines are read here. Only line A's grid is shown at this
        // point; EnableLineB below shows line B's grid.
        fixedText_[i] = QString::fromStdString(
            FormatMoney(image.U32(at + image::kDiscountAmount), image.Decimals()));
        percent_[i] = image.U8(at + image::kDiscountPercent);
        mode_[i] = DiscountModeOf(image, line);
    }
    // UpdateData(false) runs before ShowPeriod and EnableLineB, which set lists and enabled states
    // outside the exchange.
    UpdateData(false);
    ShowGrid(PriceLine::A, false);
    ShowPeriod(period);
    EnableLineB(LineBOn(period));
    ShowDiscountMode(PriceLine::A);
    update();
}

bool CKG_PricesDialog::ControlsToImage() {
    // A failed exchange stops the store before the image is touched.
    if (!UpdateData(true)) {
        return false;
    }
    CKGImage& image = MainWindow()->Image();
    const unsigned decimals = image.Decimals();
    // Changes go into a copy. The image is assigned only once every entry of both lines has
    // passed, so any refusal leaves the image unchanged.
    CKGImage stored = image;
    for (PriceLine line : {PriceLine::A, PriceLine::B}) {
        const std::size_t i = Index(line);
        const std::size_t at = PriceLineOffset(line);
        // While line B is off its grid only shows zeros: the image keeps the line's prices,
        // at the image's decimals.
        if (line == PriceLine::B && !lineBOn_ && !StoreKeptLineB(stored)) {
            return false;
        }
        if (line == PriceLine::A || lineBOn_) {
            for (int r = 1; r < kPriceRows; ++r) {
                for (int col : {1, 2}) {
                    // Each cell must fit 32 bits at the image's decimals. The first cell that does
                    // not gets focus and its message, and the store stops.
                    const auto count =
                        MoneyEntry32(lines_[i].grid->GetItemText(r, col).toStdString(), decimals);
                    if (!count) {
                        lines_[i].grid->SetFocusCell(r, col);
                        Refuse(MoneyFieldRangeMessage(PriceField(line, r, col), 32, decimals));
                        return false;
                    }
                    const auto row = static_cast<std::size_t>(r);
                    stored.SetU32(
                        at + (col == 1 ? image::CashPrice(row) : image::CashlessPrice(row)),
                        *count);
                }
            }
        }
        // Only one discount kind is kept: the value of the chosen mode is written and the other is
        // set to 0.
        if (mode_[i] == kModePercent) {
            stored.SetU32(at + image::kDiscountAmount, 0);
            stored.SetU8(at + image::kDiscountPercent, percent_[i]);
        } else {
            const auto amount = MoneyEntry32(fixedText_[i].toStdString(), decimals);
            if (!amount) {
                RefuseAmount(lines_[i].fixedEdit, FixedField(line));
                return false;
            }
            stored.SetU32(at + image::kDiscountAmount, *amount);
            stored.SetU8(at + image::kDiscountPercent, 0);
        }
    }
    image = stored;
    // The copy's line B prices are now at these decimals, whether they were rescaled or typed.
    lineBAt_ = decimals;
    return true;
}

void CKG_PricesDialog::ImagePutBack() {
    // The image is as it was before the store: line B's kept prices at its decimals again.
    lineBAt_ = MainWindow()->Image().Decimals();
}

// Rescales line B's kept prices from lineBAt_ to the copy's decimals. If one no longer fits, the
// refused field's offset is turned back into a grid cell for the message. For example, an offset
// 12 bytes past CashPrice(1) lies before CashlessPrice(1), so it is in the cash column, and it
// gives row 12 / 4 + 1 = 4.
bool CKG_PricesDialog::StoreKeptLineB(CKGImage& stored) {
    KGMoneyField refused;
    if (RescaleAmounts(stored, LineBPriceFields(), lineBAt_, &refused)) {
        return true;
    }
    const std::size_t inLine = refused.offset - PriceLineOffset(PriceLine::B);
    const bool cash = inLine < image::CashlessPrice(1);
    const std::size_t first = cash ? image::CashPrice(1) : image::CashlessPrice(1);
    const int row = static_cast<int>((inLine - first) / 4 + 1);
    Refuse(
        MoneyFieldRangeMessage(PriceField(PriceLine::B, row, cash ? 1 : 2), 32, stored.Decimals()));
    return false;
}

void CKG_PricesDialog::Refuse(const QString& message) {
    uikit::MessageBox(this, message, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

// The flag is set first because ShowDiscountMode reads it. setChecked does not emit clicked, so
// OnEnableLineB is not run again from here.
void CKG_PricesDialog::EnableLineB(bool on) {
    lineBOn_ = on;
    const LineControls& b = lines_[Index(PriceLine::B)];
    b.grid->setEnabled(on);
    b.grid->SetDefaultBkColour(on ? kPriceNormal : kOff);
    for (QWidget* w : {static_cast<QWidget*>(b.fixed), static_cast<QWidget*>(b.percent),
                       static_cast<QWidget*>(b.apply), static_cast<QWidget*>(b.set),
                       static_cast<QWidget*>(b.allEdit)}) {
        w->setEnabled(on);
    }
    ShowDiscountMode(PriceLine::B);
    enableLineB_->setChecked(on);
    // Off shows zeros; switched on again, the line's stored prices come back.
    ShowGrid(PriceLine::B, !on);
    update();
}

// month is 0-based while DaysInMonth takes a 1-based month. Month index 1 therefore lists the days
// 1 to DaysInMonth(2).
void CKG_PricesDialog::FillDayList(QComboBox* days, int month) {
    days->clear();
    for (int d = 1; d <= DaysInMonth(month + 1); ++d) {
        days->addItem(QString::number(d));
    }
}

void CKG_PricesDialog::SetPeriodDate(QComboBox* days, QComboBox* months, int day, int month) {
    months->setCurrentIndex(month - 1); // none for a month byte outside 1..12
    FillDayList(days, month - 1);
    // A day of 0 sets index -1, meaning no selection, which Selected reads back as 0.
    days->setCurrentIndex(day - 1);
}

void CKG_PricesDialog::ShowPeriod(const KGPeriod& period) {
    SetPeriodDate(fromDay_, fromMonth_, period.fromDay, period.fromMonth);
    SetPeriodDate(toDay_, toMonth_, period.toDay, period.toMonth);
    UpdatePeriodTexts();
}

// Reads the four lists back into a period, with 0 for any list that has no selection.
KGPeriod CKG_PricesDialog::PeriodShown() const {
    return {Selected(fromDay_), Selected(fromMonth_), Selected(toDay_), Selected(toMonth_)};
}

void CKG_PricesDialog::UpdatePeriodTexts() {
    // The month names come from the same texts as the month lists, with month 1 being kIdsJanuary.
    const PeriodTexts texts = MakePeriodTexts(PeriodShown(), [](int month) {
        return Text(kIdsJanuary + static_cast<std::uint32_t>(month - 1)).toStdString();
    });
    period1_->setText(QString::fromStdString(texts.first));
    period1_->setEnabled(texts.firstEnabled);
    period2_->setText(QString::fromStdString(texts.second));
    // secondEnabled is optional. Without a value, period2_ keeps its current enabled state.
    if (texts.secondEnabled) {
        period2_->setEnabled(*texts.secondEnabled);
    }
}

// The page is stored first, so the discount works on the prices as entered. A refused store ends
// the call here, and the page is shown again from the image after the discount.
void CKG_PricesDialog::OnApply(PriceLine line) {
    if (!ControlsToImage()) {
        return;
    }
    CKGImage& image = MainWindow()->Image();
    const std::size_t i = Index(line);
    if (mode_[i] == kModeFixed) {
        if (!ApplyFixedDiscount(image, line, fixedText_[i].toStdString())) {
            RefuseAmount(lines_[i].fixedEdit, FixedField(line));
            return;
        }
    } else {
        ApplyPercentDiscount(image, line, percent_[i]);
    }
    ImageToControls();
}

void CKG_PricesDialog::OnSetAll(PriceLine line) {
    // The page is stored first, so that unsaved edits of either line are not dropped.
    if (!ControlsToImage()) {
        return;
    }
    CKGImage& image = MainWindow()->Image();
    // A refused amount leaves the image as ControlsToImage stored it, shows the range message and
    // focuses the edit.
    if (!SetAllPrices(image, line, allText_[Index(line)].toStdString())) {
        RefuseAmount(lines_[Index(line)].allEdit, AllPricesField(line));
        return;
    }
    ImageToControls();
}

// Checking the box sets the period from 1 January to 1 June; unchecking it sets 1 January to 31
// December. LineBOn then decides from that period whether line B shows, and the period is written
// to the image at once.
void CKG_PricesDialog::OnEnableLineB() {
    const KGPeriod period =
        enableLineB_->isChecked() ? KGPeriod{1, 1, 1, 6} : KGPeriod{1, 1, 31, 12};
    ShowPeriod(period);
    EnableLineB(LineBOn(period));
    StorePeriod(MainWindow()->Image(), period);
}

void CKG_PricesDialog::OnPeriodChange(bool fromMonth, bool toMonth) {
    KGPeriod period = PeriodShown();
    // When a month changes, a chosen day is kept inside the new month by DayInMonth and the day
    // list is refilled. A side with no day chosen (0) is left alone.
    if (fromMonth && period.fromDay != 0) {
        period.fromDay = DayInMonth(period.fromDay, period.fromMonth);
        FillDayList(fromDay_, period.fromMonth - 1);
        fromDay_->setCurrentIndex(period.fromDay - 1);
    }
    if (toMonth && period.toDay != 0) {
        period.toDay = DayInMonth(period.toDay, period.toMonth);
        FillDayList(toDay_, period.toMonth - 1);
        toDay_->setCurrentIndex(period.toDay - 1);
    }
    if (!PeriodInOrder(period)) {
        // Refused: only the four lists return to the stored period.
        ShowPeriod(ReadPeriod(MainWindow()->Image()));
        return;
    }
    // EnableLineB reshows line B's grid from the image, which would drop unstored edits. It is
    // therefore called only when the on state actually changes.
    if (LineBOn(period) != lineBOn_) {
        EnableLineB(LineBOn(period));
    }
    UpdatePeriodTexts();
    // Period edits are written to the image at once, not by ControlsToImage.
    StorePeriod(MainWindow()->Image(), period);
}

} // namespace cambiora
