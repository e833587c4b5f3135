#include "model/ReaderOperations.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "platform/decimal_text.h"
#include "protocol/ProtocolManager.h"

namespace tolvane {
namespace {

// The reader needs these rests between the steps of a production set-up; this runs on a
// command worker, never on the user-interface thread.
void Rest(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// True when the reader confirmed that it stored its settings (a ModBus reader that did not
// loses them at its next power-off; a legacy reader stores every write at once).
bool StoreSettings(CProtocolManager& manager) {
    return manager.StoreSettings(kWaitStoreSettings.timeoutMs, kWaitStoreSettings.stepMs) != 0;
}

OperationOutcome Failure(std::uint32_t messageId, std::uint32_t secondLineId = 0) {
    OperationOutcome outcome;
    outcome.messageId = messageId;
    outcome.secondLineId = secondLineId;
    outcome.warning = true;
    return outcome;
}

// The reader confirmed taking `serial`: the mode page knows it by it from now on (a production
// set-up's own mode write follows before the window identifies the reader again).
void TakenAsReadersOwn(CModeModel* mode, std::uint32_t serial) {
    if (mode != nullptr) {
        mode->SerialTaken(serial);
    }
}

bool Load(CPageModel* model, const std::string& path) {
    return model != nullptr && model->LoadSettingsFile(path);
}

// The mass-production part of Init Device; a failure's message, or nothing.
std::optional<OperationOutcome> RunProductionSequence(CProtocolManager& manager,
                                                      std::uint8_t deviceKind,
                                                      std::uint16_t operatingMode,
                                                      CReaderModels& models,
                                                      const InitDeviceSettings& settings,
                                                      std::optional<std::uint32_t>& serialGiven) {
    const bool modbus = IsModBus(deviceKind);
    const bool orvanta = modbus && operatingMode == kModBusModeOrvanta;

    if (WriteLocalTime(manager) == 0) {
        return Failure(kIdsInitClockFailed, kIdsInitNotComplete);
    }
    Rest(500);
    CModeModel* mode = models.Mode();
    if (!Load(mode, settings.modeFile)) {
        OperationOutcome failure = Failure(kIdsModeFileFailed, kIdsInitNotComplete);
        const auto* loaded = dynamic_cast<const CModeDialogModel*>(mode);
        if (loaded != nullptr && loaded->LastLoad().refused) {
            failure.refusedFile = settings.modeFile;
            failure.refusedValue = loaded->LastLoad().refused;
        }
        return failure;
    }
    // The load derived the decimals and the base value as a typed one would be.
    const CModeValues& v = mode->Values();

    models.SetOperatingMode(v.operatingMode);
    // The price and validator files hold amounts in the currency: they are read with the
    // decimals this set-up writes.
    models.SetCurrencyDecimals(v.currencyDecimals);
    if (CPriceModel* price = models.Price()) {
        price->SetPriceManagement(v.priceManagement);
    }
    if (CAuditModel* audit = models.Audit()) {
        audit->SetReaderIdentity(v.readerSerial, v.machineSerial, v.bailEnable);
    }
    if (!modbus && !Load(models.Price(), settings.priceFile)) {
        return Failure(kIdsPriceFileFailed, kIdsInitNotComplete);
    }
    if ((!modbus || orvanta) && !Load(models.Validators(), settings.validatorFile)) {
        return Failure(kIdsValidatorFileFailed, kIdsInitNotComplete);
    }

    // Each step needs the one before: the first the reader did not take ends the set-up, named.
    if (manager.EraseDevice() == 0) {
        return Failure(kIdsInitEraseFailed, kIdsInitNotComplete);
    }
    Rest(100);
    const bool modeWritten = mode->WriteToDevice(manager);
    if (mode->SerialGiven()) {
        serialGiven = mode->SerialGiven();
    }
    if (!modeWritten) {
        return Failure(kIdsModeWriteFailed, kIdsInitNotComplete);
    }
    Rest(20);
    if (!modbus) {
        if (!models.Price()->WriteToDevice(manager)) {
            return Failure(kIdsPriceWriteFailed, kIdsInitNotComplete);
        }
        Rest(20);
    }
    if (!modbus || orvanta) {
        if (!models.Validators()->WriteToDevice(manager)) {
            return Failure(kIdsValidatorWriteFailed, kIdsInitNotComplete);
        }
        Rest(20);
    }
    if (!StoreSettings(manager)) {
        return Failure(kIdsStoreNotConfirmed, kIdsInitNotComplete);
    }
    return std::nullopt;
}

} // namespace

unsigned DecimalsOfText(const std::string& text, unsigned maximum) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos ||
        !platform::ParseScaledDecimal(text, 0, platform::DecimalRounding::TowardZero)) {
        return 0;
    }
    std::size_t end = point + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') {
        --last;
    }
    const unsigned count = static_cast<unsigned>(last - point - 1);
    return count < maximum ? count : maximum;
}

std::optional<DecimalsChange> PendingDecimalsChange(const CReaderModels& models) {
    const auto* mode = dynamic_cast<const CModeDialogModel*>(models.Mode());
    return mode != nullptr ? mode->PendingDecimalsChange() : std::nullopt;
}

void AdoptModeDecimals(CReaderModels& models) {
    if (const CModeModel* mode = models.Mode()) {
        models.SetCurrencyDecimals(mode->Values().currencyDecimals);
    }
}

std::vector<AmountChange> AmountsChangedByDecimals(const CReaderModels& models,
                                                   const std::vector<PageSlot>& pageSlots,
                                                   const DecimalsChange& change) {
    std::vector<AmountChange> changes;
    for (PageSlot slot : pageSlots) {
        // The mode page took its amounts in the new decimals as its edits were collected.
        if (const auto* mode = dynamic_cast<const CModeDialogModel*>(models.Get(slot))) {
            changes.insert(changes.end(), mode->RoundedAmounts().begin(),
                           mode->RoundedAmounts().end());
        } else if (const CPageModel* model = models.Get(slot)) {
            for (AmountChange& c : model->AmountsChangedBy(change.to)) {
                changes.push_back(std::move(c));
            }
        }
    }
    return changes;
}

std::vector<AmountChange> AmountsChangedByWrite(const CReaderModels& models,
                                                const std::vector<PageSlot>& pageSlots) {
    const auto* mode = dynamic_cast<const CModeDialogModel*>(models.Mode());
    if (mode == nullptr ||
        std::find(pageSlots.begin(), pageSlots.end(), PageSlot::Mode) == pageSlots.end()) {
        return {};
    }
    return mode->RoundedAmounts();
}

AmountChange AuditCountersAfter(const DecimalsChange& change) {
    const auto one = static_cast<std::int64_t>(platform::PowerOfTen(change.from));
    AmountChange read;
    read.place.page = PageSlot::Audit;
    read.before = platform::FormatScaledDecimal(one, change.from);
    read.after = platform::FormatScaledDecimal(one, change.to);
    return read;
}

std::optional<FieldRefusal> CheckWriteAll(const CReaderModels& models,
                                          const std::vector<PageSlot>& pageSlots) {
    std::optional<std::uint8_t> decimals;
    const CModeModel* mode = models.Mode();
    if (mode != nullptr &&
        std::find(pageSlots.begin(), pageSlots.end(), PageSlot::Mode) != pageSlots.end()) {
        decimals = mode->Values().currencyDecimals;
    }
    for (PageSlot slot : pageSlots) {
        if (const CPageModel* model = models.Get(slot)) {
            if (auto refused =
                    model->CheckAmounts(decimals.value_or(model->Reader().currencyDecimals))) {
                return refused;
            }
        }
    }
    return std::nullopt;
}

WriteAllResult WriteAll(CProtocolManager& manager, CReaderModels& models,
                        const std::vector<PageSlot>& pageSlots) {
    WriteAllResult result;
    result.refused = CheckWriteAll(models, pageSlots);
    if (result.refused) {
        return result;
    }
    for (PageSlot slot : pageSlots) {
        CPageModel* model = models.Get(slot);
        if (model == nullptr || !model->SendsToReader()) {
            continue; // neither written nor refused
        }
        (model->WriteToDevice(manager) ? result.written : result.failed).push_back(slot);
        if (slot == PageSlot::Mode && models.Mode() != nullptr) {
            result.readerSerialGiven = models.Mode()->SerialGiven();
        }
    }
    result.stored = StoreSettings(manager);
    return result;
}

bool SynchTime(CProtocolManager& manager) {
    return WriteLocalTime(manager) != 0;
}

OperationOutcome InitDevice(CProtocolManager& manager, std::uint8_t deviceKind,
                            const ReaderIdentity& identity, CReaderModels& models,
                            const InitDeviceSettings& settings) {
    const bool modbus = IsModBus(deviceKind);
    CModeModel* mode = models.Mode();

    const bool erase =
        !modbus && identity.operatingMode == kModeExecutive && !settings.ignore120Prices;
    // The serial the reader gets back: the mode page's, or, without one, the serial the reader
    // has now. A reader is never erased without knowing what to write back.
    std::optional<std::uint32_t> serial;
    if (mode != nullptr) {
        serial = mode->SerialToWrite();
    } else if (erase) {
        std::uint32_t readerSerial = 0;
        if (manager.ReadIdentification(&readerSerial, nullptr, nullptr, nullptr, nullptr) == 0) {
            return Failure(kIdsErrorReadingDevice, kIdsInitNotComplete);
        }
        serial = readerSerial;
    }
    // The first step the reader did not take; the reader is identified again all the same,
    // so that the window shows what it holds now. Every way out short of the end says that the
    // preparation is not complete: the steps after a failure, or after a reader that could not
    // be identified again, never ran.
    std::uint32_t failedStep = 0;
    // The serial the reader confirmed taking: every outcome from here on tells it, so that the
    // window knows the reader by it.
    std::optional<std::uint32_t> given;
    const auto withGiven = [&given](OperationOutcome outcome) {
        outcome.readerSerialGiven = given;
        return outcome;
    };
    if (erase && manager.EraseDevice() == 0) {
        failedStep = kIdsInitEraseFailed;
    }
    if (failedStep == 0 && serial) {
        if (manager.WriteSerialNumber(*serial) == 0) {
            failedStep = kIdsSerialWriteFailed;
        } else if (!modbus) {
            given = serial; // a ModBus reader takes its serial with its identification only
            TakenAsReadersOwn(mode, *serial);
        }
    }

    OperationOutcome outcome;
    ReloadResult& reader = outcome.reader;
    reader.identityOk = ReadReaderIdentity(manager, reader.identity);
    if (!reader.identityOk) {
        return withGiven(
            Failure(failedStep != 0 ? failedStep : kIdsErrorReadingDevice, kIdsInitNotComplete));
    }
    outcome.reidentified = true;
    reader.extendedReader =
        IsExtendedReader(deviceKind, reader.identity.firmware, reader.identity.bugfix);
    reader.sizes = DecideReaderSizes(deviceKind, reader.extendedReader,
                                     reader.identity.operatingMode, manager);
    models.SetReader(MakeReaderContext(deviceKind, reader));

    if (failedStep == 0 && modbus && reader.identity.operatingMode == kModBusModeOrvanta) {
        if (manager.ResetCashBoxData() == 0) {
            failedStep = kIdsCashBoxResetFailed;
        }
        if (failedStep == 0 && mode != nullptr) {
            CModeValues& v = mode->Values();
            v.savedLocationCode = 0;
            v.savedMachineCode = 0;
            v.savedOperatorCode = 0;
            const std::uint32_t orvantaSerial = mode->SerialToWrite();
            if (manager.WriteIdentification(orvantaSerial, 0, 0, 0, v.machineSerial) == 0) {
                failedStep = kIdsIdentificationWriteFailed;
            } else {
                given = orvantaSerial;
                TakenAsReadersOwn(mode, orvantaSerial);
            }
        }
        if (failedStep == 0 && !StoreSettings(manager)) {
            failedStep = kIdsStoreNotConfirmed;
        }
    }
    if (failedStep != 0) {
        OperationOutcome failure = Failure(failedStep, kIdsInitNotComplete);
        failure.reidentified = true;
        failure.reader = reader;
        return withGiven(failure);
    }
    if (settings.massProduction) {
        if (auto failure = RunProductionSequence(manager, deviceKind, reader.identity.operatingMode,
                                                 models, settings, given)) {
            failure->reidentified = true;
            failure->reader = reader;
            return withGiven(*failure);
        }
    }
    return withGiven(outcome);
}

} // namespace tolvane
