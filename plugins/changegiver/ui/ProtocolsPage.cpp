/*
 * Builds the Protocols page as two groups side by side: Executive settings (price display, escrow,
 * overpay handling, credit limit, price and vend modes, delays) and MDB settings (level and
 * currency code). ImageToControls loads values_ from the main window's image with ReadProtocols
 * and pushes it to the controls. ControlsToImage pulls the controls back into values_ and writes
 * it with StoreProtocols. DoDataExchange is the one mapping between the controls and values_, in
 * both directions. A static registration lets the main dialog create the page for its slot.
 */
#include "ui/ProtocolsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/KGMainDialog.h"
#include "ui/KGMoneyExchange.h"
#include "ui/KGPageParts.h"
#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "uikit/data_exchange.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

// Id of the dialog template whose texts ApplyDialogTexts puts on this page's controls.
constexpr std::uint32_t kProtocolsTemplate = 14004;

// Registered at static initialisation: the factory for the Protocols slot ignores the main dialog
// it is given and builds a fresh page.
const CKGPageRegistration kProtocolsRegistration(KGPageSlot::Protocols, [](CKGMainDialog&) {
    return new CKG_ProtocolsDialog();
});

} // namespace

CKG_ProtocolsDialog::CKG_ProtocolsDialog() : CKGPage(KGPageSlot::Protocols) {
    auto* grid = new QGridLayout(this);

    auto* executive = WithId(new QGroupBox(this), kProtocolsExecutiveGroup);
    auto* exLayout = new QGridLayout(executive);
    displayPrice_ = WithId(new QCheckBox(executive), kProtocolsDisplayPrice);
    escrow_ = WithId(new QCheckBox(executive), kProtocolsEscrow);
    auto* overpayBox = WithId(new QGroupBox(executive), kProtocolsOverpayGroup);
    auto* overpayLayout = new QVBoxLayout(overpayBox);
    overpay_[0] = WithId(new QRadioButton(overpayBox), kProtocolsOverpayHeld);
    overpay_[1] = WithId(new QRadioButton(overpayBox), kProtocolsOverpayDelete);
    overpayLayout->addWidget(overpay_[0]);
    overpayLayout->addWidget(overpay_[1]);
    maxCredit_ = WithId(new QLineEdit(executive), kProtocolsMaxCredit);
    auto* priceBox = WithId(new QGroupBox(executive), kProtocolsPriceGroup);
    priceMode_ = WithId(new QComboBox(priceBox), kProtocolsPrice);
    // Three entries are added from the texts starting at kIdsPriceModeFirst; the chosen entry's
    // index is the value DDX_CBIndex exchanges as priceMode.
    AddTextItems(priceMode_, kIdsPriceModeFirst, 3);
    (new QVBoxLayout(priceBox))->addWidget(priceMode_);
    auto* vendBox = WithId(new QGroupBox(executive), kProtocolsVendGroup);
    vendMode_ = WithId(new QComboBox(vendBox), kProtocolsVend);
    AddTextItems(vendMode_, kIdsVendModeFirst, 3);
    (new QVBoxLayout(vendBox))->addWidget(vendMode_);
    multiDelay_ = WithId(new QLineEdit(executive), kProtocolsMultiDelay);
    timeVendLimit_ = WithId(new QLineEdit(executive), kProtocolsTimeVendLimit);
    exLayout->addWidget(displayPrice_, 0, 0);
    exLayout->addWidget(escrow_, 1, 0);
    // The overpay pair spans rows 0 and 1, beside the two check boxes.
    exLayout->addWidget(overpayBox, 0, 1, 2, 1);
    exLayout->addWidget(ControlLabel(executive, kProtocolsMaxCredit), 2, 0);
    exLayout->addWidget(maxCredit_, 2, 1);
    exLayout->addWidget(priceBox, 3, 0);
    exLayout->addWidget(vendBox, 3, 1);
    exLayout->addWidget(ControlLabel(executive, kProtocolsMultiDelay), 4, 0);
    exLayout->addWidget(multiDelay_, 4, 1);
    exLayout->addWidget(ControlLabel(executive, kProtocolsTimeVendLimit), 5, 0);
    exLayout->addWidget(timeVendLimit_, 5, 1);
    // The stretch on the empty row 6 keeps the filled rows packed at the top of the group.
    exLayout->setRowStretch(6, 1);

    auto* mdb = WithId(new QGroupBox(this), kProtocolsMdbGroup);
    auto* mdbLayout = new QGridLayout(mdb);
    // The device's two MDB options are not offered; their bytes pass through the page as read.
    changeOptimization_ = WithId(new QCheckBox(mdb), kProtocolsChangeOptimization);
    reportLevel_ = WithId(new QCheckBox(mdb), kProtocolsReportLevel);
    // Hidden and disabled, yet still exchanged in DoDataExchange, so the values read from the
    // image go back into values_ unchanged.
    for (QCheckBox* hidden : {changeOptimization_, reportLevel_}) {
        hidden->setEnabled(false);
        hidden->setVisible(false);
    }
    auto* levelBox = WithId(new QGroupBox(mdb), kProtocolsLevelGroup);
    auto* levelLayout = new QVBoxLayout(levelBox);
    level_[0] = WithId(new QRadioButton(levelBox), kProtocolsLevel2);
    level_[1] = WithId(new QRadioButton(levelBox), kProtocolsLevel3);
    levelLayout->addWidget(level_[0]);
    levelLayout->addWidget(level_[1]);
    currencyCode_ = WithId(new QLineEdit(mdb), kProtocolsCurrencyCode);
    mdbLayout->addWidget(levelBox, 0, 0, 1, 2);
    mdbLayout->addWidget(ControlLabel(mdb, kProtocolsCurrencyCode), 1, 0);
    mdbLayout->addWidget(currencyCode_, 1, 1);
    mdbLayout->setRowStretch(2, 1);

    grid->addWidget(executive, 0, 0);
    grid->addWidget(mdb, 0, 1);
    // Runs after every control exists and carries its id from WithId.
    KGResources().ApplyDialogTexts(this, kProtocolsTemplate);
    // QComboBox::activated is emitted only for a user's choice, not for the index
    // UpdateData(false) sets, so loading the page does not trigger this handler.
    connect(priceMode_, &QComboBox::activated, this, &CKG_ProtocolsDialog::OnPriceModeChosen);
}

CKG_ProtocolsDialog::~CKG_ProtocolsDialog() = default;

void CKG_ProtocolsDialog::DoDataExchange(uikit::CDataExchange& dx) {
    // Falls back to 0 decimals while the page has no main window.
    const unsigned decimals = MainWindow() ? MainWindow()->Image().Decimals() : 0;
    uikit::DDX_Check(dx, displayPrice_, values_.displayPrice);
    uikit::DDX_Check(dx, escrow_, values_.escrow);
    uikit::DDX_Radio(dx, {overpay_[0], overpay_[1]}, values_.overpay);
    uikit::DDX_CBIndex(dx, priceMode_, values_.priceMode);
    uikit::DDX_CBIndex(dx, vendMode_, values_.vendMode);
    // Each ranged DDX_Text bounds its value: the time vend limit to 0..999, the currency code to
    // 0..9999 and the multi-vend delay to 0..600.
    uikit::DDX_Text(dx, timeVendLimit_, values_.timeVendLimit, 0, 999);
    // The maximum credit is exchanged as money at the image's current decimals, so its text
    // follows a change of the decimals.
    DDX_Money32(dx, maxCredit_, values_.maximumCredit, decimals);
    uikit::DDX_Check(dx, changeOptimization_, values_.changeOptimization);
    uikit::DDX_Check(dx, reportLevel_, values_.reportLevel);
    uikit::DDX_Radio(dx, {level_[0], level_[1]}, values_.mdbLevel);
    uikit::DDX_Text(dx, currencyCode_, values_.currencyCode, 0, 9999);
    uikit::DDX_Text(dx, multiDelay_, values_.multiDelay, 0, 600);
}

void CKG_ProtocolsDialog::ImageToControls() {
    // values_ must be filled before UpdateData(false), which copies it into the controls.
    values_ = ReadProtocols(MainWindow()->Image());
    UpdateData(false);
    update();
}

bool CKG_ProtocolsDialog::ControlsToImage() {
    const bool ok = UpdateData(true);
    // StoreProtocols runs whatever UpdateData returned; that result is what the caller receives.
    StoreProtocols(MainWindow()->Image(), values_);
    return ok;
}

int CKG_ProtocolsDialog::PriceModeShown() const {
    // Returns -1 when the list has no current item.
    return priceMode_->currentIndex();
}

void CKG_ProtocolsDialog::OnPriceModeChosen() {
    // Pulls every control into values_, so the new price mode is in the model; the image is not
    // written until ControlsToImage.
    UpdateData(true);
}

} // namespace cambiora
