/*
 * Builds and runs the currency-change dialog. SetValues and SetCurrencyNames load a
 * CurrencyExchangeDialogValues and the old-currency list before the dialog is shown. showEvent
 * pushes the text members into the controls and selects the old currency, and OnOK reads the
 * controls back into values_. The QString and bool members sit between the two: DoDataExchange
 * copies them to or from the controls, depending on the UpdateData direction. On OK the filled
 * values go to the take_ callback when one is set; a refusal shows the range message and keeps the
 * dialog open, otherwise the dialog ends with IDOK and Values() holds the result.
 */
#include "ui/ChangeCurrencyDialog.h"

#include <QCheckBox>
#include <QComboBox>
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

// Each control is tagged with its resource id through WithId. The ApplyDialogTexts call at the end
// fills texts by those ids, so it has to run after every labelled widget exists.
CTLNChangeCurrencyDialog::CTLNChangeCurrencyDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard),
      newCurrency_(WithId(new QLabel(this), currency_dialog::kNewCurrency)),
      newDecimals_(WithId(new QLabel(this), currency_dialog::kNewDecimals)),
      oldCurrency_(WithId(new QComboBox(this), currency_dialog::kOldCurrency)),
      oldDecimals_(WithId(new QLineEdit(this), currency_dialog::kOldDecimals)),
      factor_(WithId(new QLineEdit(this), currency_dialog::kFactor)),
      enableBox_(WithId(new QCheckBox(this), currency_dialog::kEnable)),
      convertAllBox_(WithId(new QCheckBox(this), currency_dialog::kConvertAll)) {
    auto* layout = new QVBoxLayout(this);
    // Builds one group box with a two-row grid: row 0 holds the currency label and field, row 1
    // the decimals label and field. The fields are the member controls, which the grid reparents
    // into the box.
    auto pair = [this](int boxId, int label1, QWidget* field1, int label2, QWidget* field2) {
        auto* box = WithId(new QGroupBox(this), boxId);
        auto* grid = new QGridLayout(box);
        grid->addWidget(WithId(new QLabel(box), label1), 0, 0);
        grid->addWidget(field1, 0, 1);
        grid->addWidget(WithId(new QLabel(box), label2), 1, 0);
        grid->addWidget(field2, 1, 1);
        return box;
    };
    layout->addWidget(pair(currency_dialog::kNewBox, currency_dialog::kNewCurrencyLabel,
                           newCurrency_, currency_dialog::kNewDecimalsLabel, newDecimals_));
    layout->addWidget(pair(currency_dialog::kOldBox, currency_dialog::kOldCurrencyLabel,
                           oldCurrency_, currency_dialog::kOldDecimalsLabel, oldDecimals_));
    auto* factorBox = WithId(new QGroupBox(this), currency_dialog::kFactorBox);
    auto* factorLayout = new QHBoxLayout(factorBox);
    factorLayout->addWidget(factor_);
    // The exponent is never shown: the factor is typed with its decimals.
    factorLayout->addWidget(WithId(new QLabel(factorBox), currency_dialog::kExponentLabel));
    factorLayout->addWidget(WithId(new QLabel(factorBox), currency_dialog::kExponent));
    // Both exponent widgets are looked up by id inside factorBox and hidden. They keep their ids
    // for ApplyDialogTexts, but the layout gives them no space.
    for (int id : {currency_dialog::kExponentLabel, currency_dialog::kExponent}) {
        uikit::FindControl(factorBox, id)->hide();
    }
    layout->addWidget(factorBox);
    layout->addWidget(enableBox_);
    layout->addWidget(convertAllBox_);
    AddOkCancel(this, layout);
    KeySystemResources().ApplyDialogTexts(this, kChangeCurrencyTemplate);
    // Only user clicks reach OnEnableConversion, since QCheckBox::clicked is not emitted by
    // setChecked during the data exchange.
    connect(enableBox_, &QCheckBox::clicked, this, &CTLNChangeCurrencyDialog::OnEnableConversion);
}

// Only stores the values; nothing reaches the controls until showEvent calls UpdateData(false), so
// this must be called before the dialog is shown. The std::string fields are read as UTF-8.
void CTLNChangeCurrencyDialog::SetValues(const CurrencyExchangeDialogValues& values,
                                         const QString& newCurrencyText) {
    values_ = values;
    newCurrencyText_ = newCurrencyText;
    newDecimalsText_ = QString::fromStdString(values.newDecimalsText);
    factorText_ = QString::fromStdString(values.factorText);
    oldDecimalsText_ = QString::fromStdString(values.oldDecimalsText);
    enable_ = values.conversionEnabled;
    convertAll_ = values.convertAll;
}

// Replaces the whole list, so entry i is names[i]; this is the index that oldCurrencyIndex refers
// to.
void CTLNChangeCurrencyDialog::SetCurrencyNames(const std::vector<std::string>& names) {
    oldCurrency_->clear();
    for (const std::string& name : names) {
        oldCurrency_->addItem(QString::fromStdString(name));
    }
}

void CTLNChangeCurrencyDialog::showEvent(QShowEvent* event) {
    UpdateData(false);
    // An old currency beyond the list selects nothing (and OK keeps it).
    oldCurrency_->setCurrentIndex(values_.oldCurrencyIndex <
                                          static_cast<std::uint32_t>(oldCurrency_->count())
                                      ? static_cast<int>(values_.oldCurrencyIndex)
                                      : -1);
    // Convert-all is editable only for a nonzero deviceKind; for kind 0, OnOK derives it from the
    // enable flag instead.
    convertAllBox_->setEnabled(values_.deviceKind != 0);
    uikit::CDialog::showEvent(event);
}

void CTLNChangeCurrencyDialog::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_Text(dx, newCurrency_, newCurrencyText_);
    uikit::DDX_Text(dx, newDecimals_, newDecimalsText_);
    uikit::DDX_Text(dx, oldDecimals_, oldDecimalsText_);
    uikit::DDX_Text(dx, factor_, factorText_);
    uikit::DDX_Check(dx, enableBox_, enable_);
    uikit::DDX_Check(dx, convertAllBox_, convertAll_);
}

// Acts only for deviceKind 0: unticking enable sets the factor to "0", while ticking leaves it as
// it is. UpdateData(true) first captures everything typed so far, so the write-back does not lose
// it.
void CTLNChangeCurrencyDialog::OnEnableConversion() {
    if (values_.deviceKind != 0) {
        return;
    }
    UpdateData(true);
    if (!enable_) {
        factorText_ = QStringLiteral("0");
    }
    UpdateData(false);
}

// A refused field makes UpdateData(true) fail, and the dialog stays open with values_ untouched.
// Texts are trimmed before they are stored, e.g. " 1.5 " becomes "1.5".
void CTLNChangeCurrencyDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    values_.factorText = factorText_.trimmed().toStdString();
    values_.oldDecimalsText = oldDecimalsText_.trimmed().toStdString();
    values_.conversionEnabled = enable_;
    // Example: deviceKind 0 with enable ticked gives convertAll true whatever the box shows; for a
    // nonzero kind the box's own tick is used.
    values_.convertAll = values_.deviceKind != 0 ? convertAll_ : enable_;
    // With no selection (index -1), the earlier oldCurrencyIndex is kept.
    if (oldCurrency_->currentIndex() >= 0) {
        values_.oldCurrencyIndex = static_cast<std::uint32_t>(oldCurrency_->currentIndex());
    }
    // take_ is optional; without it, any values are accepted. A refusal names the 0 to 4294967.295
    // range and selects the factor text so it can be retyped.
    if (take_ && !take_(values_)) {
        uikit::MessageBox(
            this, Text(kIdsEnterNumber).arg(QStringLiteral("0"), QStringLiteral("4294967.295")));
        factor_->setFocus();
        factor_->selectAll();
        return;
    }
    EndDialog(uikit::IDOK);
}

} // namespace tolvane
