/*
 * Turns a price line's floating-point price into the whole amount the audit export writes.
 */
#include "files/AuditFigures.h"

#include <cmath>
#include <limits>

namespace tolvane {

std::uint64_t LinePriceUnits(double price) {
    // This negated test also catches NaN, because every comparison with NaN is false.
    if (!(price > 0.0)) {
        return 0;
    }
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    // Prices at or above 4294967295 are clamped to that value; anything lower is truncated, so
    // 2.99 gives 2.
    return price >= kMax ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint64_t>(std::trunc(price));
}

} // namespace tolvane
