// The validator settings file (".tlv"): how the reader drives the coin validator and the notes
// reader, and the value of each coin and note channel in reader units. No Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/ValidatorValues.h"

namespace tolvane {

std::string FormatValidatorFile(const CValidatorValues& values);

// Applies the file's bytes to `values` and returns the names of the missing elements: those
// absent, no number, too big for their field, or (channels) standing before the channel found
// last. Missing ones leave their fields as they were. The root is the first element, whatever
// its name.
std::vector<std::string> ApplyValidatorFile(std::string_view bytes, CValidatorValues& values);

} // namespace tolvane
