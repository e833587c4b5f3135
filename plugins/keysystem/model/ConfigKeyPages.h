// A snapshot of the reader pages' values that a configuration key carries: taken from the
// page models (never their widgets) while the bus token is held, then used by the selection
// dialog's counts and the builder without touching the models again. No Qt.
#pragma once

#include <cstdint>
#include <vector>

#include "model/ConfigKeyBuilder.h"

namespace tolvane {

class CReaderModels;

struct ConfigKeyPages {
    CModeValues mode;
    int vendingChoice = 0;
    CPriceValues price;
    PriceDeviceValues priceDevice;
    std::uint32_t pricePriceManagement = 0;
    int pricePageLines = 0;
    CValidatorValues validators;
    std::vector<std::uint32_t> blackList;

    // Points into this snapshot: keep it alive while the sources are used.
    ConfigKeySources Sources() const;
};

// The values of the window's mode, price, validator and black-list models (defaults for a page
// the plug-in lacks). What the price model would hand the reader for its discounts, happy
// hours and bonus is worked out on the snapshot, as before a write; the models stay as they
// are.
ConfigKeyPages SnapshotConfigKeyPages(CReaderModels& models);

} // namespace tolvane
