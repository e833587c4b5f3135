// Amounts in reader units (10^-decimals of the currency) when the currency's decimals change.
// No Qt.
#pragma once

#include <cstdint>

namespace tolvane {

// Reader units of `from` decimals as units of `to` decimals, the same amount, rounded half away
// from zero; saturated where they no longer fit 32 bits (the checks before a write refuse
// them).
std::uint32_t RescaleUnits(std::uint32_t units, unsigned from, unsigned to);

} // namespace tolvane
