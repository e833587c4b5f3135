// Decoding of the data key's audit memory: blocks one after another, each guarded by markers
// and check bytes, each giving one audit record. Damaged blocks are skipped, and nothing is
// ever read outside the image or outside the block that claims it.
#pragma once

#include "model/AuditRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tallivon {

struct AuditParseResult {
    std::vector<HJAuditRecord> records; // good blocks in image order
    // Some block was damaged or parsing stopped before the end of the image: the caller
    // warns and offers the raw dump.
    bool corrupt = false;
};

// The start marker is looked for within this many bytes of where the search starts.
inline constexpr std::size_t kMarkerWindow = 1000;

AuditParseResult ParseAuditImage(const std::uint8_t* image, std::size_t length);

} // namespace tallivon
