#pragma once

#include <cstdint>
#include <optional>

#include "protocol/ProtocolManager.h"

namespace tolvane {

// The reader's own word where the ISO currency code it holds is no code of three digits, so
// that a page shows the word itself and a Write with nothing typed gives it back.
inline std::optional<std::uint16_t> ReaderOwnIsoWord(std::uint32_t code) {
    if ((code & ~0xFFFFu) != kIsoCodeRawWord) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(code & 0xFFFFu);
}

} // namespace tolvane
