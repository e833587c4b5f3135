// Amounts in reader units (10^-decimals of the currency) when the currency's decimals change.
// No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

// Reader units of `from` decimals as units of `to` decimals, the same amount, rounded half away
// from zero; saturated where they no longer fit 32 bits (the checks before a write refuse
// them).
std::uint32_t RescaleUnits(std::uint32_t units, unsigned from, unsigned to);

// A typed amount in reader units of `decimals`, rounded half away from zero; nothing when it is
// no number, negative or above `limit` units.
std::optional<std::uint32_t> ParseUnits(const std::string& text, unsigned decimals,
                                        std::uint32_t limit);

} // namespace tolvane
