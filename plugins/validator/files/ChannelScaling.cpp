/*
 * Rescales coin channels between validators. Both entry points first check reference channels 63
 * and 64 (indices 62 and 63) of the source and of the receiving device. Each defined coin channel
 * then goes through Scaled, which passes every limit to ScaleLimit with the reference values that
 * ReferenceChannelOf picks for it. The coin and options bytes are copied unchanged.
 */
#include "files/ChannelScaling.h"

#include <algorithm>
#include <initializer_list>

namespace qv4hd {
namespace {

// Indices 0, 2, ..., 18 are the Inf limit of each of the ten measures.
constexpr std::size_t kEvenLimits[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
// Limit 2 (B-Inf) is not among the limits a channel file's reference check needs.
constexpr std::size_t kFileCheckLimits[] = {0, 4, 6, 8, 10, 12, 14, 16, 18};

template <std::size_t N> bool Defined(const ChannelRecord& r, const std::size_t (&which)[N]) {
    return std::all_of(std::begin(which), std::end(which),
                       [&](std::size_t k) { return r.limits[k] != kUndefinedLimit; });
}

const ChannelRecord& Reference(std::size_t k, const ChannelRecord& r63, const ChannelRecord& r64) {
    return ReferenceChannelOf(k) == 63 ? r63 : r64;
}

ChannelRecord Scaled(const ChannelRecord& c, const ChannelRecord& d63, const ChannelRecord& d64,
                     const ChannelRecord& f63, const ChannelRecord& f64) {
    ChannelRecord out = c;
    for (std::size_t k = 0; k < kChannelLimits; ++k) {
        out.limits[k] = ScaleLimit(c.limits[k], Reference(k, d63, d64).limits[k],
                                   Reference(k, f63, f64).limits[k]);
    }
    return out;
}

// All twenty reference values a limit divides by must be non-zero, including B-Inf and the Sup
// limits that the definedness checks skip.
bool FileDivisorsNonZero(const ChannelRecord& f63, const ChannelRecord& f64) {
    for (std::size_t k = 0; k < kChannelLimits; ++k) {
        if (Reference(k, f63, f64).limits[k] == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

unsigned ReferenceChannelOf(std::size_t k) {
    switch (k) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 16:
    case 17:
        return 63;
    default:
        return 64;
    }
}

std::uint16_t ScaleLimit(std::uint16_t value, std::uint16_t device, std::uint16_t file) {
    if (value == kUndefinedLimit) {
        return kUndefinedLimit;
    }
    // The product is taken in 64 bits so it cannot wrap, and the 0xFFFE cap keeps a defined limit
    // from becoming the undefined marker. For example, 1000 x 1200 / 1000 = 1200, while 60000 x
    // 2000 / 1000 = 120000 is held at 65534.
    const std::uint64_t result = std::uint64_t{value} * device / file;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(result, 0xFFFE));
}

ScaleResult ScaleCloneChannels(const ChannelSet& source, const ChannelRecord& device63,
                               const ChannelRecord& device64,
                               std::array<ChannelRecord, kCoinChannels>& scaled) {
    const ChannelRecord& f63 = source[62];
    const ChannelRecord& f64 = source[63];
    // The file's references are checked before the device's, so when both are undefined the result
    // names the file.
    if (!Defined(f63, kEvenLimits) || !Defined(f64, kEvenLimits)) {
        return ScaleResult::FileReferencesMeaningless;
    }
    if (!Defined(device63, kEvenLimits) || !Defined(device64, kEvenLimits)) {
        return ScaleResult::DeviceReferencesMeaningless;
    }
    if (!FileDivisorsNonZero(f63, f64)) {
        return ScaleResult::FileReferencesMeaningless;
    }
    for (std::size_t c = 0; c < kCoinChannels; ++c) {
        if (Defined(source[c], kEvenLimits)) {
            scaled[c] = Scaled(source[c], device63, device64, f63, f64);
        } else {
            // Every element of scaled is written, so none keeps what the caller left in it.
            scaled[c].limits.fill(kUndefinedLimit);
            scaled[c].coin = 0x7F;
            scaled[c].options = 0xFF;
        }
    }
    return ScaleResult::Done;
}

ScaleResult RescaleLoadedChannels(ChannelSet& loaded, const ChannelRecord& device63,
                                  const ChannelRecord& device64) {
    const ChannelRecord f63 = loaded[62];
    const ChannelRecord f64 = loaded[63];
    // The device is checked first here, the reverse of ScaleCloneChannels, so when both are
    // undefined the result names the device.
    if (!Defined(device63, kFileCheckLimits) || !Defined(device64, kFileCheckLimits)) {
        return ScaleResult::DeviceReferencesMeaningless;
    }
    if (!Defined(f63, kFileCheckLimits) || !Defined(f64, kFileCheckLimits) ||
        !FileDivisorsNonZero(f63, f64)) {
        return ScaleResult::FileReferencesMeaningless;
    }
    for (std::size_t c = 0; c < kCoinChannels; ++c) {
        // Undefined channels, and channels 63 and 64, stay as loaded; the file's references are
        // not replaced by the device's.
        if (Defined(loaded[c], kFileCheckLimits)) {
            loaded[c] = Scaled(loaded[c], device63, device64, f63, f64);
        }
    }
    return ScaleResult::Done;
}

bool SameReferences(const ChannelSet& loaded, const ChannelRecord& device63,
                    const ChannelRecord& device64) {
    // The coin and options bytes are left out of the comparison.
    return loaded[62].limits == device63.limits && loaded[63].limits == device64.limits;
}

} // namespace qv4hd
