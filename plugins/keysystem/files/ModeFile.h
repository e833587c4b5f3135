// The mode settings file (".tlm"): everything the mode page edits for one reader, for the same
// reader or another one, and for mass production. Amounts in reader units except the base
// value, which is a decimal amount. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/ModeValues.h"

namespace tolvane {

// The file's text for `values` saved from a reader of `deviceKind` (1 ModBus, 0 legacy).
// `currencyPosition` is the selected entry of the page's currency list, 65535 for none.
std::string FormatModeFile(const CModeValues& values, std::uint8_t deviceKind,
                           std::uint16_t currencyPosition);

struct ModeFileResult {
    bool incompatibleKind = false;    // `is_new` names the other reader kind
    bool otherMode = false;           // `KeyType` differs from the page's mode
    std::vector<std::string> missing; // elements missing, or whose value is no number or too big
    // The decimals the amounts in reader units were saved in, where the base value's own text
    // shows fewer (0.50 at 2 decimals is written 0.500000). Absent in older files: the base
    // value's decimals are then the amounts' decimals.
    std::optional<std::uint8_t> savedDecimals;
    bool monoMaxCashLoaded = false; // `ParallelMonoMaxCashWithoutKey` was taken from the file
};

// Applies the file's bytes to `values` for a page whose reader is of `deviceKind`; elements
// that are missing or do not fit leave their fields as they were. The file's `KeyType`
// becomes the mode of operation. The base value's text goes to `baseValueText`.
ModeFileResult ApplyModeFile(std::string_view bytes, std::uint8_t deviceKind, CModeValues& values);

} // namespace tolvane
