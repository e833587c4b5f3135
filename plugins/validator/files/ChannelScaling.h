// Rescaling channels taught on one validator to another by the two validators' reference
// channels 63 and 64: each limit is multiplied by the receiving device's reference value of its
// measure and divided by the source's. A wrong result here makes a validator accept the wrong
// coins, so an undefined limit stays undefined and a result that does not fit is held at the
// largest defined value instead of wrapping.
#pragma once

#include "files/ChannelRecord.h"

namespace qv4hd {

enum class ScaleResult {
    Done,
    DeviceReferencesMeaningless, // the receiving device's references (message 234)
    FileReferencesMeaningless,   // the source's references (message 235)
};

// The reference channel (63 or 64) that limit `k` (0..19) is scaled by: 63 for the measures B,
// D and I, 64 for the others.
unsigned ReferenceChannelOf(std::size_t k);

// value x device / file, truncated; 0xFFFF stays 0xFFFF; above 65534 gives 65534. `file` != 0.
std::uint16_t ScaleLimit(std::uint16_t value, std::uint16_t device, std::uint16_t file);

// The clone file's rule: references need every even limit defined and every source reference
// value non-zero; channels 1..62 of `source` into `scaled`, a channel with an undefined even
// limit as all 0xFFFF with bytes 0x7F, 0xFF.
ScaleResult ScaleCloneChannels(const ChannelSet& source, const ChannelRecord& device63,
                               const ChannelRecord& device64,
                               std::array<ChannelRecord, kCoinChannels>& scaled);

// The channel file's rule: references need the Inf limits of A, C..I, L (0, 4, 6, ..., 18)
// defined and the source reference values divided by non-zero; channels 1..62 of `loaded` with
// those limits defined are rescaled in place, the others stay.
ScaleResult RescaleLoadedChannels(ChannelSet& loaded, const ChannelRecord& device63,
                                  const ChannelRecord& device64);

// The limits (not the last two bytes) of both reference channels are equal.
bool SameReferences(const ChannelSet& loaded, const ChannelRecord& device63,
                    const ChannelRecord& device64);

} // namespace qv4hd
