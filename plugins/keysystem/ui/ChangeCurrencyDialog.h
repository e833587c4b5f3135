// "Change Currency": the reader's new currency with its decimals, and the old currency whose
// key credit the reader converts, with its decimals, the conversion factor (new to old) and
// the two flags. Edits values only; the mode model encodes them after OK.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/ModeModel.h"
#include "uikit/dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tolvane {

class CTLNChangeCurrencyDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CTLNChangeCurrencyDialog(QWidget* parent = nullptr);

    void SetValues(const CurrencyExchangeDialogValues& values, const QString& newCurrencyText);
    // The list's entries, in the file's order.
    void SetCurrencyNames(const std::vector<std::string>& names);
    // What the user chose (after OK).
    const CurrencyExchangeDialogValues& Values() const { return values_; }
    // Takes the values on OK; false keeps the dialog open (after the range message) so what
    // was typed can be mended.
    void SetTake(std::function<bool(const CurrencyExchangeDialogValues&)> take) {
        take_ = std::move(take);
    }

    void OnEnableConversion();

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    CurrencyExchangeDialogValues values_;
    std::function<bool(const CurrencyExchangeDialogValues&)> take_;
    QString newCurrencyText_;
    QString newDecimalsText_;
    QString factorText_;
    QString oldDecimalsText_;
    bool enable_ = false;
    bool convertAll_ = false;

    QLabel* newCurrency_;
    QLabel* newDecimals_;
    QComboBox* oldCurrency_;
    QLineEdit* oldDecimals_;
    QLineEdit* factor_;
    QCheckBox* enableBox_;
    QCheckBox* convertAllBox_;
};

} // namespace tolvane
