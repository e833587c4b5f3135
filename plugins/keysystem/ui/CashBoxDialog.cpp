/*
 * Builds the cash box settings dialog: eight inputs with a low or high choice each, a multiplier,
 * a binary-mode check and an editable language list. The data exchange ties them to the public
 * fields. Every show loads the fields, and the list is filled on the first show. OnOK reads the
 * values without range checks, warns about a multiplier out of range and clamps it into range. It
 * then matches the typed language to a list index and writes the corrected values back before
 * closing.
 */
#include "ui/CashBoxDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <pluginsupport/SxGroupBox.h>

#include "model/KeySystemTextIds.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

// The five language texts use consecutive ids starting at kIdsLanguageItalian.
constexpr int kLanguages = 5;
constexpr int kMinMultiplier = 1;
constexpr int kMaxMultiplier = 10;

} // namespace

CTLNReaderTabDialog_CashBoxDialog::CTLNReaderTabDialog_CashBoxDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard) {
    auto* layout = new QVBoxLayout(this);
    CSxGroupBox* inputs = ColouredGroupBox(this, kCashBoxTemplate, cashbox_dialog::kInputsBox,
                                           QColor(0, 0, 255), 500, 2);
    auto* inputsLayout = new QGridLayout(inputs);
    inputsLayout->setContentsMargins(8, 16, 8, 6);
    // The eight input boxes fill two rows of four. Input i goes to row i / 4 and column i % 4, so
    // input 5 sits at row 1, column 1.
    for (int i = 0; i < 8; ++i) {
        CSxGroupBox* box = ColouredGroupBox(inputs, kCashBoxTemplate, cashbox_dialog::kInputBox[i],
                                            QColor(115, 115, 255), 500, 1);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(6, 14, 6, 4);
        low_[i] = WithId(new QRadioButton(box), cashbox_dialog::kLow[i]);
        high_[i] = WithId(new QRadioButton(box), cashbox_dialog::kHigh[i]);
        auto* group = new QButtonGroup(box); // each input its own radio group
        group->addButton(low_[i]);
        group->addButton(high_[i]);
        boxLayout->addWidget(low_[i]);
        boxLayout->addWidget(high_[i]);
        inputsLayout->addWidget(box, i / 4, i % 4);
    }
    layout->addWidget(inputs);
    auto* row = new QHBoxLayout;
    CSxGroupBox* multiplierBox = ColouredGroupBox(
        this, kCashBoxTemplate, cashbox_dialog::kMultiplierBox, QColor(0, 255, 0), 500, 2);
    auto* multiplierLayout = new QVBoxLayout(multiplierBox);
    multiplierLayout->setContentsMargins(6, 14, 6, 4);
    multiplierEdit_ = WithId(new QLineEdit(multiplierBox), cashbox_dialog::kMultiplier);
    multiplierLayout->addWidget(multiplierEdit_);
    CSxGroupBox* languageBox = ColouredGroupBox(
        this, kCashBoxTemplate, cashbox_dialog::kLanguageBox, QColor(115, 115, 255), 500, 2);
    auto* languageLayout = new QVBoxLayout(languageBox);
    languageLayout->setContentsMargins(6, 14, 6, 4);
    language_ = WithId(new QComboBox(languageBox), cashbox_dialog::kLanguage);
    language_->setEditable(true);
    languageLayout->addWidget(language_);
    binary_ = WithId(new QCheckBox(this), cashbox_dialog::kBinaryMode);
    row->addWidget(multiplierBox);
    row->addWidget(binary_);
    row->addWidget(languageBox);
    layout->addLayout(row);
    AddOkCancel(this, layout);
    KeySystemResources().ApplyDialogTexts(this, kCashBoxTemplate);
}

void CTLNReaderTabDialog_CashBoxDialog::showEvent(QShowEvent* event) {
    // The language list is filled once; later shows only reload the values.
    if (!languageListFilled_) {
        languageListFilled_ = true;
        for (int i = 0; i < kLanguages; ++i) {
            language_->addItem(Text(kIdsLanguageItalian + static_cast<std::uint32_t>(i)));
        }
    }
    UpdateData(false);
    // The stored index chooses the list item after UpdateData. Any index of 5 or more leaves no
    // item selected and blanks the edit text.
    language_->setCurrentIndex(languageIndex < kLanguages ? languageIndex : -1);
    if (languageIndex >= kLanguages) {
        language_->setEditText(QString());
    }
    uikit::CDialog::showEvent(event);
}

void CTLNReaderTabDialog_CashBoxDialog::ExchangeLevels(uikit::CDataExchange& dx) {
    for (int i = 0; i < 8; ++i) {
        // Each input stores the index of its checked button, taken in the order low then high.
        uikit::DDX_Radio(dx, {low_[i], high_[i]}, inputLevel[i]);
    }
}

void CTLNReaderTabDialog_CashBoxDialog::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_Check(dx, binary_, binaryMode);
    uikit::DDX_CBString(dx, language_, languageText);
    // In this exchange the multiplier is range-checked from 1 to 10; OnOK reads it without bounds
    // instead.
    uikit::DDX_Text(dx, multiplierEdit_, multiplier, std::uint8_t{kMinMultiplier},
                    std::uint8_t{kMaxMultiplier});
    ExchangeLevels(dx);
}

// OnOK does not use DoDataExchange for reading. The multiplier is read unbounded and warned about,
// then clamped. The levels are read in their own exchange, so a failure recorded by the first
// exchange does not affect them.
void CTLNReaderTabDialog_CashBoxDialog::OnOK() {
    {
        // The values as typed: a multiplier outside 1 to 10 is said once, then brought into
        // the range; one that is no byte at all keeps the previous value.
        uikit::CDataExchange dx(this, true);
        uikit::DDX_Check(dx, binary_, binaryMode);
        uikit::DDX_CBString(dx, language_, languageText);
        uikit::DDX_Text(dx, multiplierEdit_, multiplier);
        if (!dx.Failed() && (multiplier < kMinMultiplier || multiplier > kMaxMultiplier)) {
            uikit::MessageBox(this, Text(kIdsEnterInteger).arg(kMinMultiplier).arg(kMaxMultiplier),
                              uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        }
        uikit::CDataExchange levels(this, true);
        ExchangeLevels(levels);
    }
    // Clamping brings the multiplier into range: 0 becomes 1 and 15 becomes 10. A value that
    // failed to read keeps what was stored before.
    if (multiplier < kMinMultiplier) {
        multiplier = kMinMultiplier;
    } else if (multiplier > kMaxMultiplier) {
        multiplier = kMaxMultiplier;
    }
    // The first list item that starts with the trimmed text, ignoring case, is chosen. Empty text
    // or text with no match chooses item 0.
    languageIndex = 0;
    const QString typed = languageText.trimmed();
    if (!typed.isEmpty()) {
        for (int i = 0; i < language_->count(); ++i) {
            if (language_->itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
                languageIndex = static_cast<std::uint16_t>(i);
                break;
            }
        }
    }
    // The clamped multiplier and the matched language are written back into the controls before
    // the base OnOK runs.
    UpdateData(false);
    language_->setCurrentIndex(languageIndex);
    uikit::CDialog::OnOK();
}

} // namespace tolvane
