/*
 * Builds the Sorting page's three grids and the default-path edit, fills them from a CSorterModel
 * and packs them back into one. ShowValues copies the model into shown_, fills each grid and
 * re-applies the enabling rules held in enabled_ and the window's context. CollectEdits first runs
 * RefusedAtWrite, which can stop the write with a message, and only then packs the cells.
 * RefreshColours recolours the path cells from what the grids hold now: on showing, on enabling
 * and on each override click.
 */
#include "ui/QV7SorterDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "model/PageTextIds.h"
#include "model/SorterPageIds.h"
#include "ui/CellColours.h"
#include "ui/GridCellNumericRange.h"
#include "ui/TypedRefusal.h"
#include "ui/ValidatorTexts.h"
#include "uikit/color_controls.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// This static object registers the page in the Sorting slot before any window is made. The model
// factory gives the CSorterModel that ShowValues and CollectEdits cast to.
const CQV7PageRegistration
    kSorterRegistration(PageSlot::Sorting,
                        {[] { return std::make_unique<CSorterModel>(); },
                         [](QWidget* parent) { return new CQV7_SorterDialog(parent); }});

const QColor kGreen(0, 255, 0);

constexpr std::uint32_t kMaxDefaultPath = 255; // a byte
constexpr std::uint32_t kMaxTime = 65535;      // 16 bits
constexpr int kTimeColumn = 4;

// Each grid gets one fixed heading row and one fixed heading column, rows 20 high and columns 45
// wide, and editable cells. The constructor widens the columns later to fit the headings.
uikit::CGridCtrl* MakeSorterGrid(QWidget* parent, int id, int rows, int cols) {
    auto* grid = new uikit::CGridCtrl(parent);
    uikit::SetControlId(grid, id);
    grid->SetRowCount(rows);
    grid->SetColumnCount(cols);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int r = 0; r < rows; ++r) {
        grid->SetRowHeight(r, 20);
    }
    for (int c = 0; c < cols; ++c) {
        grid->SetColumnWidth(c, 45);
    }
    grid->SetDefaultBkColour(kCellColour);
    grid->SetEditable(true);
    return grid;
}

QGroupBox* Group(QWidget* parent, int id, QWidget* content) {
    auto* box = new QGroupBox(parent);
    uikit::SetControlId(box, id);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// A cell's text read as a decimal number; anything else reads as 0.
unsigned long Number(const QString& text) {
    // Spaces around the text are trimmed before parsing, so a padded cell still reads as its
    // number.
    bool ok = false;
    const unsigned long value = text.trimmed().toULong(&ok);
    return ok ? value : 0;
}

// Callback of the override check cells. `page` is the dialog pointer registered in
// SetupOverrideGrid, so each tick or untick recolours the paths at once.
void OverrideClicked(void* page, int, int) {
    static_cast<CQV7_SorterDialog*>(page)->RefreshColours();
}

} // namespace

// Sorter grid: a row per coin and a column per position, plus headings. Override grid: the heading
// row and one enabled row, a column per exit. Custom grid: a row per exit with four data columns.
CQV7_SorterDialog::CQV7_SorterDialog(QWidget* parent) : CQV7Page(parent) {
    sorterGrid_ =
        MakeSorterGrid(this, kIdSorterGrid, 1 + int(kSorterCoins), 1 + int(kSorterPositions));
    overrideGrid_ = MakeSorterGrid(this, kIdSorterOverrideGrid, 2, 1 + int(kSorterExits));
    customGrid_ = MakeSorterGrid(this, kIdCustomSorterGrid, 1 + int(kSorterExits), 5);
    defaultPath_ = new uikit::CColorEdit(this);
    uikit::SetControlId(defaultPath_, kIdDefaultSorterPath);
    // A path the device cannot hold in its byte is refused where it is typed, with its range;
    // every character may be typed, so nothing typed is dropped unseen.
    RefuseWhereTyped(this, defaultPath_, [](const QString& text) {
        // An empty QString lets the text stand. Otherwise the range message is shown where the
        // text was typed.
        return TypedCount(text, kMaxDefaultPath) ? QString() : CountRangeMessage(kMaxDefaultPath);
    });
    // Headings and cell types go in before the columns are widened to fit the fixed cells.
    SetupSorterGrid();
    SetupOverrideGrid();
    SetupCustomGrid();
    for (uikit::CGridCtrl* grid : {sorterGrid_, overrideGrid_, customGrid_}) {
        grid->WidenColumnsToFitFixedCells();
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(Group(this, kIdSorterPathsGroup, sorterGrid_), 0, 0, 4, 1);
    layout->addWidget(Group(this, kIdSorterOverrideGroup, overrideGrid_), 0, 1);
    defaultGroup_ = Group(this, kIdDefaultSorterPathGroup, defaultPath_);
    layout->addWidget(defaultGroup_, 1, 1);
    customGroup_ = Group(this, kIdCustomSorterGroup, customGrid_);
    layout->addWidget(customGroup_, 2, 1);
    // The small grids show whole; the sorter grid scrolls in what is left.
    overrideGrid_->FixSizeToCells();
    customGrid_->FixSizeToCells();
    // Column 0 and row 3 take the spare space. The sorter grid spans rows 0..3 of column 0, so it
    // grows while the groups on the right keep their size.
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(3, 1);
    // Applied once every control exists and carries its id.
    ValidatorResources().ApplyDialogTexts(this, kSorterTemplate);
}

void CQV7_SorterDialog::SetupSorterGrid() {
    // Column k of the heading row reads the sort heading followed by k.
    sorterGrid_->SetItemText(0, 0, Text(kIdsSorterCoinHead));
    for (int k = 1; k <= int(kSorterPositions); ++k) {
        sorterGrid_->SetItemText(0, k, QStringLiteral("%1 %2").arg(Text(kIdsSortHead)).arg(k));
    }
    for (int n = 1; n <= int(kSorterCoins); ++n) {
        // Coin numbers are right-aligned two wide, for example " 7".
        sorterGrid_->SetItemText(n, 0, QStringLiteral("%1").arg(n, 2));
        for (int k = 1; k <= int(kSorterPositions); ++k) {
            // Every path cell takes only 1..8.
            sorterGrid_->SetCellType<CGridCellNumericRange>(n, k)->SetRange(1, 8);
        }
    }
}

void CQV7_SorterDialog::SetupOverrideGrid() {
    overrideGrid_->SetItemText(0, 0, Text(kIdsExitHead));
    overrideGrid_->SetItemText(1, 0, Text(kIdsEnabledRow));
    for (int e = 1; e <= int(kSorterExits); ++e) {
        overrideGrid_->SetItemText(0, e, QStringLiteral("%1 %2").arg(Text(kIdsExitHead)).arg(e));
        // Each enabled-row cell is a check cell that calls OverrideClicked with this page.
        overrideGrid_->SetCellType<uikit::CGridCellCheckCallback>(1, e)->SetCallback(
            &OverrideClicked, this);
    }
}

void CQV7_SorterDialog::SetupCustomGrid() {
    customGrid_->SetItemText(0, 0, Text(kIdsExitHead));
    for (int c = 1; c < 5; ++c) {
        // The four column headings are consecutive text ids starting at kIdsCustomHeadFirst.
        customGrid_->SetItemText(0, c, Text(kIdsCustomHeadFirst + std::uint32_t(c - 1)));
    }
    for (int e = 1; e <= int(kSorterExits); ++e) {
        customGrid_->SetItemText(e, 0, QStringLiteral("%1").arg(e, 2));
        // Columns 1..3 are the actuation check boxes, read back as bits 0..2. Column 4 is the
        // time, limited to 0..kMaxTime.
        for (int c = 1; c <= 3; ++c) {
            customGrid_->SetCellType<uikit::CGridCellCheck>(e, c);
        }
        customGrid_->SetCellType<CGridCellNumericRange>(e, kTimeColumn)->SetRange(0, int(kMaxTime));
    }
}

void CQV7_SorterDialog::ShowValues(const CQV7PageModel& values) {
    // The model is copied so the Fill methods read from shown_ and not from the caller's object.
    shown_ = static_cast<const CSorterModel&>(values);
    defaultPath_->setText(QString::number(shown_.defaultPath));
    FillSorterGrid();
    FillOverrideGrid();
    EnableSorterGrids(enabled_);
    FillCustomGrid();
    EnableCustomSorter(enabled_);
    // Runs last, so its red and green replace the plain or grey backgrounds the enabling steps
    // just set.
    RefreshColours();
}

void CQV7_SorterDialog::ContextChanged() {
    // The context decides which coins and positions are writable and whether the custom sorter
    // exists, so the current enabled state is applied again.
    EnableControls(enabled_);
}

void CQV7_SorterDialog::EnableControls(bool enable) {
    // Remembered so ShowValues and ContextChanged can re-apply the same state.
    enabled_ = enable;
    EnableSorterGrids(enable);
    EnableCustomSorter(enable);
    defaultGroup_->setEnabled(enable);
    defaultPath_->setEnabled(enable);
    // The grey path backgrounds are replaced by path colours only when enabling.
    if (enable) {
        RefreshColours();
    }
}

void CQV7_SorterDialog::FillSorterGrid() {
    for (int n = 1; n <= int(kSorterCoins); ++n) {
        for (int k = 1; k <= int(kSorterPositions); ++k) {
            sorterGrid_->SetItemText(n, k, QString::number(shown_.paths[n - 1][k - 1]));
        }
    }
}

void CQV7_SorterDialog::FillOverrideGrid() {
    for (int e = 1; e <= int(kSorterExits); ++e) {
        // Exit e is bit e-1 of overrideStatus. For example, status 0x05 ticks exits 1 and 3.
        overrideGrid_->SetCheck(1, e, (shown_.overrideStatus >> (e - 1) & 1) != 0);
    }
}

// Only what may be edited: the window's settings never change a path or an override typed.
void CQV7_SorterDialog::EnableSorterGrids(bool enable) {
    sorterGrid_->setEnabled(enable);
    overrideGrid_->setEnabled(enable);
    // Coins and positions beyond what the page writes (a 16-coin device, a device with four
    // paths, a restricted device's later exits) are shown, never edited.
    const int writable = int(SorterWriteCount(Context()));
    const int positions = int(SorterEditablePositions(Context()));
    for (int n = 1; n <= int(kSorterCoins); ++n) {
        for (int k = 1; k <= int(kSorterPositions); ++k) {
            sorterGrid_->SetItemBkColour(n, k, enable ? kCellColour : kGreyColour);
            // A cell is read-only when its coin row is past SorterWriteCount or its position
            // column is past SorterEditablePositions. The grey or plain background above is set
            // either way.
            sorterGrid_->SetItemReadOnly(n, k, n > writable || k > positions);
        }
    }
    for (int e = 1; e <= int(kSorterExits); ++e) {
        overrideGrid_->SetItemBkColour(1, e, enable ? kCellColour : kGreyColour);
    }
}

void CQV7_SorterDialog::FillCustomGrid() {
    for (int e = 1; e <= int(kSorterExits); ++e) {
        for (int c = 1; c <= 3; ++c) {
            // Bits 0..2 of an exit's actuation byte tick columns 1..3. For example, actuation 6
            // ticks columns 2 and 3.
            customGrid_->SetCheck(e, c, (shown_.actuation[e - 1] >> (c - 1) & 1) != 0);
        }
        // Right-aligned five wide, enough for 65535.
        customGrid_->SetItemText(e, 4, QStringLiteral("%1").arg(shown_.times[e - 1], 5));
    }
}

void CQV7_SorterDialog::EnableCustomSorter(bool enable) {
    // Usable only when the page is enabled and the context reports a custom sorter. Otherwise all
    // its cells go grey.
    const bool on = enable && HasCustomSorter(Context());
    customGroup_->setEnabled(on);
    customGrid_->setEnabled(on);
    for (int e = 1; e <= int(kSorterExits); ++e) {
        for (int c = 1; c <= 4; ++c) {
            customGrid_->SetItemBkColour(e, c, on ? kCellColour : kGreyColour);
        }
    }
}

// Reads coin row `coin` (1-based) as the grid holds it now. Each cell is parsed by Number and
// narrowed to a byte, so a cell that does not parse gives 0.
SorterPath CQV7_SorterDialog::GridPath(int coin) const {
    SorterPath path{};
    for (int k = 1; k <= int(kSorterPositions); ++k) {
        path[k - 1] = std::uint8_t(Number(sorterGrid_->GetItemText(coin, k)));
    }
    return path;
}

// The inverse of FillOverrideGrid: ticked exits 1 and 3 give 0x05.
std::uint8_t CQV7_SorterDialog::GridOverride() const {
    std::uint8_t status = 0;
    for (int e = 1; e <= int(kSorterExits); ++e) {
        if (overrideGrid_->GetCheck(1, e)) {
            status |= std::uint8_t(1u << (e - 1));
        }
    }
    return status;
}

// A time cell's text as the cell takes it: a cleared cell reads as 0.
std::optional<std::uint32_t> CQV7_SorterDialog::GridTime(int exit) const {
    // Non-empty text goes through TypedCount, and RefusedAtWrite reports a time that yields no
    // value with the time's range.
    const QString text = customGrid_->GetItemText(exit, kTimeColumn);
    return text.trimmed().isEmpty() ? std::optional<std::uint32_t>(0) : TypedCount(text, kMaxTime);
}

// A value the validator cannot hold is refused, naming the page and the field; nothing of it is
// cut to what fits, and nothing the page shows changes.
bool CQV7_SorterDialog::RefusedAtWrite() {
    // Only these two grids can hold a refused typed cell; the override grid holds check boxes. The
    // first refusal names the cell being edited and ends the check.
    for (uikit::CGridCtrl* grid : {sorterGrid_, customGrid_}) {
        const QString refusal = RefusedGridEdit(*grid);
        if (!refusal.isEmpty()) {
            const uikit::CCellID cell = grid->GetEditingCell();
            SayRefusedAtWrite(this, PageSlot::Sorting, GridFieldName(*grid, cell.row, cell.col),
                              refusal);
            return true;
        }
        grid->EndEditing(); // what is typed is taken
    }
    // After the grids come the default path and then each exit's time, in order. The first failure
    // is the only one reported.
    if (!TypedCount(defaultPath_->text(), kMaxDefaultPath)) {
        SayRefusedAtWrite(this, PageSlot::Sorting, defaultGroup_->title(),
                          CountRangeMessage(kMaxDefaultPath));
        return true;
    }
    for (int e = 1; e <= int(kSorterExits); ++e) {
        if (!GridTime(e)) {
            SayRefusedAtWrite(this, PageSlot::Sorting, GridFieldName(*customGrid_, e, kTimeColumn),
                              CountRangeMessage(kMaxTime));
            return true;
        }
    }
    return false;
}

bool CQV7_SorterDialog::CollectEdits(CQV7PageModel& model) {
    // A refusal returns before anything is put into the model, so the model keeps all its earlier
    // values.
    if (RefusedAtWrite()) {
        return false;
    }
    auto& m = static_cast<CSorterModel&>(model);
    // RefusedAtWrite has already checked the default path and every time, so each optional read
    // here holds a value.
    m.defaultPath = std::uint8_t(*TypedCount(defaultPath_->text(), kMaxDefaultPath));
    m.overrideStatus = GridOverride();
    for (int n = 1; n <= int(kSorterCoins); ++n) {
        m.paths[n - 1] = GridPath(n);
    }
    for (int e = 1; e <= int(kSorterExits); ++e) {
        std::uint8_t bits = 0;
        // Ticked columns 1..3 become bits 0..2, the packing FillCustomGrid reads.
        for (int c = 1; c <= 3; ++c) {
            if (customGrid_->GetCheck(e, c)) {
                bits |= std::uint8_t(1u << (c - 1));
            }
        }
        m.actuation[e - 1] = bits;
        // GridTime passed the kMaxTime check, so the value fits 16 bits whole.
        m.times[e - 1] = std::uint16_t(*GridTime(e));
    }
    return true;
}

void CQV7_SorterDialog::RefreshColours() {
    // The colours come from the grids, not from shown_, so they follow typed paths and override
    // clicks before any write.
    const std::uint8_t status = GridOverride();
    for (int n = 1; n <= int(kSorterCoins); ++n) {
        // SortCells marks each position as blocked (red), taken (green) or neither (the plain cell
        // colour).
        const auto cells = SortCells(GridPath(n), status);
        for (int k = 1; k <= int(kSorterPositions); ++k) {
            const SortCell cell = cells[k - 1];
            sorterGrid_->SetItemBkColour(n, k,
                                         cell == SortCell::Blocked ? kRed
                                         : cell == SortCell::Taken ? kGreen
                                                                   : kCellColour);
        }
    }
    // The default-path edit turns green when DefaultPathTaken holds for the current override
    // status.
    defaultPath_->SetBkColor(DefaultPathTaken(status) ? kGreen : kCellColour);
    // The sorter grid's viewport is repainted at once so the new backgrounds show.
    sorterGrid_->viewport()->update();
}

} // namespace qv4hd
