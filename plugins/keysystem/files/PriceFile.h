// The price settings file (".tlp"): what the price page edits for one reader, for the same
// reader, another one, or mass production. Prices in reader units, the other amounts as
// decimal amounts of the currency. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/PriceValues.h"

namespace tolvane {

// The file's text for the first `lines` price lines of `values`, saved from a reader of
// `deviceKind` (1 ModBus, 0 legacy) whose currency has `decimals`.
std::string FormatPriceFile(const CPriceValues& values, std::uint8_t deviceKind, unsigned decimals,
                            int lines);

struct PriceFileResult {
    bool incompatibleKind = false;    // `IsNew` names the other reader kind
    std::vector<std::string> missing; // missing elements, or values that are no number or too big
};

// Applies the file's bytes to lines 1 to `lines` of `values` for a page whose reader is of
// `deviceKind` and whose currency has `decimals`. A file without the root PANTEGRA_PRICES
// changes nothing; missing or unfit elements leave their fields as they were. The time texts
// are rebuilt from the hours and minutes.
PriceFileResult ApplyPriceFile(std::string_view bytes, std::uint8_t deviceKind, unsigned decimals,
                               int lines, CPriceValues& values);

} // namespace tolvane
