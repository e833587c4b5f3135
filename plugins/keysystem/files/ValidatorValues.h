// The validator page's settings, as the reader, the validator page and the validator settings
// file share them. Channel values are exact integers in reader units (10^-decimals of the
// currency). No Qt.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/ProtocolManager.h"

namespace tolvane {

struct CValidatorValues {
    // Radio indexes; -1 (nothing chosen) until the reader or a file gives one.
    std::int32_t coinOutput = -1; // 0 Disabled, 1 Parallel, 2 Binary, 3 CONFIDA
    std::int32_t coinEnable = -1; // 0 High, 1 Low
    std::int32_t noteOutput = -1; // 0 Disabled, 1 Parallel, 2 Binary
    std::int32_t noteEnable = -1; // 0 High, 1 Low
    std::uint32_t keyRequired = 0;
    // Channel values; the reader keeps 16 bits (wider values only while the decimals change).
    std::array<std::uint32_t, kCoinCount> coins{};
    std::array<std::uint32_t, kNoteCount> notes{};
};

} // namespace tolvane
