// The Protocols page's values without a display: the Executive and MDB settings in the first
// bytes of the image. List and radio indexes that the image holds outside their lists read as
// -1 ("no choice") and leave the stored byte as it was.
#pragma once

#include <cstdint>

#include "model/ConfigImage.h"

namespace cambiora {

struct KGProtocols {
    int displayPrice = 0;
    int escrow = 0;
    int overpay = 0;   // 0 held, 1 delete
    int priceMode = 0; // 0 VMC, 1 price holding, 2 serial
    int vendMode = 0;  // 0 single, 1 multi, 2 multi time
    int multiDelay = 0;
    int timeVendLimit = 0;
    std::uint32_t maximumCredit = 0; // money count
    int changeOptimization = 0;
    int reportLevel = 0;
    int mdbLevel = 0; // 0 "Level 2", 1 "Level 3"
    int currencyCode = 0;
};

KGProtocols ReadProtocols(const CKGImage& image);
void StoreProtocols(CKGImage& image, const KGProtocols& values);

} // namespace cambiora
