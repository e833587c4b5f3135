// The "Mode" tab of the reader page: a thin view over CModeDialogModel. It shows the reader's
// identification, mode of operation, currency, amounts and options, enables what the reader's
// kind, firmware and mode allow (the rules are the model's), collects the user's edits into the
// model, and runs the page's own buttons: the currency exchange, the codes and Orvanta
// dialogs, and saving and loading a mode settings file. It never talks to the reader: the
// window's poll cycle and commands read and write the model on their workers.
#pragma once

#include <array>
#include <functional>

#include "model/ModeModel.h"
#include "ui/TLNPage.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class CSxGroupBox;

namespace tolvane {

class CTolvaneNewDialog;

class CTLNReaderTabDialog_ModeDialog : public CTLNPage {
    Q_OBJECT
public:
    explicit CTLNReaderTabDialog_ModeDialog(CModeDialogModel& model);
    ~CTLNReaderTabDialog_ModeDialog() override;

    CModeDialogModel& ModeModel() const { return static_cast<CModeDialogModel&>(*Model()); }

    // Reads the currency list (a missing list is said once per page) and fills the list.
    void InitPage() override;
    bool ShowPage() override;
    bool CollectEdits() override;
    void DisableControls() override;
    void EnableAsShown() override { EnableControls(true); }
    void EnableControls(bool enable);
    // The amount fields: "Max Recharge", "Recharge Unit", "Bail / Pre-Charge, Value".
    QString FieldName(const FieldPlace& place) const override;

    // The buttons and the handlers of the page.
    void SaveModeFile();
    void OnLoad();
    void OnChangeCurrency();
    void OnParallelSettings();
    void OnBackupRestoreCodes();
    void OnChangeCodes();
    void OnModeRadio();
    void OnVendingRadio(int choice);
    void OnPriceManagement(int choice);
    void OnBailEnable();
    void OnIsoCodeFocus();
    // ModBus Orvanta mode: a code typed beyond its maximum is warned about.
    void OnOrvantaCodeEdited(const QString& text, std::uint32_t maximum, std::uint32_t warningId);

    // Where the currency list is read from, when no window gives it (tests).
    void SetCurrencyListPath(std::string path) { currencyListPath_ = std::move(path); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The reader as the page last showed it: the model is the poll worker's between reloads.
    bool shownExtendedReader_ = false;
    bool shownOrvanta_ = false; // a ModBus reader in Orvanta mode
    // The page greyed as the model stood when the page was last enabled: greying comes from
    // the window at any time (a lost ping, a command, closing), when the model is not its own.
    ModeEnabling greyed_;
    CSxGroupBox* Box(int id, const QColor& color);
    void ShowLoadMessages(const ModeLoadReport& report);
    // The lines that name the amounts `changed` of this page.
    QString ChangedAmountLines(const std::vector<AmountChange>& changed) const;
    // The settings dialogs of the "Parallel Settings" button, each on the model's values: the
    // values go in, and come back after OK.
    void RunParallelMonoSettings();
    void RunParallelMultiSettings();
    void RunOrvantaSettings();
    void ShowModel();
    void SetMaxRechargeCaption();
    void ApplyEnabling(const ModeEnabling& r, bool e);

    std::string currencyListPath_;
    bool currencyListSaid_ = false;
    bool isoWarningShown_ = false;
    QString shownIso_; // the ISO code's text as last shown

    QLineEdit* serial_;
    QLineEdit* operator_;
    QLineEdit* location_;
    QLineEdit* machine_;
    QLineEdit* machineSerial_;
    QCheckBox* changeCodes_;
    QPushButton* backupRestore_;
    std::array<QRadioButton*, 5> modes_{};
    QComboBox* currency_;
    QLineEdit* maxRecharge_;
    QLineEdit* baseValue_;
    QLineEdit* rechargeUnit_;
    QLineEdit* iso_;
    std::array<QRadioButton*, 3> vending_{};
    QLineEdit* time_;
    std::array<QRadioButton*, 2> failure_{};
    std::array<QCheckBox*, kKeyClassCount> keys_{};
    QLineEdit* mdbTimeout_;
    std::array<QRadioButton*, 3> price_{};
    std::array<QRadioButton*, 2> priceError_{};
    QCheckBox* bailEnable_;
    std::array<QRadioButton*, 2> bailMode_{};
    QLineEdit* bailValue_;
    QCheckBox* gorlund_;
    QComboBox* mdbAddress_;
    QCheckBox* signalEmptyKey_;
    QPushButton* changeCurrency_;
    QPushButton* parallelSettings_;
    QPushButton* save_;
    QPushButton* load_;
};

} // namespace tolvane
