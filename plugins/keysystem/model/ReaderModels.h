// The models of one key-system window, one per page the plug-in has, and what the window does
// with all of them at once. Touched only by whoever holds the window's bus token. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/PageModel.h"

namespace tolvane {

class CProtocolManager;

class CReaderModels {
public:
    CReaderModels();
    ~CReaderModels();

    // Adds the model of a page (replacing one of the same slot).
    void Add(std::unique_ptr<CPageModel> model);
    CPageModel* Get(PageSlot slot) const { return models_[Index(slot)].get(); }

    CKeyModel* Key() const { return static_cast<CKeyModel*>(Get(PageSlot::Key)); }
    CModeModel* Mode() const { return static_cast<CModeModel*>(Get(PageSlot::Mode)); }
    CPriceModel* Price() const { return static_cast<CPriceModel*>(Get(PageSlot::Price)); }
    CPageModel* BlackList() const { return Get(PageSlot::BlackList); }
    CPageModel* Validators() const { return Get(PageSlot::Validators); }
    CAuditModel* Audit() const { return static_cast<CAuditModel*>(Get(PageSlot::Audit)); }

    // The reader and its sizes into every model.
    void SetReader(const ReaderContext& reader);
    void SetCurrencyDecimals(std::uint8_t decimals);
    // A mode of operation into the price, audit and validator models.
    void SetOperatingMode(std::uint16_t mode);
    // What the mode model hands to its siblings after a read or a load: the currency's
    // decimals, the price management, the serials and the bail flag (and, after a load, the
    // mode of operation). The price model reads by the price management, so this runs before
    // it reads.
    void HandOverModeValues(bool withOperatingMode);
    // The mode, price, validator and audit models read from the reader, always all four; true
    // when all succeeded. The black list is read on demand only.
    bool ReadAllFromDevice(CProtocolManager& manager);
    // Where a key read puts the key: the key model's image, or the spare one without a key page.
    CTransponderBanks& KeyImage();
    // The serial of the key last read into KeyImage().
    std::uint32_t KeySerial();

private:
    static constexpr std::size_t kSlots = 6;
    static std::size_t Index(PageSlot slot) { return static_cast<std::size_t>(slot); }

    std::array<std::unique_ptr<CPageModel>, kSlots> models_;
    std::unique_ptr<CTransponderBanks> spareKeyImage_;
};

} // namespace tolvane
