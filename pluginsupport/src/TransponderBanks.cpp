/*
 * Reorders a 16-byte transponder bank between device order and image order, using one of four
 * fixed permutations chosen by a layout code. DecodeBank gathers: image byte i takes device byte
 * perm[i]. EncodeBank scatters with the same table, so encoding a decoded bank gives back the
 * device bytes. An unknown layout returns false and leaves the output untouched.
 */
#include "pluginsupport/TransponderBanks.h"

#include <algorithm>

namespace {

using Permutation = std::array<std::uint8_t, 16>;

// Entry i is the device-order byte that lands at image byte i.
constexpr Permutation kLayout0 = {2, 3, 0, 1, 5, 4, 7, 6, 8, 9, 10, 11, 13, 12, 14, 15};
constexpr Permutation kLayout1 = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 8, 9, 12, 13, 14, 15};
constexpr Permutation kLayout2 = {1, 0, 3, 2, 5, 7, 4, 9, 6, 11, 8, 10, 12, 13, 14, 15};
constexpr Permutation kLayout29 = {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13};

const Permutation* FindLayout(int layout) {
    switch (layout) {
    case kLayoutBank2:
        return &kLayout0;
    case kLayoutBank3:
        return &kLayout1;
    case kLayoutBank4:
        return &kLayout2;
    case kLayoutBank3Alt:
        return &kLayout29;
    default:
        return nullptr;
    }
}

} // namespace

bool DecodeBank(std::span<std::uint8_t, 16> image, int layout,
                std::span<const std::uint8_t, 16> source) {
    const Permutation* perm = FindLayout(layout);
    if (perm == nullptr) {
        return false;
    }
    // The bytes go into a scratch bank and are copied out at the end, so image and source may
    // share storage.
    TransponderBank out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        // With kLayout0, image bytes 0 to 3 come from device bytes 2, 3, 0 and 1.
        out[i] = source[(*perm)[i]];
    }
    std::copy(out.begin(), out.end(), image.begin());
    return true;
}

bool EncodeBank(std::span<const std::uint8_t, 16> image, int layout,
                std::span<std::uint8_t, 16> device) {
    const Permutation* perm = FindLayout(layout);
    if (perm == nullptr) {
        return false;
    }
    TransponderBank out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        // This is the inverse of the decode loop: with kLayout0, image byte 0 goes back to device
        // byte 2.
        out[(*perm)[i]] = image[i];
    }
    std::copy(out.begin(), out.end(), device.begin());
    return true;
}
