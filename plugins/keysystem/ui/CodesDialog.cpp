/*
 * Builds the backup/restore codes dialog: six numeric edits in two group boxes, with current codes
 * on the left, old codes on the right and the two copy buttons between them. The caller sets the
 * six public members and reads them back after OK. DoDataExchange moves them between members and
 * edits, with range checks. OnBackup and OnRestore copy a whole set of three codes from one side
 * to the other: they read the edits, assign the members and write the edits back.
 */
#include "ui/CodesDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/KeySystemTextIds.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

CBackupRestoreCodesDialog::CBackupRestoreCodesDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard) {
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // Rows: operator, location, machine; the edits' order in edits_ follows the exchange.
    const int editIds[6] = {codes_dialog::kCurrentLocation, codes_dialog::kOldLocation,
                            codes_dialog::kCurrentMachine,  codes_dialog::kOldMachine,
                            codes_dialog::kCurrentOperator, codes_dialog::kOldOperator};
    // The edits are created without a parent; the grid inside group() reparents each into its box.
    for (int i = 0; i < 6; ++i) {
        edits_[i] = new QLineEdit;
        uikit::SetControlId(edits_[i], editIds[i]);
    }
    // Lays out rows in the order operator, location, machine, while edits_ is indexed location,
    // machine, operator. The calls below therefore pass the edits in row order, e.g. edits_[4]
    // (current operator) goes to row 0.
    auto group = [&](int boxId, const int labels[3], QLineEdit* operatorEdit, QLineEdit* location,
                     QLineEdit* machine) {
        auto* box = new QGroupBox(this);
        uikit::SetControlId(box, boxId);
        auto* grid = new QGridLayout(box);
        QLineEdit* rows[3] = {operatorEdit, location, machine};
        for (int r = 0; r < 3; ++r) {
            auto* label = new QLabel(box);
            uikit::SetControlId(label, labels[r]);
            grid->addWidget(label, r, 0);
            grid->addWidget(rows[r], r, 1);
        }
        return box;
    };
    const int currentLabels[3] = {codes_dialog::kCurrentOperatorLabel,
                                  codes_dialog::kCurrentLocationLabel,
                                  codes_dialog::kCurrentMachineLabel};
    const int oldLabels[3] = {codes_dialog::kOldOperatorLabel, codes_dialog::kOldLocationLabel,
                              codes_dialog::kOldMachineLabel};
    groups->addWidget(
        group(codes_dialog::kCurrentBox, currentLabels, edits_[4], edits_[0], edits_[2]));
    auto* copy = new QVBoxLayout;
    auto* backup = new QPushButton(this);
    auto* restore = new QPushButton(this);
    uikit::SetControlId(backup, codes_dialog::kBackup);
    uikit::SetControlId(restore, codes_dialog::kRestore);
    // Stretches above and below keep the two buttons vertically centred between the boxes.
    copy->addStretch();
    copy->addWidget(backup);
    copy->addWidget(restore);
    copy->addStretch();
    groups->addLayout(copy);
    groups->addWidget(group(codes_dialog::kOldBox, oldLabels, edits_[5], edits_[1], edits_[3]));
    layout->addLayout(groups);
    AddOkCancel(this, layout);
    KeySystemResources().ApplyDialogTexts(this, kBackupRestoreTemplate);
    connect(backup, &QPushButton::clicked, this, &CBackupRestoreCodesDialog::OnBackup);
    connect(restore, &QPushButton::clicked, this, &CBackupRestoreCodesDialog::OnRestore);
}

// Location and operator accept 0 to 65535 and machine accepts 0 to 255. Each edits_ index here
// must match its position in editIds in the constructor.
void CBackupRestoreCodesDialog::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_Text(dx, edits_[0], currentLocation, 0u, 65535u);
    uikit::DDX_Text(dx, edits_[1], oldLocation, 0u, 65535u);
    uikit::DDX_Text(dx, edits_[2], currentMachine, 0u, 255u);
    uikit::DDX_Text(dx, edits_[3], oldMachine, 0u, 255u);
    uikit::DDX_Text(dx, edits_[4], currentOperator, 0u, 65535u);
    uikit::DDX_Text(dx, edits_[5], oldOperator, 0u, 65535u);
}

// All three old codes are overwritten together, and the write-back then shows the copied values in
// the right-hand edits.
void CBackupRestoreCodesDialog::OnBackup() {
    UpdateData(true); // a refused entry is said; the copy uses the fields as they are
    oldLocation = currentLocation;
    oldMachine = currentMachine;
    oldOperator = currentOperator;
    UpdateData(false);
}

// Mirror of OnBackup: the old codes overwrite the current ones, which are then shown in the
// left-hand edits.
void CBackupRestoreCodesDialog::OnRestore() {
    UpdateData(true);
    currentLocation = oldLocation;
    currentMachine = oldMachine;
    currentOperator = oldOperator;
    UpdateData(false);
}

} // namespace tolvane
