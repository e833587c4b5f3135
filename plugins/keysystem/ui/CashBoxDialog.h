// "Orvanta settings": the levels of the cash box's eight inputs, its multiplier, binary mode
// and display language, for a ModBus reader in Orvanta mode. Edits values only; the mode page
// takes them after OK.
#pragma once

#include <cstdint>

#include "uikit/dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tolvane {

class CTLNReaderTabDialog_CashBoxDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CTLNReaderTabDialog_CashBoxDialog(QWidget* parent = nullptr);

    std::uint16_t languageIndex = 0;
    int binaryMode = 0;
    QString languageText;
    std::uint8_t multiplier = 0;
    int inputLevel[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // 0 Low, 1 High

    QComboBox* LanguageBox() const { return language_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    void ExchangeLevels(uikit::CDataExchange& dx);

    QRadioButton* low_[8];
    QRadioButton* high_[8];
    QLineEdit* multiplierEdit_;
    QCheckBox* binary_;
    QComboBox* language_;
    bool languageListFilled_ = false;
};

} // namespace tolvane
