/*
 * Builds the Coins page: a grid with a header row and one row per coin, showing each coin's
 * number, enable flag, value, max level, change, tube routes and cash-box route. ImageToControls
 * copies the image's coin rows into the grid, and ControlsToImage stores them back or points at
 * the first refused field. Each edit or click runs a static callback that reads every shown row,
 * passes them to the matching model rule, and shows the rows the rule changed. Fields that the
 * rule changed on the Tubes or Status page are passed on to that page.
 */
#include "ui/CoinsPage.h"

#include <QVBoxLayout>

#include "model/CellNumber.h"
#include "model/KGTexts.h"
#include "pluginsupport/GridCellDouble.h"
#include "ui/KGMainDialog.h"
#include "ui/KGMoneyExchange.h"
#include "ui/KGPageParts.h"
#include "ui/KGResources.h"
#include "ui/StatusPage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

using CGridCellDoubleCallback = uikit::CGridCellCallback<CGridCellDouble>;

constexpr int kCoinsGrid = 14065;
// One row more than there are coins: row 0 is the fixed header, so coin n sits in grid row n and
// in element n - 1 of a CoinRows.
constexpr int kCoinRows = static_cast<int>(image::kCoinCount) + 1;

// Registers a factory for the Coins slot at static initialisation, so the tab control can build
// this page only when it needs it.
const CKGPageRegistration kCoinsRegistration(KGPageSlot::Coins,
                                             [](CKGMainDialog&) { return new CKG_CoinsDialog(); });

} // namespace

CKG_CoinsDialog::CKG_CoinsDialog() : CKGPage(KGPageSlot::Coins) {
    auto* layout = new QVBoxLayout(this);
    grid_ = new uikit::CGridCtrl(this);
    uikit::SetControlId(grid_, kCoinsGrid);
    layout->addWidget(grid_);
    InitCoinsGrid();
}

CKG_CoinsDialog::~CKG_CoinsDialog() = default;

void CKG_CoinsDialog::InitCoinsGrid() {
    grid_->SetRowCount(kCoinRows);
    grid_->SetColumnCount(kCoinColumns);
    grid_->SetFixedRowCount(1);
    grid_->SetDefaultBkColour(QColor(255, 255, 224));
    const std::pair<QString, int> heads[] = {{Text(kIdsHeadCoin), 45},
                                             {Text(kIdsHeadEnable), 45},
                                             {Text(kIdsHeadValue), 60},
                                             {Text(kIdsHeadMaxLevel), 60},
                                             {Text(kIdsHeadChange), 60}};
    for (int c = 0; c < 5; ++c) {
        grid_->SetItemText(0, c, heads[c].first);
        grid_->SetColumnWidth(c, heads[c].second);
    }
    // Tube t takes column 4 + t, so the six tube heads follow the five fixed heads, e.g. tube 1 in
    // column 5 and tube 6 in column 10.
    for (int t = 1; t <= 6; ++t) {
        grid_->SetItemText(0, 4 + t, QStringLiteral("%1 %2").arg(Text(kIdsHeadTube)).arg(t));
        grid_->SetColumnWidth(4 + t, 45);
    }
    grid_->SetItemText(0, kCoinColCashBox, Text(kIdsHeadCashbox));
    grid_->SetColumnWidth(kCoinColCashBox, 50);
    grid_->WidenColumnsToFit(0); // the headers whole in the font in use
    // Header row 0 is skipped; every coin row gets cell types that call back into this page,
    // passing `this` as the opaque page pointer that the static handlers cast back.
    for (int n = 1; n < kCoinRows; ++n) {
        grid_->SetCellType<uikit::CGridCellNumeric>(n, kCoinColNumber);
        grid_->SetItemReadOnly(n, kCoinColNumber, true);
        grid_->SetItemBkColour(n, kCoinColNumber, QColor(236, 233, 216));
        grid_->SetCellType<uikit::CGridCellCheckCallback>(n, kCoinColEnable)
            ->SetCallback(&CKG_CoinsDialog::OnEnableClicked, this);
        grid_->SetCellType<CGridCellDoubleCallback>(n, kCoinColValue)
            ->SetCallback(&CKG_CoinsDialog::OnValueEdited, this);
        grid_->SetCellType<uikit::CGridCellNumericCallBack>(n, kCoinColMaxLevel)
            ->SetCallback(&CKG_CoinsDialog::OnMaxLevelEdited, this);
        // The change cell has no callback: it is only read and written, with no rule run on edit.
        grid_->SetCellType<CGridCellDouble>(n, kCoinColChange);
        for (int c = kCoinColTube1; c <= kCoinColCashBox; ++c) {
            grid_->SetCellType<uikit::CGridCellCheckCallback>(n, c)->SetCallback(
                &CKG_CoinsDialog::OnRouteClicked, this);
        }
    }
}

// Snapshot of the grid as text and check states, with nothing parsed; the model rules and
// StoreCoinRows do the checking.
CoinRows CKG_CoinsDialog::RowsShown() const {
    CoinRows rows;
    for (int n = 1; n < kCoinRows; ++n) {
        CoinRow& row = rows[static_cast<std::size_t>(n - 1)];
        row.number = grid_->GetItemText(n, kCoinColNumber).toStdString();
        row.enable = grid_->GetCheck(n, kCoinColEnable);
        row.value = grid_->GetItemText(n, kCoinColValue).toStdString();
        row.maxLevel = grid_->GetItemText(n, kCoinColMaxLevel).toStdString();
        row.change = grid_->GetItemText(n, kCoinColChange).toStdString();
        for (int c = kCoinColTube1; c <= kCoinColCashBox; ++c) {
            row.Route(c) = grid_->GetCheck(n, c);
        }
    }
    return rows;
}

void CKG_CoinsDialog::ShowRow(int coin, const CoinRow& row) {
    grid_->SetItemText(coin, kCoinColNumber, QString::fromStdString(row.number));
    grid_->SetCheck(coin, kCoinColEnable, row.enable);
    grid_->SetItemText(coin, kCoinColValue, QString::fromStdString(row.value));
    grid_->SetItemText(coin, kCoinColMaxLevel, QString::fromStdString(row.maxLevel));
    grid_->SetItemText(coin, kCoinColChange, QString::fromStdString(row.change));
    for (int c = kCoinColTube1; c <= kCoinColCashBox; ++c) {
        grid_->SetCheck(coin, c, row.Route(c));
    }
}

void CKG_CoinsDialog::ImageToControls() {
    // Redraw stays off while every row is rewritten, so the grid repaints once instead of per
    // cell.
    grid_->SetRedraw(false);
    const CoinRows rows = ReadCoinRows(MainWindow()->Image());
    for (int n = 1; n < kCoinRows; ++n) {
        ShowRow(n, rows[static_cast<std::size_t>(n - 1)]);
    }
    grid_->SetRedraw(true);
}

bool CKG_CoinsDialog::ControlsToImage() {
    int refused = 0;
    CoinField field = CoinField::Value;
    // On failure, `refused` holds the coin row and `field` the field that did not fit; both are
    // then used to word the warning and to focus that cell.
    if (!StoreCoinRows(MainWindow()->Image(), RowsShown(), &refused, &field)) {
        // The field that failed, with its own range: the value holds 32 bits, the change 16,
        // the max level a byte.
        const bool value = field == CoinField::Value;
        const int column = value                        ? kCoinColValue
                           : field == CoinField::Change ? kCoinColChange
                                                        : kCoinColMaxLevel;
        const QString message = field == CoinField::MaxLevel
                                    ? ByteCellRangeMessage(*grid_, refused, column)
                                    : FieldRangeMessage(refused, column, value ? 32 : 16);
        uikit::MessageBox(this, message, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        grid_->SetFocusCell(refused, column);
        // Returning false lets the main window select this page so the user sees the focused cell.
        return false;
    }
    return true;
}

QString CKG_CoinsDialog::FieldRangeMessage(int coin, int column, unsigned bits) const {
    // Header texts are simplified so line breaks in the column heads do not split the message. The
    // range is worded at the image's current decimals.
    return QStringLiteral("%1 %2, %3:\n%4")
        .arg(grid_->GetItemText(0, kCoinColNumber).simplified())
        .arg(coin)
        .arg(grid_->GetItemText(0, column).simplified())
        .arg(MoneyRangeMessage(bits, MainWindow()->Image().Decimals()));
}

void CKG_CoinsDialog::ShowChangedFields(const KGChangedFields& changed) {
    for (int coin : changed.coins) {
        // Coin numbers come from another page, so any outside 1..kCoinCount are ignored instead of
        // indexing past the grid.
        if (coin >= 1 && coin < kCoinRows) {
            // Reads the row again from the image, because the other page's rule has already
            // written it there.
            ShowRow(coin, ReadCoinRow(MainWindow()->Image(), coin));
        }
    }
}

// Coin rows are shown from `rows` as the rule left them, not from the image. Other pages are told
// only if already built; an unbuilt page reads the image when it is built.
void CKG_CoinsDialog::ShowRule(const CoinRows& rows, const KGChangedFields& changed) {
    for (int coin : changed.coins) {
        ShowRow(coin, rows[static_cast<std::size_t>(coin - 1)]);
    }
    if (!changed.tubes.empty()) {
        if (CKGPage* tubes = MainWindow()->BuiltPage(KGPageSlot::Tubes)) {
            tubes->ShowChangedFields(changed);
        }
    }
    if (!changed.tokens.empty()) {
        if (CKGPage* status = MainWindow()->BuiltPage(KGPageSlot::Status)) {
            status->ShowChangedFields(changed);
        }
    }
}

void CKG_CoinsDialog::OnRouteClicked(void* page, int row, int col) {
    auto* self = static_cast<CKG_CoinsDialog*>(page);
    CoinRows rows = self->RowsShown();
    // `rows` is a modifiable copy handed to the rule; ShowRule later shows the rows from this same
    // copy.
    const CoinRow& clicked = rows[static_cast<std::size_t>(row - 1)];
    // A tube holds the coin's value in 16 bits: a larger value keeps the coin out of it.
    const bool refused = col >= kCoinColTube1 && col < kCoinColCashBox && clicked.Route(col) &&
                         !TubeValueOf(clicked, self->MainWindow()->Image());
    const KGChangedFields changed =
        cambiora::OnRouteClicked(rows, self->MainWindow()->Image(), row, col);
    // The rule's result is shown first, so the warning appears over the grid as the rule left it.
    self->ShowRule(rows, changed);
    if (refused) {
        uikit::MessageBox(self, self->FieldRangeMessage(row, kCoinColValue, 16),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        self->grid_->SetFocusCell(row, kCoinColValue);
    }
}

void CKG_CoinsDialog::OnEnableClicked(void* page, int row, int) {
    auto* self = static_cast<CKG_CoinsDialog*>(page);
    CoinRows rows = self->RowsShown();
    const KGChangedFields changed =
        cambiora::OnEnableClicked(rows, self->MainWindow()->Image(), row);
    self->ShowRule(rows, changed);
}

void CKG_CoinsDialog::OnMaxLevelEdited(void* page, int row, int col) {
    auto* self = static_cast<CKG_CoinsDialog*>(page);
    // Guards against a callback from any column other than the max level.
    if (col != kCoinColMaxLevel) {
        return;
    }
    // A level beyond its byte is refused where it is typed; no tube takes it.
    if (CellByteTooLarge(self->grid_->GetItemText(row, col).toStdString())) {
        uikit::MessageBox(self, ByteCellRangeMessage(*self->grid_, row, col), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Warning);
        self->grid_->SetFocusCell(row, col);
        return;
    }
    const KGChangedFields changed =
        cambiora::OnMaxLevelEdited(self->RowsShown(), self->MainWindow()->Image(), row);
    self->ShowRule(self->RowsShown(), changed);
}

void CKG_CoinsDialog::OnValueEdited(void* page, int row, int col) {
    auto* self = static_cast<CKG_CoinsDialog*>(page);
    if (col != kCoinColValue) {
        return;
    }
    bool tokenIsValue = false;
    if (auto* status =
            dynamic_cast<CKG_StatusDialog*>(self->MainWindow()->Page(KGPageSlot::Status))) {
        tokenIsValue =
            (row == 15 || row == 16) && status->TokenTypeShown(row - 14) == TokenType::Value;
    }
    const CoinRows rows = self->RowsShown();
    // An empty result means the rule refused the value; nothing is shown from it.
    const std::optional<KGChangedFields> changed =
        cambiora::OnValueEdited(rows, self->MainWindow()->Image(), row, tokenIsValue);
    if (!changed) {
        // The coin sits in a tube (or is a token's value): its value must fit 16 bits.
        uikit::MessageBox(self, self->FieldRangeMessage(row, kCoinColValue, 16),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        self->grid_->SetFocusCell(row, kCoinColValue);
        return;
    }
    self->ShowRule(rows, *changed);
}

} // namespace cambiora
