/*
 * Builds and parses the clone file's bytes. EncodeCloneFile lays out a CloneImage field by field
 * and appends a 16-bit byte sum. DecodeCloneFile first checks the total size against the
 * configuration length the header states. It then reads the fields back in the same order and
 * returns both the stored sum and the recomputed one, leaving the comparison to the caller. The
 * Fit helpers shape text into the fixed header fields, and ConfigurationLength sizes a device's
 * configuration section.
 */
#include "files/CloneFile.h"

#include <algorithm>

namespace qv4hd {

std::uint16_t Sum16(const std::uint8_t* p, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        sum += p[i];
    }
    // The cast keeps the low 16 bits, so the sum is modulo 65536: bytes adding up to 70000 give
    // 4464.
    return static_cast<std::uint16_t>(sum);
}

CloneRevision FitRevision(std::string_view text) {
    CloneRevision out{};
    // out starts as all zeros, so text shorter than 8 bytes leaves zero bytes after it, and longer
    // text is cut at 8.
    std::copy_n(text.begin(), std::min(text.size(), out.size()), out.begin());
    return out;
}

CloneProduct FitProductCode(std::string_view text) {
    CloneProduct out;
    // The fill comes before the copy so that unused trailing places stay '_': "AB" becomes
    // "AB________".
    out.fill('_');
    std::copy_n(text.begin(), std::min(text.size(), out.size()), out.begin());
    return out;
}

std::size_t ConfigurationLength(std::uint8_t readableBlocks, std::uint8_t bytesPerBlock,
                                std::uint8_t firstBlock) {
    if (firstBlock >= readableBlocks) {
        return 0;
    }
    // The guard above keeps the subtraction from going below zero, and the product is taken in
    // size_t: 20 readable blocks, first block 10 and 64 bytes per block give 640.
    return std::size_t{static_cast<std::uint8_t>(readableBlocks - firstBlock)} * bytesPerBlock;
}

std::vector<std::uint8_t> EncodeCloneFile(const CloneImage& image) {
    const std::size_t length = image.configuration.size();
    std::vector<std::uint8_t> out;
    out.reserve(kCloneFixedSize + length);
    out.insert(out.end(), image.revision.begin(), image.revision.end());
    out.insert(out.end(), image.product.begin(), image.product.end());
    out.push_back(image.firstBlock);
    // Only the low 16 bits of the length are written, low byte first, hence the header's
    // 65535-byte limit.
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
    out.insert(out.end(), image.configuration.begin(), image.configuration.end());
    for (const ChannelRecord& c : image.channels) {
        std::uint8_t record[kChannelRecordSize];
        EncodeChannel(c, ByteOrder::Little, record);
        out.insert(out.end(), std::begin(record), std::end(record));
    }
    for (const CloneCoinId& id : image.coinIds) {
        out.insert(out.end(), id.begin(), id.end());
    }
    out.push_back(image.channelType);
    // The sum covers every byte up to and including the channel type but not the two sum bytes,
    // the same span that DecodeCloneFile sums.
    const std::uint16_t sum = Sum16(out.data(), out.size());
    out.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    out.push_back(static_cast<std::uint8_t>(sum >> 8));
    return out;
}

std::optional<DecodedClone> DecodeCloneFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kCloneHeaderSize) {
        return std::nullopt;
    }
    // Bytes 19 and 20 hold L low byte first, as EncodeCloneFile writes them.
    const std::size_t length = bytes[19] | (std::size_t{bytes[20]} << 8);
    // The exact size match also ensures that the record, identifier, type and sum reads below stay
    // inside bytes.
    if (bytes.size() != kCloneFixedSize + length) {
        return std::nullopt;
    }
    DecodedClone out;
    CloneImage& image = out.image;
    const std::uint8_t* p = bytes.data();
    std::copy_n(p, kCloneRevisionSize, image.revision.begin());
    std::copy_n(p + 8, kCloneProductSize, image.product.begin());
    image.firstBlock = p[18];
    // Skips revision (8), product (10), first block (1) and L (2).
    p += kCloneHeaderSize;
    image.configuration.assign(p, p + length);
    p += length;
    for (ChannelRecord& c : image.channels) {
        c = DecodeChannel(p, ByteOrder::Little);
        p += kChannelRecordSize;
    }
    for (CloneCoinId& id : image.coinIds) {
        std::copy_n(p, kCloneCoinIdSize, id.begin());
        p += kCloneCoinIdSize;
    }
    image.channelType = *p++;
    out.storedSum = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    // A sum mismatch does not fail decoding; the caller checks SumMatches.
    out.computedSum = Sum16(bytes.data(), bytes.size() - 2);
    return out;
}

} // namespace qv4hd
