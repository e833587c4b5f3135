/*
 * Shared parsing for the dialogs' typed whole numbers, and the 16-bit range their refusals name.
 */
#include "model/ParallelEntry.h"

#include <platform/decimal_text.h>

namespace tolvane {

ParallelEntryRefusal WordRange() {
    return {"0", "65535"};
}

std::optional<std::uint64_t> UnsignedEntry(std::string_view text) {
    // A dot or sign is refused before parsing, so "3.0" or "-0" give nothing.
    if (text.find_first_of(".+-") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto value = platform::ParseScaledDecimal(text, 0, platform::DecimalRounding::TowardZero);
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*value);
}

} // namespace tolvane
