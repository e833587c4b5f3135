/*
 * Converts amounts in reader units between decimal counts and parses typed amounts into units,
 * saturating or refusing what does not fit 32 bits.
 */
#include "model/ReaderUnits.h"

#include <platform/decimal_text.h>

namespace tolvane {

std::uint32_t RescaleUnits(std::uint32_t units, unsigned from, unsigned to) {
    if (to >= from) {
        // 10^10 times any nonzero amount exceeds 32 bits, so only zero survives.
        if (to - from > 9) {
            return units == 0 ? 0 : UINT32_MAX;
        }
        const std::uint64_t scaled = static_cast<std::uint64_t>(units) *
                                     static_cast<std::uint64_t>(platform::PowerOfTen(to - from));
        return scaled > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(scaled);
    }
    // 10^19 exceeds any 32-bit amount, so every amount rounds to 0.
    if (from - to > 18) {
        return 0;
    }
    const auto divisor = static_cast<std::uint64_t>(platform::PowerOfTen(from - to));
    // Adding half the divisor rounds half up: 1250 units from 3 to 1 decimals gives (1250+50)/100
    // = 13.
    return static_cast<std::uint32_t>((units + divisor / 2) / divisor);
}

std::optional<std::uint32_t> ParseUnits(const std::string& text, unsigned decimals,
                                        std::uint32_t limit) {
    const auto value =
        platform::ParseScaledDecimal(text, decimals, platform::DecimalRounding::HalfAwayFromZero);
    if (!value || *value < 0 || *value > limit) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

} // namespace tolvane
