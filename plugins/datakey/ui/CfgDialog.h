// The plug-in's settings dialog: the extended EVA-DTS form and the default export folder (with
// the folder chooser); masking and production support are shown but cannot be changed. OK saves
// through CConfig; Cancel saves nothing.
#pragma once

#include <QString>

#include "uikit/dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tallivon {

class CCfgDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CCfgDialog(QWidget* parent = nullptr);
    ~CCfgDialog() override;

    QLineEdit* PathEdit() const { return pathEdit_; }
    QCheckBox* ExtendedEvaBox() const { return extendedEvaBox_; }
    QCheckBox* MaskCodesBox() const { return maskCodesBox_; }
    QCheckBox* ProductionBox() const { return productionBox_; }
    QPushButton* BrowseButton() const { return browse_; }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnBrowse();

    int maskCodes_ = 0;
    int production_ = 0;
    int extendedEva_ = 0;
    QString downloadPath_;
    bool initialised_ = false;

    QCheckBox* maskCodesBox_;
    QCheckBox* productionBox_;
    QCheckBox* extendedEvaBox_;
    QLineEdit* pathEdit_;
    QPushButton* browse_;
};

} // namespace tallivon
