// The money amounts of the configuration image, by the page that shows and stores them, and
// what storing a page does to the image when the page was never built.
//
// A page shows an amount as its count at the decimals the image holds when the page is filled,
// and stores the text it shows at the decimals the image holds when it is stored: the Status
// page stores the decimals first, so a changed Decimals keeps every amount's value ("1.50"
// stays 1.50, as 15 at one decimal). An amount no page shows must be carried over the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/ConfigImage.h"
#include "model/PageSlots.h"

namespace cambiora {

// One money field: its offset and its width in bits (16 or 32).
struct KGMoneyField {
    std::size_t offset = 0;
    unsigned bits = 32;
    friend bool operator==(const KGMoneyField&, const KGMoneyField&) = default;
};

// Every money field the page of `slot` shows and stores.
std::vector<KGMoneyField> MoneyFieldsOf(KGPageSlot slot);
// The cash and cashless prices of line B, which the Prices page keeps unshown while the line
// is off.
std::vector<KGMoneyField> LineBPriceFields();

// The count a page stores for `count` shown at `from` decimals and stored at `to`: rounded
// half away from zero when the decimals go down; nothing when it does not fit `bits`.
std::optional<std::uint32_t> AmountAtDecimals(std::uint32_t count, unsigned bits, unsigned from,
                                              unsigned to);

// Carries the amounts of `fields` from `from` decimals to those the image holds now. False,
// with nothing changed, when one of them does not fit its field; `refused` then names it.
bool RescaleAmounts(CKGImage& image, const std::vector<KGMoneyField>& fields, unsigned from,
                    KGMoneyField* refused = nullptr);

// What storing the page of `slot` does to the image when the page was never built: the page
// would have shown the image at `from` decimals and stored what it showed at the image's
// decimals, with the corrections its own filling makes (a tube's min level of at least 3 and at
// most its max user level, a flag byte as 0 or 1, a coin's route as its tube or the cash box,
// a discount as an amount or a percentage). False, with nothing changed, when an amount does
// not fit.
bool StoreUnbuiltPage(CKGImage& image, KGPageSlot slot, unsigned from,
                      KGMoneyField* refused = nullptr);

} // namespace cambiora
