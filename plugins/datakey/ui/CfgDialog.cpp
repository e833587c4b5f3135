/*
 * A settings dialog with three check boxes and a download-folder field with a browse button. The
 * first time it is shown it loads the configuration into the shared tallivonSettings and copies
 * those values into the controls. OnOK copies the controls back, checks the folder, stores the
 * values in tallivonSettings and saves the configuration. DoDataExchange pairs each control with
 * its member variable, and UpdateData moves values between them in either direction.
 */
#include "ui/CfgDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Config.h"
#include "model/FolderPath.h"
#include "ui/PathDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tallivon {

using uikit::WithId;

CCfgDialog::CCfgDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard),
      maskCodesBox_(WithId(new QCheckBox(this), kIdMaskCodes)),
      productionBox_(WithId(new QCheckBox(this), kIdProductionSupport)),
      extendedEvaBox_(WithId(new QCheckBox(this), kIdExtendedEva)),
      pathEdit_(WithId(new QLineEdit(this), kIdDownloadPath)),
      browse_(WithId(new QPushButton(this), kIdBrowse)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(maskCodesBox_);
    layout->addWidget(productionBox_);
    layout->addWidget(extendedEvaBox_);
    auto* group = WithId(new QGroupBox(this), kIdDownloadGroup);
    auto* row = new QHBoxLayout(group);
    row->addWidget(pathEdit_);
    row->addWidget(browse_);
    browse_->setFixedWidth(32);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = WithId(new QPushButton(this), uikit::IDOK);
    auto* cancel = WithId(new QPushButton(this), uikit::IDCANCEL);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CCfgDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CCfgDialog::reject);
    connect(browse_, &QPushButton::clicked, this, &CCfgDialog::OnBrowse);
    TallivonResources().ApplyDialogTexts(this, kCfgDialog);
    SetTemplateSize(220, 120);
}

CCfgDialog::~CCfgDialog() = default;

void CCfgDialog::showEvent(QShowEvent* event) {
    // The guard makes the load run on the first show only, so showing the dialog again keeps edits
    // that have not been confirmed.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    uikit::CDialog::showEvent(event);
}

void CCfgDialog::OnInitDialog() {
    // These two boxes still show their stored values but cannot be changed.
    maskCodesBox_->setEnabled(false);
    productionBox_->setEnabled(false);
    CConfig().Load(); // a failed load leaves the settings as they are, which is what to show
    const TallivonSettings& s = tallivonSettings;
    maskCodes_ = static_cast<int>(s.PwdFields);
    production_ = static_cast<int>(s.MassProduction);
    extendedEva_ = static_cast<int>(s.ExtendedEVA);
    downloadPath_ = QString::fromStdString(s.DownloadPath);
    // With false, UpdateData copies the member values into the controls.
    UpdateData(false);
}

void CCfgDialog::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_Check(dx, maskCodesBox_, maskCodes_);
    uikit::DDX_Check(dx, productionBox_, production_);
    uikit::DDX_Check(dx, extendedEvaBox_, extendedEva_);
    uikit::DDX_Text(dx, pathEdit_, downloadPath_);
}

void CCfgDialog::OnBrowse() {
    // The chooser opens at the folder in the field, when it names one.
    CPathDialog chooser(this, Text(kIdsSelectDirectory), Text(kIdsSelectDirectoryText),
                        pathEdit_->text().trimmed());
    // A cancelled chooser leaves the field as it was.
    if (chooser.DoModal() != uikit::IDOK) {
        return;
    }
    EnsureFolderExists(this, chooser.GetPathName());
    pathEdit_->setText(chooser.GetPathName());
}

void CCfgDialog::OnOK() {
    // With true, UpdateData copies the controls into the members; if that fails, the dialog stays
    // open.
    if (!UpdateData(true)) {
        return;
    }
    // An empty folder means none; any other must be one the folder chooser would accept, so a
    // relative path never depends on the program's working folder.
    if (!downloadPath_.isEmpty() &&
        CheckFolderPath(downloadPath_.toStdString(), FolderMode::Check) != 0) {
        uikit::MessageBox(this, Text(kIdsFolderInvalid).arg(downloadPath_), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Warning);
        pathEdit_->setFocus();
        pathEdit_->selectAll();
        return;
    }
    TallivonSettings& s = tallivonSettings;
    // Any non-zero check state is stored as 1, so a tristate value of 2 also becomes 1.
    s.ExtendedEVA = extendedEva_ != 0 ? 1 : 0;
    // The mask setting is always stored as 1, whatever its disabled box shows.
    s.PwdFields = 1;
    s.MassProduction = production_ != 0 ? 1 : 0;
    s.DownloadPath = downloadPath_.toStdString();
    CConfig().Save(); // a failed save is not reported: the settings stay for this session
    EndDialog(uikit::IDOK);
}

} // namespace tallivon
