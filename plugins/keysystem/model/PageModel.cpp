/*
 * Checks a page's amounts against a new count of currency decimals. Each amount from
 * WrittenAmounts is rescaled from the reader's current decimals to the new ones. CheckAmounts
 * compares the result with the field's limit, and AmountsChangedBy converts it back to see whether
 * digits were lost.
 */
#include "model/PageModel.h"

#include <platform/decimal_text.h>
#include <pluginsupport/TransponderBanks.h>

#include "model/ReaderUnits.h"

namespace tolvane {

std::optional<FieldRefusal> CPageModel::CheckAmounts(std::uint8_t decimals) const {
    const unsigned from = Reader().currencyDecimals;
    for (const WrittenAmount& a : WrittenAmounts()) {
        if (RescaleUnits(a.units, from, decimals) > a.limit) {
            return FieldRefusal{a.place, platform::FormatScaledDecimal(0, decimals),
                                platform::FormatScaledDecimal(a.limit, decimals)};
        }
    }
    return std::nullopt;
}

std::vector<AmountChange> CPageModel::AmountsChangedBy(std::uint8_t decimals) const {
    const unsigned from = Reader().currencyDecimals;
    std::vector<AmountChange> changes;
    for (const WrittenAmount& a : WrittenAmounts()) {
        const std::uint32_t after = RescaleUnits(a.units, from, decimals);
        // Back in the page's decimals the amount is what the reader would hold.
        if (RescaleUnits(after, decimals, from) != a.units) {
            changes.push_back({a.place, platform::FormatScaledDecimal(a.units, from),
                               platform::FormatScaledDecimal(after, decimals)});
        }
    }
    return changes;
}

// The key image is created here and the destructor is defaulted in this file, where
// CTransponderBanks is a complete type, so the unique_ptr can be destroyed.
CKeyModel::CKeyModel()
    : CPageModel(PageSlot::Key), keyImage_(std::make_unique<CTransponderBanks>()) {}

CKeyModel::~CKeyModel() = default;

} // namespace tolvane
