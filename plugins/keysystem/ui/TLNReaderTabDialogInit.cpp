// Init Device: prepares a reader for use, optionally from the production files of mass
// production.
#include "ui/TLNReaderTabDialog.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "protocol/ProtocolManager.h"
#include "ui/KeySystemTexts.h"
#include "ui/PluginSettings.h"
#include "model/PollCycle.h"
#include "model/ReaderInfo.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"

#include <pluginsupport/NumericHelpers.h>

namespace tolvane {
namespace {

// Upper bound handed to CountDecimals when the currency's decimals are taken from the mode file's
// base value.
constexpr unsigned kMaxBaseValueDecimals = 3;

// Blocks the calling thread; the production sequence uses it to space its writes to the reader.
void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

void CTLNReaderTabDialog::OnInitDevice() {
    // Only OK goes on; Cancel returns before the bus is taken or anything is disabled.
    if (uikit::MessageBox(&window_, KeySystemResources(), kIdsInitDeviceWarning,
                          uikit::MsgButtons::OkCancel, uikit::MsgIcon::Warning) != uikit::IDOK) {
        return;
    }
    // The bus is held from here to the end. Every path gives it back, either through EndInitDevice
    // or at the last line.
    window_.TakeBus();
    window_.SetStatusText(Text(kIdsPleaseWait));
    DisablePages();

    CProtocolManager& manager = *window_.Manager();
    const bool modbus = IsModBus(DeviceKind());
    CTLNModePage* mode = tabs_->ModePage();
    const IPluginSettings* settings = window_.PluginSettings();

    // Erasing happens only on a legacy reader in executive mode, and is skipped when the settings
    // ask to ignore 120 prices. With no settings object, the reader is erased.
    if (!modbus && window_.Identity().operatingMode == kModeExecutive &&
        !(settings != nullptr && settings->Ignore120Prices())) {
        manager.EraseDevice();
    }
    // Without the mode page there is no serial number to give the reader; writing 0 would
    // only wipe the one it has.
    if (mode != nullptr) {
        manager.WriteSerialNumber(mode->ReaderSerialInControl());
    }
    // Reads the reader back after the serial write. On failure the box is shown, then
    // EndInitDevice clears the status text and releases the bus.
    if (!window_.ReadDeviceInfo()) {
        uikit::MessageBox(&window_, KeySystemResources(), kIdsErrorReadingDevice,
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        EndInitDevice();
        return;
    }
    window_.RefreshPages();
    if (CTLNKeyPage* key = window_.KeyPage()) {
        key->InitPage();
    }
    // On an Orvanta ModBus reader, the location, machine and operator codes are zeroed both on the
    // mode page and on the reader. The reader and machine serials are kept, and the settings are
    // stored.
    if (modbus && window_.Identity().operatingMode == kModBusModeOrvanta) {
        manager.ResetCashBoxData();
        if (mode != nullptr) {
            CTLNModeValues& v = mode->Values();
            v.savedLocationCode = 0;
            v.savedMachineCode = 0;
            v.savedOperatorCode = 0;
            manager.WriteIdentification(v.readerSerial, 0, 0, 0, v.machineSerial);
        }
        manager.StoreSettings(kWaitStoreSettings.timeoutMs, kWaitStoreSettings.stepMs);
    }
    // On a false result the sequence has already called EndInitDevice, so returning here must not
    // release the bus a second time.
    if (settings != nullptr && settings->Production().massProduction && !RunProductionSequence()) {
        return;
    }
    window_.Poll().pagesLoaded = false;
    window_.ReleaseBus();
}

void CTLNReaderTabDialog::EndInitDevice() {
    window_.SetStatusText(QString());
    window_.Poll().pagesLoaded = false;
    window_.ReleaseBus();
}

// A null page counts as a failed load. The box joins the page's failure text with the "not
// complete" line, and Init Device ends here, so callers only need to return.
bool CTLNReaderTabDialog::LoadProductionFile(CTLNPage* page, const QString& path,
                                             std::uint32_t failureText) {
    if (page != nullptr && page->LoadSettingsFile(path)) {
        return true;
    }
    uikit::MessageBox(&window_, Text(failureText) + QLatin1Char('\n') + Text(kIdsInitNotComplete),
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    EndInitDevice();
    return false;
}

bool CTLNReaderTabDialog::RunProductionSequence() {
    CProtocolManager& manager = *window_.Manager();
    const ProductionSettings production = window_.PluginSettings()->Production();
    const bool modbus = IsModBus(DeviceKind());
    const bool orvanta = modbus && window_.Identity().operatingMode == kModBusModeOrvanta;
    CTLNModePage* mode = tabs_->ModePage();

    // Every production file loads before EraseDevice runs, so a file that fails leaves the reader
    // unerased.
    WriteLocalTime(manager);
    Pause(500);
    if (!LoadProductionFile(mode, production.modeFile, kIdsModeFileFailed)) {
        return false;
    }
    // `mode` cannot be null here, because LoadProductionFile returns false for a null page.
    CTLNModeValues& v = mode->Values();
    if (!modbus && v.operatingMode == kLegacyModeParallelMulti) {
        // In parallel multi mode the decimals come from multiUse2Decimals: 1 gives 2 decimals, any
        // other value gives 0.
        v.currencyDecimals = v.multiUse2Decimals == 1 ? 2 : 0;
    } else {
        v.currencyDecimals =
            static_cast<std::uint8_t>(CountDecimals(v.baseValue, kMaxBaseValueDecimals));
    }
    // Scales the base value to whole units. For example, with 2 decimals, 0.25 becomes 0.25 × 10²
    // = 25.
    v.baseValue = RoundHalfAwayFromZero(v.baseValue * std::pow(10.0, v.currencyDecimals));
    mode->ShowPage();

    // The price and audit pages take the mode file's operating mode, price management and identity
    // before their own files load.
    window_.SetPagesMode(v.operatingMode);
    if (CTLNPricePage* price = tabs_->PricePage()) {
        price->SetPriceManagement(v.priceManagement);
    }
    if (CTLNAuditPage* audit = tabs_->AuditPage()) {
        audit->SetReaderIdentity(v.readerSerial, v.machineSerial, v.bailEnable);
    }

    if (!modbus) {
        if (!LoadProductionFile(tabs_->PricePage(), production.priceFile, kIdsPriceFileFailed)) {
            return false;
        }
        tabs_->PricePage()->ShowPage();
    }
    if (!modbus || orvanta) {
        if (!LoadProductionFile(tabs_->ValidatorPage(), production.validatorFile,
                                kIdsValidatorFileFailed)) {
            return false;
        }
        tabs_->ValidatorPage()->ShowPage();
    }

    // Writes go out in the same order the files were loaded, with pauses between them, and end
    // with one StoreSettings.
    manager.EraseDevice();
    Pause(100);
    mode->WriteToDevice();
    Pause(20);
    if (!modbus) {
        tabs_->PricePage()->WriteToDevice();
        Pause(20);
    }
    if (!modbus || orvanta) {
        tabs_->ValidatorPage()->WriteToDevice();
        Pause(20);
    }
    manager.StoreSettings(kWaitStoreSettings.timeoutMs, kWaitStoreSettings.stepMs);
    return true;
}

} // namespace tolvane
