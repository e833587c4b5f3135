// Default behaviour of the key-system pages: a page that does not need an entry point leaves
// it as it is here.
#include "ui/TLNPage.h"

#include "ui/KeySystemTextIds.h"

#include <pluginsupport/TransponderBanks.h>

namespace tolvane {

CTLNPage::CTLNPage(std::uint32_t templateId) : templateId_(templateId) {
    SetAsChildPage();
}

CTLNPage::~CTLNPage() = default;

void CTLNPage::SetDeviceKind(std::uint8_t deviceKind) {
    device_.deviceKind = deviceKind;
}

void CTLNPage::SetDeviceData(const CTLNDeviceData& data) {
    device_ = data;
}

void CTLNPage::SetDeviceVersion(std::uint16_t firmware, std::uint16_t releaseDate,
                                std::uint16_t bugfix) {
    device_.firmware = firmware;
    device_.releaseDate = releaseDate;
    device_.bugfix = bugfix;
}

void CTLNPage::SetCurrencyDecimals(std::uint8_t) {}
void CTLNPage::SetOperatingMode(std::uint16_t) {}
void CTLNPage::InitPage() {}

bool CTLNPage::ReadFromDevice(const CTLNDeviceData&) {
    return true;
}

bool CTLNPage::ShowPage() {
    return true;
}

bool CTLNPage::WriteToDevice() {
    return true;
}

void CTLNPage::DisableControls() {}
void CTLNPage::OnSelected() {}
void CTLNPage::EnableDeviceButtons(bool) {}

bool CTLNPage::LoadSettingsFile(const QString&) {
    return false;
}

CTLNModePage::CTLNModePage() : CTLNPage(kModePageTemplate) {}

std::uint32_t CTLNModePage::ReaderSerialInControl() {
    return values_.readerSerial;
}

CTLNPricePage::CTLNPricePage() : CTLNPage(kPricePageTemplate) {}
void CTLNPricePage::SetPriceManagement(std::uint32_t) {}

CTLNAuditPage::CTLNAuditPage() : CTLNPage(kAuditPageTemplate) {}
void CTLNAuditPage::SetReaderIdentity(std::uint32_t, std::uint32_t, std::uint32_t) {}

CTLNKeyPage::CTLNKeyPage()
    : CTLNPage(kKeyPageTemplate), keyImage_(std::make_unique<CTransponderBanks>()) {}
CTLNKeyPage::~CTLNKeyPage() = default;
void CTLNKeyPage::ShowKey() {}
void CTLNKeyPage::ShowCodes(bool) {}
void CTLNKeyPage::EnableMdbKeyRead() {}

CTLNPageSet LandedPages() {
    return CTLNPageSet{};
}

} // namespace tolvane
