// The reader page: its controls, the aggregate page operations, Write M / P / V and Synch Time.
// Init Device is in TLNReaderTabDialogInit.cpp.
#include "ui/TLNReaderTabDialog.h"

#include <cmath>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "protocol/ProtocolManager.h"
#include "ui/KeySystemTexts.h"
#include "model/PollCycle.h"
#include "model/ReaderInfo.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

QPushButton* AddButton(QHBoxLayout* row, QWidget* parent, int id) {
    auto* button = new QPushButton(parent);
    uikit::SetControlId(button, id);
    row->addWidget(button);
    return button;
}

} // namespace

CTLNReaderTabDialog::CTLNReaderTabDialog(CTolvaneNewDialog& window, const CTLNPageSet& pages,
                                         std::uint8_t deviceKind)
    : CTLNPage(kReaderPageTemplate), window_(window),
      tabs_(new CTLNReaderTabCtrl(pages, deviceKind, this)) {
    SetDeviceKind(deviceKind);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    auto* row = new QHBoxLayout;
    writeAll_ = AddButton(row, this, kReaderWriteAll);
    synchTime_ = AddButton(row, this, kReaderSynchTime);
    initDevice_ = AddButton(row, this, kReaderInitDevice);
    firmwareUpdate_ = AddButton(row, this, kReaderFirmwareUpdate);
    row->addStretch(1);
    layout->addLayout(row);
    KeySystemResources().ApplyDialogTexts(this, kReaderPageTemplate);

    // The firmware is updated from the host's Firmware Update flow, never from here.
    firmwareUpdate_->setEnabled(false);
    firmwareUpdate_->hide();
    initDevice_->setEnabled(true);
    initDevice_->show();
    connect(writeAll_, &QPushButton::clicked, this, &CTLNReaderTabDialog::OnWriteAll);
    connect(synchTime_, &QPushButton::clicked, this, &CTLNReaderTabDialog::OnSynchTime);
    connect(initDevice_, &QPushButton::clicked, this, &CTLNReaderTabDialog::OnInitDevice);
    tabs_->CreatePages();
}

CTLNReaderTabDialog::~CTLNReaderTabDialog() = default;

void CTLNReaderTabDialog::EnableButtons(bool enable) {
    writeAll_->setEnabled(enable);
    synchTime_->setEnabled(enable);
    initDevice_->setEnabled(enable);
}

void CTLNReaderTabDialog::DisablePages(bool keepCancel) {
    window_.EnableWindowButtons(false);
    if (keepCancel) {
        window_.EnableCancel(true);
    }
    EnableButtons(false);
    for (CTLNPage* page : tabs_->Pages()) {
        page->DisableControls();
    }
}

bool CTLNReaderTabDialog::ReadAllFromDevice(const CTLNDeviceData& reader) {
    bool ok = true;
    for (CTLNPage* page :
         {static_cast<CTLNPage*>(tabs_->ModePage()), static_cast<CTLNPage*>(tabs_->PricePage()),
          tabs_->ValidatorPage(), static_cast<CTLNPage*>(tabs_->AuditPage())}) {
        if (page != nullptr && !page->ReadFromDevice(reader)) {
            ok = false;
        }
    }
    return ok;
}

void CTLNReaderTabDialog::ShowPages() {
    for (CTLNPage* page : tabs_->Pages()) {
        if (!page->ShowPage()) {
            break;
        }
    }
    EnableButtons(true);
    window_.EnableWindowButtons(true);
    window_.SetStatusText(QString());
}

void CTLNReaderTabDialog::EnableDeviceButtons(bool enable) {
    EnableButtons(enable);
    for (CTLNPage* page : {tabs_->BlackListPage(), static_cast<CTLNPage*>(tabs_->AuditPage())}) {
        if (page != nullptr) {
            page->EnableDeviceButtons(enable);
        }
    }
}

void CTLNReaderTabDialog::OnWriteAll() {
    window_.SetStatusText(Text(kIdsPleaseWait));
    window_.TakeBus();
    writeAll_->setEnabled(false);
    firmwareUpdate_->setEnabled(false);
    synchTime_->setEnabled(false);
    DisablePages();
    // Each page shows only its own validation messages; a failed write shows nothing, and the
    // reload that follows shows what the reader really holds.
    for (CTLNPage* page : {static_cast<CTLNPage*>(tabs_->ModePage()),
                           static_cast<CTLNPage*>(tabs_->PricePage()), tabs_->ValidatorPage()}) {
        if (page != nullptr) {
            page->WriteToDevice();
        }
    }
    window_.Manager()->StoreSettings(kWaitStoreSettings.timeoutMs, kWaitStoreSettings.stepMs);
    window_.Poll().pagesLoaded = false;
    window_.ReleaseBus();
}

void CTLNReaderTabDialog::OnSynchTime() {
    window_.SetStatusText(Text(kIdsPleaseWait));
    window_.TakeBus();
    // The clock is read once the token is held: waiting for a poll cycle must not make the
    // reader's time late.
    DisablePages();
    WriteLocalTime(*window_.Manager());
    // Showing the mode page divides its money values by the currency factor in place; they are
    // put back into device units so that showing it again leaves them as they were.
    if (CTLNModePage* mode = tabs_->ModePage()) {
        CTLNModeValues& v = mode->Values();
        const double factor = std::pow(10.0, v.currencyDecimals);
        v.maxRecharge *= factor;
        v.baseValue *= factor;
        v.rechargeUnit *= factor;
        v.bailValue *= factor;
    }
    ShowPages();
    window_.ReleaseBus();
}

} // namespace tolvane
