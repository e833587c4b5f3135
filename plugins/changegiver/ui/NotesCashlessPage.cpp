/*
 * Builds the Notes/CashLess page and moves its values between the controls and the main window's
 * image. Reader type, key flag and the two cashless amounts go through DoDataExchange into
 * values_, while the notes grid is copied by hand. ImageToControls reads the notes with ReadNotes
 * and fills both the exchanged values and the grid. ControlsToImage gathers both back into a
 * KGNotes and hands it to StoreNotes. A note value is checked twice: once as it is typed in a grid
 * cell, and again when the page is stored.
 */
#include "ui/NotesCashlessPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/KGTexts.h"
#include "pluginsupport/GridCellDouble.h"
#include "ui/KGMainDialog.h"
#include "ui/KGMoneyExchange.h"
#include "ui/KGPageParts.h"
#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "uikit/data_exchange.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

constexpr std::uint32_t kNotesTemplate = 14005;
// The grid has one row per note plus the fixed head row. Note n sits in row n, so the notes array
// is indexed with row - 1.
constexpr int kNoteRows = static_cast<int>(image::kNoteCount) + 1;

// Registers the page's factory for its slot during static initialisation. This factory ignores the
// window it is passed.
const CKGPageRegistration kNotesRegistration(KGPageSlot::NotesCashless, [](CKGMainDialog&) {
    return new CKG_NotesCashlessDialog();
});

} // namespace

CKG_NotesCashlessDialog::CKG_NotesCashlessDialog() : CKGPage(KGPageSlot::NotesCashless) {
    auto* layout = new QGridLayout(this);

    auto* readerBox = WithId(new QGroupBox(this), kNotesReaderGroup);
    auto* readerLayout = new QVBoxLayout(readerBox);
    auto* typeBox = WithId(new QGroupBox(readerBox), kNotesTypeGroup);
    readerType_ = WithId(new QComboBox(typeBox), kNotesType);
    // Three reader types are taken in order from kIdsReaderTypeFirst. The chosen list index is
    // what DDX_CBIndex exchanges with values_.readerType.
    AddTextItems(readerType_, kIdsReaderTypeFirst, 3);
    (new QVBoxLayout(typeBox))->addWidget(readerType_);
    keyNeeded_ = WithId(new QCheckBox(readerBox), kNotesKeyNeeded);
    auto* gridBox = WithId(new QGroupBox(readerBox), kNotesGridGroup);
    grid_ = WithId(new uikit::CGridCtrl(gridBox), kNotesGrid);
    (new QVBoxLayout(gridBox))->addWidget(grid_);
    readerLayout->addWidget(typeBox);
    readerLayout->addWidget(keyNeeded_);
    readerLayout->addWidget(gridBox, 1);

    auto* cashless = WithId(new QGroupBox(this), kNotesCashlessGroup);
    auto* cashlessLayout = new QGridLayout(cashless);
    bonus_ = WithId(new QLineEdit(cashless), kNotesBonus);
    minCharge_ = WithId(new QLineEdit(cashless), kNotesMinCharge);
    cashlessLayout->addWidget(ControlLabel(cashless, kNotesBonus), 0, 0);
    cashlessLayout->addWidget(bonus_, 0, 1);
    cashlessLayout->addWidget(ControlLabel(cashless, kNotesMinCharge), 1, 0);
    cashlessLayout->addWidget(minCharge_, 1, 1);
    cashlessLayout->setRowStretch(2, 1);

    layout->addWidget(readerBox, 0, 0);
    layout->addWidget(cashless, 0, 1);
    // The texts are applied after every control exists, because they are set by control id under
    // the page's template. The grid's heads are not dialog texts and are set in InitNotesGrid.
    KGResources().ApplyDialogTexts(this, kNotesTemplate);
    InitNotesGrid();
}

CKG_NotesCashlessDialog::~CKG_NotesCashlessDialog() = default;

void CKG_NotesCashlessDialog::InitNotesGrid() {
    grid_->SetRowCount(kNoteRows);
    grid_->SetColumnCount(3);
    grid_->SetFixedRowCount(1);
    grid_->SetFixedColumnCount(1);
    grid_->SetDefaultBkColour(QColor(255, 255, 224));
    for (int r = 0; r < kNoteRows; ++r) {
        grid_->SetRowHeight(r, 20);
        // The fixed first column shows the row number: 0 in the head cell and 1 upward for the
        // notes.
        grid_->SetItemText(r, 0, QString::number(r));
    }
    const std::uint32_t heads[] = {kIdsHeadNote, kIdsHeadValue, kIdsHeadEnable};
    for (int c = 0; c < 3; ++c) {
        grid_->SetColumnWidth(c, 50);
        grid_->SetItemText(0, c, Text(heads[c]));
    }
    for (int r = 1; r < kNoteRows; ++r) {
        // Every value cell calls back OnNoteValueEdited with this page as the void pointer, which
        // that function casts back.
        grid_->SetCellType<uikit::CGridCellCallback<CGridCellDouble>>(r, 1)->SetCallback(
            &CKG_NotesCashlessDialog::OnNoteValueEdited, this);
        grid_->SetCellType<uikit::CGridCellCheck>(r, 2);
    }
    grid_->WidenColumnsToFitFixedCells();
}

void CKG_NotesCashlessDialog::OnNoteValueEdited(void* page, int row, int col) {
    auto* self = static_cast<CKG_NotesCashlessDialog*>(page);
    // Only the value cells of note rows are checked. Without a main window there are no decimals
    // to check against.
    if (col != 1 || row < 1 || row >= kNoteRows || self->MainWindow() == nullptr) {
        return;
    }
    // A note's value holds 16 bits: a larger amount is refused where it was typed.
    RefuseTypedMoney(self, self->grid_, row, col, self->NoteValueField(row), 16,
                     self->MainWindow()->Image().Decimals());
}

// Builds a field name for refusal messages from the grid's own heads. For row 3 it is the first
// column's head, then 3, then the value column's head.
QString CKG_NotesCashlessDialog::NoteValueField(int row) const {
    return QStringLiteral("%1 %2, %3")
        .arg(grid_->GetItemText(0, 0).simplified())
        .arg(row)
        .arg(grid_->GetItemText(0, 1).simplified());
}

void CKG_NotesCashlessDialog::DoDataExchange(uikit::CDataExchange& dx) {
    // Money amounts are shown and read at the image's decimals. Without a main window, 0 decimals
    // is used.
    const unsigned decimals = MainWindow() ? MainWindow()->Image().Decimals() : 0;
    uikit::DDX_CBIndex(dx, readerType_, values_.readerType);
    uikit::DDX_Check(dx, keyNeeded_, values_.keyNeeded);
    DDX_Money32(dx, bonus_, values_.bonusAmount, decimals);
    DDX_Money32(dx, minCharge_, values_.minimumCharge, decimals);
}

void CKG_NotesCashlessDialog::ImageToControls() {
    // values_ is replaced as a whole, so the non-grid members are fresh before UpdateData(false)
    // writes them to the controls.
    values_ = ReadNotes(MainWindow()->Image());
    for (int r = 1; r < kNoteRows; ++r) {
        const KGNote& note = values_.notes[static_cast<std::size_t>(r - 1)];
        grid_->SetItemText(r, 1, QString::fromStdString(note.value));
        grid_->SetCheck(r, 2, note.enabled);
    }
    UpdateData(false);
    update();
}

bool CKG_NotesCashlessDialog::ControlsToImage() {
    // The grid is gathered and checked even when UpdateData fails, so a refused note can still get
    // focus. In that case ok keeps the result false.
    bool ok = UpdateData(true);
    KGNotes entered = values_;
    for (int r = 1; r < kNoteRows; ++r) {
        KGNote& note = entered.notes[static_cast<std::size_t>(r - 1)];
        note.value = grid_->GetItemText(r, 1).toStdString();
        note.enabled = grid_->GetCheck(r, 2);
    }
    // A returned value is the refused note's row: its message is shown and its value cell gets
    // focus.
    if (const std::optional<int> refused = StoreNotes(MainWindow()->Image(), entered)) {
        if (ok) { // one message per store
            uikit::MessageBox(this,
                              MoneyFieldRangeMessage(NoteValueField(*refused), 16,
                                                     MainWindow()->Image().Decimals()),
                              uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        }
        grid_->SetFocusCell(*refused, 1);
        return false;
    }
    // values_ changes only after StoreNotes accepted the notes. On a refusal it keeps the previous
    // values.
    values_ = entered;
    return ok;
}

} // namespace cambiora
