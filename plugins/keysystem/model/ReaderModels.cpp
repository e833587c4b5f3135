/*
 * Keeps at most one owned page model per slot in a fixed array indexed by the slot's value, and
 * passes the window's whole-reader calls on to those models. Reads run in the order mode, price,
 * validators, audit. The mode model's values are handed to its siblings straight after its read,
 * so the price model already has the price management when it reads. A spare transponder image
 * stands in for the key page's image, so a key read always has somewhere to go.
 */
#include "model/ReaderModels.h"

#include <pluginsupport/TransponderBanks.h>

#include "protocol/KeyImage.h"

namespace tolvane {

// Built up front, so KeyImage() can always return a reference even without a key page.
CReaderModels::CReaderModels() : spareKeyImage_(std::make_unique<CTransponderBanks>()) {}

CReaderModels::~CReaderModels() = default;

// A null model is ignored. The model's own Slot() picks the entry, and any earlier model there is
// destroyed.
void CReaderModels::Add(std::unique_ptr<CPageModel> model) {
    if (model) {
        const std::size_t index = Index(model->Slot());
        models_[index] = std::move(model);
    }
}

void CReaderModels::SetReader(const ReaderContext& reader) {
    for (const auto& model : models_) {
        if (model) {
            model->SetReader(reader);
        }
    }
}

// The mode and black-list models are not given the decimals.
void CReaderModels::SetCurrencyDecimals(std::uint8_t decimals) {
    for (PageSlot slot : {PageSlot::Key, PageSlot::Price, PageSlot::Audit, PageSlot::Validators}) {
        if (CPageModel* model = Get(slot)) {
            model->SetCurrencyDecimals(decimals);
        }
    }
}

void CReaderModels::SetOperatingMode(std::uint16_t mode) {
    for (PageSlot slot : {PageSlot::Price, PageSlot::Audit, PageSlot::Validators}) {
        if (CPageModel* model = Get(slot)) {
            model->SetOperatingMode(mode);
        }
    }
}

bool CReaderModels::ReadAllFromDevice(CProtocolManager& manager) {
    bool ok = true;
    // A failed read does not stop the loop; it only turns the result false.
    for (PageSlot slot : {PageSlot::Mode, PageSlot::Price, PageSlot::Validators, PageSlot::Audit}) {
        CPageModel* model = Get(slot);
        if (model != nullptr && !model->ReadFromDevice(manager)) {
            ok = false;
        }
        // The hand-over depends only on the mode model existing, so it also runs after a failed
        // mode read. It leaves the operating mode out.
        if (slot == PageSlot::Mode && model != nullptr) {
            HandOverModeValues(false);
        }
    }
    return ok;
}

void CReaderModels::HandOverModeValues(bool withOperatingMode) {
    CModeModel* mode = Mode();
    if (mode == nullptr) {
        return;
    }
    const CModeValues& v = mode->Values();
    SetCurrencyDecimals(v.currencyDecimals);
    if (withOperatingMode) {
        SetOperatingMode(v.operatingMode);
    }
    if (CPriceModel* price = Price()) {
        price->SetPriceManagement(v.priceManagement);
    }
    if (CAuditModel* audit = Audit()) {
        audit->SetReaderIdentity(v.readerSerial, v.machineSerial, v.bailEnable);
    }
}

CTransponderBanks& CReaderModels::KeyImage() {
    if (CKeyModel* key = Key()) {
        return key->KeyImage();
    }
    return *spareKeyImage_;
}

std::uint32_t CReaderModels::KeySerial() {
    return KeySerialOf(KeyImage());
}

} // namespace tolvane
