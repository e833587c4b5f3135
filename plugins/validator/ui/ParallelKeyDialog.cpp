/*
 * Builds a dialog of three group boxes, each a row of eight check boxes numbered 1 to 8 over bits
 * 0 to 7, with OK and Cancel below. Every show loads the public bytes into the boxes, greying and
 * clearing bits 6 and 7. OK rebuilds each byte from its six editable boxes and ends the dialog. A
 * caller therefore sets bytes, runs the dialog and reads bytes back after OK.
 */
#include "ui/ParallelKeyDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/PageTextIds.h"
#include "ui/ValidatorTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// Control ids of the three row groups, indexed by row as bytes is.
constexpr int kGroupIds[3] = {7276, 7277, 7286};
// Check box ids from the box labelled 1 (bit 0) to the one labelled 8 (bit 7).
constexpr int kBoxIds[3][8] = {{7275, 7274, 7273, 7272, 7271, 7270, 7269, 7268},
                               {7285, 7284, 7283, 7282, 7281, 7280, 7279, 7278},
                               {7294, 7293, 7292, 7291, 7290, 7289, 7288, 7287}};
// Boxes for bits 0 to 5 are editable. Boxes 7 and 8 are shown disabled and unchecked, and OK
// writes those bits as 0: a byte 0xFF shows boxes 1 to 6 checked and comes back from OK as 0x3F.
constexpr int kEditableBits = 6;

} // namespace

CQV7_ParallelKeyDialog::CQV7_ParallelKeyDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard) {
    uikit::SetControlId(this, int(kParallelKeyTemplate));
    auto* layout = new QVBoxLayout(this);
    for (int row = 0; row < 3; ++row) {
        auto* group = new QGroupBox(this);
        uikit::SetControlId(group, kGroupIds[row]);
        auto* grid = new QGridLayout(group);
        for (int bit = 0; bit < 8; ++bit) {
            auto* box = new QCheckBox(group);
            uikit::SetControlId(box, kBoxIds[row][bit]);
            grid->addWidget(box, 0, bit, Qt::AlignHCenter);
            // The label under each box numbers it from 1, so box n stands for bit n-1.
            grid->addWidget(new QLabel(QString::number(bit + 1), group), 1, bit, Qt::AlignHCenter);
            boxes_[std::size_t(row)][std::size_t(bit)] = box;
        }
        layout->addWidget(group);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    uikit::SetControlId(ok, 1);
    uikit::SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    ValidatorResources().ApplyDialogTexts(this, kParallelKeyTemplate);
}

// Runs on each show, so bytes set between runs are reflected; bits 6 and 7 stay unchecked even
// when they are set in bytes.
void CQV7_ParallelKeyDialog::showEvent(QShowEvent* event) {
    for (std::size_t row = 0; row < 3; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
            QCheckBox* box = boxes_[row][std::size_t(bit)];
            const bool editable = bit < kEditableBits;
            box->setEnabled(editable);
            box->setChecked(editable && ((bytes[row] >> bit) & 1u) != 0);
        }
    }
    uikit::CDialog::showEvent(event);
}

// Each byte starts from 0 and only the editable boxes are collected, so bits 6 and 7 are cleared
// whatever they held before.
void CQV7_ParallelKeyDialog::OnOK() {
    for (std::size_t row = 0; row < 3; ++row) {
        std::uint8_t value = 0;
        for (int bit = 0; bit < kEditableBits; ++bit) {
            if (boxes_[row][std::size_t(bit)]->isChecked()) {
                value = std::uint8_t(value | (1u << bit));
            }
        }
        bytes[row] = value;
    }
    EndDialog(uikit::IDOK);
}

} // namespace qv4hd
