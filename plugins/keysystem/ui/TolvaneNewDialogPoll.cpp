// The key-system window's side of the poll cycle: the link the worker thread calls, and what
// the window does with each result on its own thread.
#include "ui/PollLink.h"
#include "ui/TolvaneNewDialog.h"

#include <QLabel>

#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"

#include <pluginsupport/TransponderBanks.h>

namespace tolvane {

PollLink::PollLink(CTolvaneNewDialog& window, const uikit::CUiBridge& bridge)
    : window_(window), bridge_(bridge) {}

bool PollLink::ReadPages(const ReloadResult& reader) {
    CTLNDeviceData data;
    data.manager = window_.Manager();
    data.deviceKind = window_.DeviceKind();
    data.firmware = reader.identity.firmware;
    data.releaseDate = reader.identity.releaseDate;
    data.bugfix = reader.identity.bugfix;
    data.operatingMode = reader.identity.operatingMode;
    data.window = &window_;
    data.extendedReader = reader.extendedReader ? 1 : 0;
    data.currencyDecimals = reader.identity.currencyDecimals;
    data.priceLines = reader.sizes.priceLines;
    data.blackListColumns = reader.sizes.blackListColumns;
    data.keyBlackListSize = reader.sizes.keyBlackListSize;
    data.portHandler = window_.PortHandler();
    // The reader page and its pages live as long as the window, which stops this thread
    // before it goes.
    return window_.ReaderPage()->ReadAllFromDevice(data);
}

CTransponderBanks* PollLink::KeyImage() {
    if (CTLNKeyPage* key = window_.KeyPage()) {
        return &key->KeyImage();
    }
    return window_.spareKeyImage_.get();
}

void PollLink::ShowCurrencyDecimals(std::uint8_t decimals) {
    bridge_.Post([w = &window_, decimals] { w->ApplyCurrencyDecimals(decimals); });
}

void PollLink::ShowPollMode(std::uint16_t mode) {
    bridge_.Post([w = &window_, mode] { w->ApplyPollMode(mode); });
}

void PollLink::ShowPingOk() {
    bridge_.Post([w = &window_] { w->ShowConnection(true); });
}

void PollLink::ShowPingLost() {
    bridge_.Post([w = &window_] { w->ApplyPingLost(); });
}

void PollLink::ShowReload(const ReloadResult& result) {
    bridge_.Post([w = &window_, result] { w->ApplyReload(result); });
}

void PollLink::KeyReadStarting() {
    bridge_.Post([w = &window_] { w->ApplyKeyReadStarting(); });
}

void PollLink::ShowKeyRead(bool ok) {
    bridge_.Post([w = &window_, ok] { w->ApplyKeyRead(ok); });
}

void PollLink::ShowKeyLeft() {
    bridge_.Post([w = &window_] { w->ApplyKeyLeft(); });
}

void PollLink::EnableMdbKeyRead() {
    bridge_.Post([w = &window_] { w->ApplyMdbKeyRead(); });
}

void CTolvaneNewDialog::ApplyCurrencyDecimals(std::uint8_t decimals) {
    const CTLNReaderTabCtrl* tabs = ReaderPage()->Tabs();
    for (CTLNPage* page :
         {static_cast<CTLNPage*>(KeyPage()), static_cast<CTLNPage*>(tabs->PricePage()),
          static_cast<CTLNPage*>(tabs->AuditPage()), tabs->ValidatorPage()}) {
        if (page != nullptr) {
            page->SetCurrencyDecimals(decimals);
        }
    }
}

void CTolvaneNewDialog::ApplyPollMode(std::uint16_t mode) {
    panes_[kPaneMode]->setText(Text(ModeTextId(deviceKind_, mode, true, priceLineCount_)));
}

void CTolvaneNewDialog::ApplyPingLost() {
    ShowConnection(false);
    // The reader is gone, not the window: Cancel stays usable.
    ReaderPage()->DisablePages(true);
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
}

void CTolvaneNewDialog::ApplyReload(const ReloadResult& result) {
    identity_ = result.identity;
    ShowIdentity();
    if (result.identityOk) {
        RefreshPages(result.sizes);
    }
    if (result.pagesRead) {
        ReaderPage()->Tabs()->SetDeviceVersion(identity_.firmware, identity_.releaseDate,
                                               identity_.bugfix);
        ReaderPage()->ShowPages();
    } else {
        ReaderPage()->DisablePages(true);
    }
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    ReleaseBus();
}

void CTolvaneNewDialog::ApplyKeyReadStarting() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    EnableWindowButtons(false);
    ReaderPage()->EnableDeviceButtons(false);
}

void CTolvaneNewDialog::ApplyKeyRead(bool ok) {
    CTLNKeyPage* key = KeyPage();
    if (ok && key != nullptr) {
        key->ShowKey();
    }
    EnableWindowButtons(true);
    ReaderPage()->EnableDeviceButtons(true);
    ReleaseBus();
}

void CTolvaneNewDialog::ApplyKeyLeft() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->ShowCodes(false);
        key->DisableControls();
    }
}

void CTolvaneNewDialog::ApplyMdbKeyRead() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->EnableMdbKeyRead();
    }
}

} // namespace tolvane
