// The plug-in's settings dialog: masking of transponder codes, the extended EVA-DTS form,
// mass-production support with its three default settings files, the serial-number files,
// the recharge-key limit and "Ignore 120 prices". OK saves everything through CConfig;
// Cancel saves nothing.
#pragma once

#include <cstdint>

#include <QString>

#include "uikit/dialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace tolvane {

class CConfigDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CConfigDialog(QWidget* parent = nullptr);
    ~CConfigDialog() override;

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    // What a file edit with its browse button asks for.
    struct FileField {
        QLineEdit* edit;
        QPushButton* browse;
        QString* member;
        const char* extension;
        std::uint32_t filterId; // the dialog's filter text
    };

    // Loads the settings into the members and the controls (once, when first shown).
    void OnInitDialog();
    void OnMassProduction();
    void OnSeparateDeviceNumbers();
    void OnSeparateKeyNumbers();
    void EnableMassProductionFiles();
    // A serial-number file's edit and browse button follow its check box.
    static void EnableFile(int checked, QLineEdit* edit, QPushButton* browse);
    void OnBrowse(const FileField& field);

    QGroupBox* AddFileGroup(int groupId, const FileField& field);
    FileField Field(QLineEdit* edit, QPushButton* browse, QString* member, const char* extension,
                    std::uint32_t filterId);

    // Members, 0 or 1 for the check boxes.
    int maskCodes_ = 0;
    int extendedEva_ = 0;
    int massProduction_ = 0;
    QString modeFile_;
    QString priceFile_;
    QString validatorFile_;
    int separateDeviceNumbers_ = 0;
    QString deviceNumbersFile_;
    int separateKeyNumbers_ = 0;
    QString keyNumbersFile_;
    int limitRechargeKey_ = 0;
    int ignore120Prices_ = 0;

    bool initialised_ = false;

    QCheckBox* maskCodesBox_;
    QCheckBox* extendedEvaBox_;
    QGroupBox* massProductionGroup_;
    QCheckBox* massProductionBox_;
    QGroupBox* modeGroup_;
    QGroupBox* priceGroup_;
    QLineEdit* modeEdit_;
    QLineEdit* priceEdit_;
    QLineEdit* validatorEdit_;
    QPushButton* modeBrowse_;
    QPushButton* priceBrowse_;
    QPushButton* validatorBrowse_;
    QGroupBox* deviceNumbersGroup_;
    QCheckBox* deviceNumbersBox_;
    QLineEdit* deviceNumbersEdit_;
    QPushButton* deviceNumbersBrowse_;
    QGroupBox* keyNumbersGroup_;
    QCheckBox* keyNumbersBox_;
    QLineEdit* keyNumbersEdit_;
    QPushButton* keyNumbersBrowse_;
    QCheckBox* limitRechargeBox_;
    QCheckBox* ignore120Box_;
};

} // namespace tolvane
