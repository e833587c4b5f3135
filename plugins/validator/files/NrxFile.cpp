/*
 * Copies the model class's data bytes into the 832-byte buffer, leaving the rest zero, takes the
 * byte after them as the channel type and sets the first data block.
 */
#include "files/NrxFile.h"

#include <algorithm>

namespace qv4hd {

std::size_t NrxDataSize(std::uint8_t modelClass) {
    return modelClass == 4 ? 818 : 815;
}

std::optional<NrxImage> DecodeNrxFile(std::span<const std::uint8_t> bytes,
                                      std::uint8_t modelClass) {
    const std::size_t n = NrxDataSize(modelClass);
    if (bytes.size() < n + 1) {
        return std::nullopt;
    }
    NrxImage out;
    std::copy_n(bytes.begin(), n, out.buffer.begin());
    out.channelType = bytes[n];
    out.firstBlock = modelClass == 4 ? 8 : 10;
    return out;
}

} // namespace qv4hd
