/*
 * Shows the tube table in a grid with one heading row and then one row per tube, so tube k sits in
 * grid row k. ImageToControls copies each tube's row text from the main dialog's image.
 * ControlsToImage reads every row back and stores it; when a value is out of range it warns and
 * puts focus on the refused cell. The max user level and min level cells call back after each
 * edit, so the model's check can show a corrected value in red. ShowChangedFields refreshes the
 * named tubes but leaves those two cells as they are shown.
 */
#include "ui/TubesPage.h"

#include <QVBoxLayout>

#include "model/KGTexts.h"
#include "pluginsupport/GridCellDouble.h"
#include "ui/KGMainDialog.h"
#include "ui/KGMoneyExchange.h"
#include "ui/KGPageParts.h"
#include "ui/KGResources.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

constexpr int kTubesGrid = 14066;
// One extra row holds the headings, so tube k is grid row k and array slot k - 1.
constexpr int kTubeRows = static_cast<int>(image::kTubeCount) + 1;
const QColor kTubeNormal(255, 255, 224);
const QColor kReadOnly(236, 233, 216);
const QColor kCorrected(255, 0, 0);

const CKGPageRegistration kTubesRegistration(KGPageSlot::Tubes,
                                             [](CKGMainDialog&) { return new CKG_TubesDialog(); });

} // namespace

CKG_TubesDialog::CKG_TubesDialog() : CKGPage(KGPageSlot::Tubes) {
    auto* layout = new QVBoxLayout(this);
    grid_ = new uikit::CGridCtrl(this);
    uikit::SetControlId(grid_, kTubesGrid);
    layout->addWidget(grid_);
    InitTubesGrid();
}

CKG_TubesDialog::~CKG_TubesDialog() = default;

void CKG_TubesDialog::InitTubesGrid() {
    grid_->SetRowCount(kTubeRows);
    grid_->SetColumnCount(kTubeColumns);
    grid_->SetFixedRowCount(1);
    grid_->SetDefaultBkColour(kTubeNormal);
    const std::uint32_t heads[] = {kIdsHeadTube,        kIdsHeadCoin,         kIdsHeadValue,
                                   kIdsHeadMaxLevel,    kIdsHeadMaxUserLevel, kIdsHeadMinLevel,
                                   kIdsHeadActualLevel, kIdsHeadChargeLevel};
    // Starting widths in pixels, one per heading. WidenColumnsToFit then widens any column whose
    // heading does not fit.
    const int widths[] = {45, 45, 55, 60, 85, 60, 70, 80};
    for (int c = 0; c < kTubeColumns; ++c) {
        grid_->SetItemText(0, c, Text(heads[c]));
        grid_->SetColumnWidth(c, widths[c]);
    }
    grid_->WidenColumnsToFit(0); // the headers whole in the font in use
    for (int k = 1; k < kTubeRows; ++k) {
        // These columns get whole-number cells; the value column gets a decimal cell instead.
        for (int c : {kTubeColNumber, kTubeColCoin, kTubeColMaxLevel, kTubeColActualLevel,
                      kTubeColChargeLevel}) {
            grid_->SetCellType<uikit::CGridCellNumeric>(k, c);
        }
        grid_->SetCellType<CGridCellDouble>(k, kTubeColValue);
        // The two user-edited levels get callback cells. Each cell passes this page back as the
        // void pointer, and the static handler runs the check after every edit.
        grid_->SetCellType<uikit::CGridCellNumericCallBack>(k, kTubeColMaxUserLevel)
            ->SetCallback(&CKG_TubesDialog::OnMaxUserLevelEdited, this);
        grid_->SetCellType<uikit::CGridCellNumericCallBack>(k, kTubeColMinLevel)
            ->SetCallback(&CKG_TubesDialog::CheckMinLevel, this);
        // Read-only columns get the grey background. The max user, min and charge level columns
        // stay editable on the default colour.
        for (int c :
             {kTubeColNumber, kTubeColCoin, kTubeColValue, kTubeColMaxLevel, kTubeColActualLevel}) {
            grid_->SetItemReadOnly(k, c, true);
            grid_->SetItemBkColour(k, c, kReadOnly);
        }
    }
    // Every row in view, without scrolling.
    int height = 4;
    // Sums every row height plus a 4-pixel margin; for example, seven rows of 20 pixels give 4 +
    // 140 = 144.
    for (int r = 0; r < kTubeRows; ++r) {
        height += grid_->GetRowHeight(r);
    }
    grid_->setMinimumHeight(height);
}

// Reads back the text of every column of grid row `tube`, which is the form the model's row checks
// take.
TubeRow CKG_TubesDialog::RowShown(int tube) const {
    TubeRow row;
    for (int c = 0; c < kTubeColumns; ++c) {
        row[static_cast<std::size_t>(c)] = grid_->GetItemText(tube, c).toStdString();
    }
    return row;
}

void CKG_TubesDialog::ShowLevel(int tube, int column, const LevelShown& level) {
    grid_->SetItemText(tube, column, QString::fromStdString(level.text));
    // A corrected value is painted red; any other value goes back to the normal colour, which
    // clears an earlier red.
    grid_->SetItemBkColour(tube, column, level.corrected ? kCorrected : kTubeNormal);
}

void CKG_TubesDialog::ImageToControls() {
    for (int k = 1; k < kTubeRows; ++k) {
        const TubeRow row = ReadTubeRow(MainWindow()->Image(), k);
        for (int c = 0; c < kTubeColumns; ++c) {
            grid_->SetItemText(k, c, QString::fromStdString(row[static_cast<std::size_t>(c)]));
        }
        // These two columns may still be red from an earlier correction. The load resets them,
        // then runs only the min level check on the loaded row.
        grid_->SetItemBkColour(k, kTubeColMaxUserLevel, kTubeNormal);
        grid_->SetItemBkColour(k, kTubeColMinLevel, kTubeNormal);
        ShowLevel(k, kTubeColMinLevel, cambiora::CheckMinLevel(RowShown(k)));
    }
    update();
}

bool CKG_TubesDialog::ControlsToImage() {
    std::array<TubeRow, image::kTubeCount> rows;
    for (int k = 1; k < kTubeRows; ++k) {
        rows[static_cast<std::size_t>(k - 1)] = RowShown(k);
    }
    // StoreTubeRows reports the refused row and its column through these. The column starts at the
    // value column, and that column selects the money range message.
    int refused = 0;
    int column = kTubeColValue;
    if (!StoreTubeRows(MainWindow()->Image(), rows, &refused, &column)) {
        // A charge level beyond its byte names its cell and the byte's range.
        const QString message = column == kTubeColValue
                                    ? MoneyRangeMessage(16, MainWindow()->Image().Decimals())
                                    : ByteCellRangeMessage(*grid_, refused, column);
        uikit::MessageBox(this, message, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        grid_->SetFocusCell(refused, column);
        return false;
    }
    return true;
}

void CKG_TubesDialog::ShowChangedFields(const KGChangedFields& changed) {
    // Indices outside 1 to kTubeRows - 1 name no grid row and are skipped.
    for (int k : changed.tubes) {
        if (k < 1 || k >= kTubeRows) {
            continue;
        }
        const TubeRow row = ReadTubeRow(MainWindow()->Image(), k);
        // The max user level and min level cells are not rewritten, so what the user typed there
        // stays.
        for (int c : {kTubeColCoin, kTubeColValue, kTubeColMaxLevel, kTubeColActualLevel,
                      kTubeColChargeLevel}) {
            grid_->SetItemText(k, c, QString::fromStdString(row[static_cast<std::size_t>(c)]));
        }
    }
}

// The cell hands back the page that was given to SetCallback. Edits outside the max user column or
// outside the tube rows are ignored.
void CKG_TubesDialog::OnMaxUserLevelEdited(void* page, int row, int col) {
    auto* self = static_cast<CKG_TubesDialog*>(page);
    if (col == kTubeColMaxUserLevel && row >= 1 && row < kTubeRows) {
        self->ShowLevel(row, col, CheckMaxUserLevel(self->RowShown(row)));
    }
}

void CKG_TubesDialog::CheckMinLevel(void* page, int row, int col) {
    auto* self = static_cast<CKG_TubesDialog*>(page);
    if (col == kTubeColMinLevel && row >= 1 && row < kTubeRows) {
        // This static member has the same name as the model's free check function, so the
        // namespace qualifier is needed to call the free one.
        self->ShowLevel(row, col, cambiora::CheckMinLevel(self->RowShown(row)));
    }
}

} // namespace cambiora
