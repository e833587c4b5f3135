/*
 * Builds and runs the plug-in's settings dialog over the shared tolvaneSettings object. On first
 * show, OnInitDialog loads the stored settings through CConfig, copies them into int and QString
 * members and pushes those into the controls. DoDataExchange moves members and controls in either
 * direction, and file-name fields are length-checked. The check-box handlers read the controls
 * back and enable or disable the dependent file fields, while the browse buttons write a chosen
 * path straight into one member and its edit. OnOK validates, writes every member back into
 * tolvaneSettings, saves through CConfig and closes the dialog even when saving fails.
 */
#include "ui/ConfigDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Config.h"
#include "ui/DialogParts.h"
#include "ui/KeySystemTexts.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {

namespace {

// The limit is in characters and is compared with the code-point count from toUcs4, so a character
// outside the Basic Multilingual Plane counts once although QString stores it as two units.
constexpr int kMaxTextChars = static_cast<int>(kMaxSettingTextChars);

// A file name field: longer names than a setting can hold are refused with the framework's
// message. The edit itself takes any length, so a chosen file is never cut short.
void ExchangePath(uikit::CDataExchange& dx, QLineEdit* edit, QString& value) {
    uikit::DDX_Text(dx, edit, value);
    // The check runs only when reading controls into members, and it is skipped once an earlier
    // field has already failed the exchange.
    if (dx.SaveAndValidate() && !dx.Failed() && value.toUcs4().size() > kMaxTextChars) {
        dx.Fail(edit,
                uikit::FrameworkString(uikit::FrameworkText::EnterNoMoreThan).arg(kMaxTextChars));
    }
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Settings store flags as 0 or 1; any nonzero member value becomes 1.
std::uint32_t Flag(int value) {
    return value != 0 ? 1 : 0;
}

} // namespace

// modeGroup_ and priceGroup_ start null. AddFileGroup creates them in the body, because it needs
// the FileField built from the edit and button members initialised here.
CConfigDialog::CConfigDialog(QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard),
      maskCodesBox_(WithId(new QCheckBox(this), kIdMaskCodes)),
      extendedEvaBox_(WithId(new QCheckBox(this), kIdExtendedEva)),
      massProductionGroup_(WithId(new QGroupBox(this), kIdMassProductionGroup)),
      massProductionBox_(WithId(new QCheckBox(this), kIdMassProduction)), modeGroup_(nullptr),
      priceGroup_(nullptr), modeEdit_(WithId(new QLineEdit(this), kIdModeFile)),
      priceEdit_(WithId(new QLineEdit(this), kIdPriceFile)),
      validatorEdit_(WithId(new QLineEdit(this), kIdValidatorFile)),
      modeBrowse_(WithId(new QPushButton(this), kIdBrowseModeFile)),
      priceBrowse_(WithId(new QPushButton(this), kIdBrowsePriceFile)),
      validatorBrowse_(WithId(new QPushButton(this), kIdBrowseValidatorFile)),
      deviceNumbersGroup_(WithId(new QGroupBox(this), kIdDeviceNumbersGroup)),
      deviceNumbersBox_(WithId(new QCheckBox(this), kIdSeparateDeviceNumbers)),
      deviceNumbersEdit_(WithId(new QLineEdit(this), kIdDeviceNumbersFile)),
      deviceNumbersBrowse_(WithId(new QPushButton(this), kIdBrowseDeviceNumbers)),
      keyNumbersGroup_(WithId(new QGroupBox(this), kIdKeyNumbersGroup)),
      keyNumbersBox_(WithId(new QCheckBox(this), kIdSeparateKeyNumbers)),
      keyNumbersEdit_(WithId(new QLineEdit(this), kIdKeyNumbersFile)),
      keyNumbersBrowse_(WithId(new QPushButton(this), kIdBrowseKeyNumbers)),
      limitRechargeBox_(WithId(new QCheckBox(this), kIdLimitRechargeKey)),
      ignore120Box_(WithId(new QCheckBox(this), kIdIgnore120Prices)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(maskCodesBox_);
    layout->addWidget(extendedEvaBox_);

    auto* massLayout = new QVBoxLayout(massProductionGroup_);
    massLayout->addWidget(massProductionBox_);
    // Each FileField ties together an edit, its browse button, the member holding the path, the
    // default extension and the filter text id. The same structs drive both the layout and the
    // browse connections below.
    const FileField mode = Field(modeEdit_, modeBrowse_, &modeFile_, "tlm", kIdsModeFilter);
    const FileField price = Field(priceEdit_, priceBrowse_, &priceFile_, "tlp", kIdsPriceFilter);
    const FileField validator =
        Field(validatorEdit_, validatorBrowse_, &validatorFile_, "tlv", kIdsValidatorFilter);
    modeGroup_ = AddFileGroup(kIdModeFileGroup, mode);
    priceGroup_ = AddFileGroup(kIdPriceFileGroup, price);
    QGroupBox* validatorGroup = AddFileGroup(kIdValidatorFileGroup, validator);
    massLayout->addWidget(modeGroup_);
    massLayout->addWidget(priceGroup_);
    massLayout->addWidget(validatorGroup);
    layout->addWidget(massProductionGroup_);

    const FileField device = Field(deviceNumbersEdit_, deviceNumbersBrowse_, &deviceNumbersFile_,
                                   "txt", kIdsSerialFilter);
    const FileField key =
        Field(keyNumbersEdit_, keyNumbersBrowse_, &keyNumbersFile_, "txt", kIdsSerialFilter);
    // Both serial-number groups use one layout: the check box spans the top row, with the edit and
    // a 32-pixel browse button below it.
    for (auto [group, box, field] : {std::tuple{deviceNumbersGroup_, deviceNumbersBox_, device},
                                     std::tuple{keyNumbersGroup_, keyNumbersBox_, key}}) {
        auto* groupLayout = new QGridLayout(group);
        groupLayout->addWidget(box, 0, 0, 1, 2);
        groupLayout->addWidget(field.edit, 1, 0);
        groupLayout->addWidget(field.browse, 1, 1);
        field.browse->setFixedWidth(32);
        layout->addWidget(group);
    }

    layout->addWidget(limitRechargeBox_);
    layout->addWidget(ignore120Box_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = WithId(buttons->addButton(QDialogButtonBox::Ok), 1);
    QPushButton* cancel = WithId(buttons->addButton(QDialogButtonBox::Cancel), 2);
    layout->addWidget(buttons);
    // These buttons are connected straight to accept and reject; the ids 1 and 2 let them be found
    // by id like the other controls.
    connect(ok, &QPushButton::clicked, this, &CConfigDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CConfigDialog::reject);

    connect(massProductionBox_, &QCheckBox::clicked, this, &CConfigDialog::OnMassProduction);
    connect(deviceNumbersBox_, &QCheckBox::clicked, this, &CConfigDialog::OnSeparateDeviceNumbers);
    connect(keyNumbersBox_, &QCheckBox::clicked, this, &CConfigDialog::OnSeparateKeyNumbers);
    // Each lambda captures its FileField by value, so it stays valid after the constructor's local
    // structs are gone.
    for (const FileField& field : {mode, price, validator, device, key}) {
        connect(field.browse, &QPushButton::clicked, this, [this, field] { OnBrowse(field); });
    }

    KeySystemResources().ApplyDialogTexts(this, kConfigDialog);
}

CConfigDialog::~CConfigDialog() = default;

CConfigDialog::FileField CConfigDialog::Field(QLineEdit* edit, QPushButton* browse, QString* member,
                                              const char* extension, std::uint32_t filterId) {
    return FileField{edit, browse, member, extension, filterId};
}

// Moves the edit and its button into a new group box with a single-row layout; the browse button
// is fixed at 32 pixels wide.
QGroupBox* CConfigDialog::AddFileGroup(int groupId, const FileField& field) {
    auto* group = WithId(new QGroupBox(this), groupId);
    auto* row = new QHBoxLayout(group);
    row->addWidget(field.edit);
    row->addWidget(field.browse);
    field.browse->setFixedWidth(32);
    return group;
}

// OnInitDialog runs only on the first show; later shows keep whatever the user left in the
// controls.
void CConfigDialog::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    uikit::CDialog::showEvent(event);
}

// Check boxes exchange as 0 or 1. Paths go through ExchangePath, so any path longer than
// kMaxTextChars stops OK.
void CConfigDialog::DoDataExchange(uikit::CDataExchange& dx) {
    uikit::DDX_Check(dx, maskCodesBox_, maskCodes_);
    uikit::DDX_Check(dx, extendedEvaBox_, extendedEva_);
    uikit::DDX_Check(dx, massProductionBox_, massProduction_);
    ExchangePath(dx, modeEdit_, modeFile_);
    ExchangePath(dx, priceEdit_, priceFile_);
    ExchangePath(dx, validatorEdit_, validatorFile_);
    uikit::DDX_Check(dx, deviceNumbersBox_, separateDeviceNumbers_);
    ExchangePath(dx, deviceNumbersEdit_, deviceNumbersFile_);
    uikit::DDX_Check(dx, keyNumbersBox_, separateKeyNumbers_);
    ExchangePath(dx, keyNumbersEdit_, keyNumbersFile_);
    uikit::DDX_Check(dx, limitRechargeBox_, limitRechargeKey_);
    uikit::DDX_Check(dx, ignore120Box_, ignore120Prices_);
}

// The members are copied from tolvaneSettings after the load, then written to the controls in one
// UpdateData(false). Only after that are the file fields enabled, because that step reads
// massProduction_, which must already be set.
void CConfigDialog::OnInitDialog() {
    CConfig().Load(); // a failed load leaves the settings as they are, which is what to show
    const TolvaneSettings& s = tolvaneSettings;

    extendedEva_ = static_cast<int>(s.ExtendedEVA);
    maskCodes_ = static_cast<int>(s.PwdFields);

    // The serial-number files are not offered: confirming the dialog clears both settings.
    for (QWidget* w : std::initializer_list<QWidget*>{
             deviceNumbersGroup_, deviceNumbersBox_, deviceNumbersEdit_, deviceNumbersBrowse_,
             keyNumbersGroup_, keyNumbersBox_, keyNumbersEdit_, keyNumbersBrowse_}) {
        w->setEnabled(false);
    }
    // The handlers for these boxes cannot fire while the boxes are disabled, so these zeros and
    // empty paths stay until OK writes them.
    separateDeviceNumbers_ = 0;
    separateKeyNumbers_ = 0;
    deviceNumbersFile_.clear();
    keyNumbersFile_.clear();

    massProduction_ = static_cast<int>(s.MassProduction);
    modeFile_ = FromUtf8(s.ProductionModeFile);
    priceFile_ = FromUtf8(s.ProductionPriceFile);
    validatorFile_ = FromUtf8(s.ProductionValidatorFile);
    // The mass-production group and its check box are always enabled here; only the file fields
    // inside follow the flag.
    massProductionGroup_->setEnabled(true);
    massProductionBox_->setEnabled(true);

    ignore120Prices_ = static_cast<int>(s.Ignore120Prices);
    limitRechargeKey_ = static_cast<int>(s.LimitRechargeKey);
    UpdateData(false);
    EnableMassProductionFiles();
}

// Must run after massProduction_ is current; OnInitDialog and OnMassProduction both call it after
// an exchange.
void CConfigDialog::EnableMassProductionFiles() {
    // The validator file's group stays enabled; its edit and button follow the others.
    const bool on = massProduction_ != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{modeGroup_, priceGroup_, modeEdit_,
                                                      priceEdit_, validatorEdit_, modeBrowse_,
                                                      priceBrowse_, validatorBrowse_}) {
        w->setEnabled(on);
    }
}

// UpdateData(true) reads the new tick into massProduction_ before the enable pass uses it.
void CConfigDialog::OnMassProduction() {
    UpdateData(true);
    EnableMassProductionFiles();
}

void CConfigDialog::OnSeparateDeviceNumbers() {
    UpdateData(true);
    EnableFile(separateDeviceNumbers_, deviceNumbersEdit_, deviceNumbersBrowse_);
}

void CConfigDialog::OnSeparateKeyNumbers() {
    UpdateData(true);
    EnableFile(separateKeyNumbers_, keyNumbersEdit_, keyNumbersBrowse_);
}

void CConfigDialog::EnableFile(int checked, QLineEdit* edit, QPushButton* browse) {
    edit->setEnabled(checked != 0);
    browse->setEnabled(checked != 0);
}

// The filter text comes from the field's filterId, and its extension is passed as the default
// extension. A cancelled file dialog returns no path and nothing changes.
void CConfigDialog::OnBrowse(const FileField& field) {
    uikit::FileDialogRequest request;
    request.owner = this;
    request.title = KeySystemResources().String(kIdsSelectFileToLoad);
    request.filter = Text(field.filterId);
    request.defaultExtension = QString::fromLatin1(field.extension);
    if (const std::optional<QString> path = uikit::GetOpenFileName(request)) {
        // Only this field changes: what the user typed into the others stays.
        *field.member = *path;
        field.edit->setText(*path);
    }
}

// A failed validation, e.g. a path longer than kMaxTextChars, leaves the dialog open with nothing
// written to the settings.
void CConfigDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    TolvaneSettings& s = tolvaneSettings;
    s.PwdFields = Flag(maskCodes_);
    s.ExtendedEVA = Flag(extendedEva_);
    s.MassProduction = Flag(massProduction_);
    // Paths are stored as UTF-8 through toStdString, matching FromUtf8 on load.
    s.ProductionModeFile = modeFile_.toStdString();
    s.ProductionPriceFile = priceFile_.toStdString();
    s.ProductionValidatorFile = validatorFile_.toStdString();
    s.SeparateDeviceNumbers = Flag(separateDeviceNumbers_);
    s.DeviceNumbersFile = deviceNumbersFile_.toStdString();
    s.SeparateKeyNumbers = Flag(separateKeyNumbers_);
    s.KeyNumbersFile = keyNumbersFile_.toStdString();
    s.LimitRechargeKey = Flag(limitRechargeKey_);
    s.Ignore120Prices = Flag(ignore120Prices_);
    // The values stay in force for this session even when they could not all be stored.
    if (!CConfig().Save()) {
        uikit::MessageBox(this, tolvane::KeySystemResources(), tolvane::kIdsRegistrySaveFailed,
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Error);
    }
    EndDialog(uikit::IDOK);
}

} // namespace tolvane
