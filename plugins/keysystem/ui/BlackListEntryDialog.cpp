/*
 * Builds the modal dialog for a black-list serial: a coordinates box holding row and column edits,
 * a serial edit below it, and OK and Cancel, with texts taken from the key system resources. The
 * data exchange ties the three edits to the public serial, row and column fields. The first show
 * loads those fields into the edits; every show then puts the focus on the serial.
 */
#include "ui/BlackListEntryDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/KeySystemTextIds.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/data_exchange.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

// Gives the group box a vertical layout holding one line edit tagged with `id`, and returns the
// edit so the caller can keep it for the data exchange.
QLineEdit* EditIn(QGroupBox* box, int id) {
    auto* layout = new QVBoxLayout(box);
    auto* edit = WithId(new QLineEdit(box), id);
    layout->addWidget(edit);
    return edit;
}

} // namespace

CBlackListEntryDialog::CBlackListEntryDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard) {
    SetTemplateSize(145, 123);
    auto* layout = new QVBoxLayout(this);
    auto* coordinates = WithId(new QGroupBox(this), black_list_entry::kCoordinatesBox);
    auto* coordinatesLayout = new QHBoxLayout(coordinates);
    auto* rowBox = WithId(new QGroupBox(coordinates), black_list_entry::kRowBox);
    auto* columnBox = WithId(new QGroupBox(coordinates), black_list_entry::kColumnBox);
    row_ = EditIn(rowBox, black_list_entry::kRow);
    column_ = EditIn(columnBox, black_list_entry::kColumn);
    coordinatesLayout->addWidget(rowBox);
    coordinatesLayout->addWidget(columnBox);
    auto* serialBox = WithId(new QGroupBox(this), black_list_entry::kSerialBox);
    serial_ = EditIn(serialBox, black_list_entry::kSerial);
    layout->addWidget(coordinates);
    layout->addWidget(serialBox);
    AddOkCancel(this, layout);
    KeySystemResources().ApplyDialogTexts(this, kBlackListEntryTemplate);
    // The coordinates box, its two inner boxes and both edits stay greyed, so only the serial can
    // be typed; the data exchange still moves the row and column values.
    for (QWidget* w : {static_cast<QWidget*>(coordinates), static_cast<QWidget*>(rowBox),
                       static_cast<QWidget*>(columnBox), static_cast<QWidget*>(row_),
                       static_cast<QWidget*>(column_)}) {
        w->setEnabled(false);
    }
}

void CBlackListEntryDialog::DoDataExchange(uikit::CDataExchange& dx) {
    // The ranges passed are serial 1 to 4294967295 (every unsigned 32-bit value but zero), row 1
    // to 20 and column 1 to 5.
    uikit::DDX_Text(dx, serial_, serial, 1u, 4294967295u);
    uikit::DDX_Text(dx, row_, row, std::uint8_t{1}, std::uint8_t{20});
    uikit::DDX_Text(dx, column_, column, std::uint8_t{1}, std::uint8_t{5});
}

void CBlackListEntryDialog::showEvent(QShowEvent* event) {
    uikit::CDialog::showEvent(event);
    // The fields go into the edits only on the first show, so showing the dialog again does not
    // overwrite what is already in the edits.
    if (!shown_) {
        shown_ = true;
        UpdateData(false);
    }
    // Selecting the whole serial means the first key typed replaces the default value.
    serial_->setFocus();
    serial_->selectAll();
}

} // namespace tolvane
