#pragma once

#include <cstdint>

#include "protocol/ProtocolManager.h"

namespace tolvane {

// Reads one of the reader's dates through the given manager call into a date record.
inline bool ReadDate(CProtocolManager& manager, DateRecord& d,
                     int (CProtocolManager::*read)(std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                                   std::uint8_t*, std::uint8_t*, std::uint8_t*)) {
    return (manager.*read)(&d.second, &d.minute, &d.hour, &d.day, &d.month, &d.year) != 0;
}

} // namespace tolvane
