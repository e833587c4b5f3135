/*
 * Splits the downloaded audit memory into blocks and decodes each good one into an HJAuditRecord.
 * ParseAuditImage looks for the start marker within a window from the search position and hands
 * each find to ReadBlock. ReadBlock checks the block's length, end marker and check bytes, reads
 * the fixed header, then the "ADD" offset table and the "DAT" data area that ReadSections decodes.
 * Each block returns where the search goes on, and any skipped block or stop marks the result
 * corrupt.
 */
#include "model/AuditImage.h"

#include "model/AuditBytes.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace tallivon {
namespace {

constexpr std::size_t kMarkerBytes = 5;
constexpr std::size_t kHeaderBytes = 36; // start marker up to the decimal places
constexpr std::size_t kTableEntries = kSectionCount;
// An entry is one index byte followed by a big-endian 16-bit section offset.
constexpr std::size_t kEntryBytes = 3;
constexpr std::size_t kTrailerBytes = 7; // c1, c2, end marker

// Fixed section sizes (sections 3 and 8 take theirs from the next offset).
constexpr std::array<std::size_t, kSectionCount> kSectionBytes{0,  50, 50, 0,  20, 36,
                                                               18, 12, 0,  14, 30};

// Looks for a 3-letter tag from `from` on, stopping at the first zero byte or at `end`.
std::optional<std::size_t> FindTag(const std::uint8_t* block, std::size_t from, std::size_t end,
                                   const char* tag) {
    // A zero byte ends the search without a find, so the tag must come before any zero byte in the
    // block.
    for (std::size_t at = from; at + 3 <= end; ++at) {
        if (block[at] == 0) {
            return std::nullopt;
        }
        if (std::memcmp(block + at, tag, 3) == 0) {
            return at;
        }
    }
    return std::nullopt;
}

AuditDate ReadDate(const std::uint8_t* p) {
    AuditDate d{};
    std::copy(p, p + d.size(), d.begin());
    return d;
}

// The offsets follow the block layout: marker at 0 to 4, length at 5 and 6, model code at 7 to 10,
// serial numbers at 11 and 15, and so on up to the decimal places at 35, which is why the header
// is 36 bytes.
void ReadHeader(const std::uint8_t* b, HJAuditRecord& r) {
    r.blockLength = ReadBigEndian16(b + 5);
    std::copy(b + 7, b + 11, r.modelCode.begin());
    r.serialNumber = ReadBigEndian32(b + 11);
    r.machineSerial = ReadBigEndian32(b + 15);
    std::copy(b + 19, b + 23, r.reserved1.begin());
    r.auditDate = ReadDate(b + 23);
    r.reserved2 = ReadBigEndian16(b + 29);
    r.machineNumber = ReadBigEndian16(b + 31);
    r.reserved3 = b[33];
    r.currencyIndex = b[34];
    r.decimalPlaces = b[35];
}

template <std::size_t N>
void Read16s(const std::uint8_t* p, std::array<std::uint16_t, N>& into, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        into[i] = ReadBigEndian16(p + 2 * i);
    }
}

template <std::size_t N> void Read32s(const std::uint8_t* p, std::array<std::uint32_t, N>& into) {
    for (std::size_t i = 0; i < N; ++i) {
        into[i] = ReadBigEndian32(p + 4 * i);
    }
}

// Decodes the sections of the data area [data, data + room). False when an offset, a size or
// an array does not fit.
bool ReadSections(const std::uint8_t* data, std::size_t room, HJAuditRecord& r) {
    const auto& off = r.sectionOffsets;
    for (std::size_t k = 0; k < kSectionCount; ++k) {
        // Each offset must leave room for its section's fixed size; sections sized 0 only need
        // their offset to lie within the data area.
        if (off[k] + kSectionBytes[k] > room) {
            return false;
        }
    }
    // Section 3: two sales arrays of H bytes and a date; section 8: two price arrays.
    if (off[4] < off[3] + 6u || off[9] < off[8]) {
        return false;
    }
    // For example, off[3] = 100 and off[4] = 146 give a span of 40 bytes: two arrays of 20 bytes,
    // each of 10 lines, with the date read at s3 + 40. With an odd span, the spare byte sits
    // between the second array and the date.
    const std::size_t salesSpan = off[4] - off[3] - 6u;
    const std::size_t salesBytes = salesSpan / 2;
    const std::size_t priceBytes = (off[9] - off[8]) / 2u;
    // At most 255 lines keeps Read16s inside the fixed arrays of the record.
    if (salesBytes / 2 > kMaxProductLines || priceBytes / 2 > kMaxProductLines || off[4] > room ||
        off[9] > room) {
        return false;
    }

    const std::uint8_t* s1 = data + off[1];
    Read32s(s1, r.partialCounters);
    r.partialResetDate = ReadDate(s1 + 44);
    const std::uint8_t* s2 = data + off[2];
    Read32s(s2, r.totalCounters);
    r.totalCountersDate = ReadDate(s2 + 44);

    const std::uint8_t* s3 = data + off[3];
    r.productBytes = static_cast<std::uint16_t>(salesBytes);
    Read16s(s3, r.cashSalesByProduct, salesBytes / 2);
    Read16s(s3 + salesBytes, r.keySalesByProduct, salesBytes / 2);
    r.productResetDate = ReadDate(s3 + salesSpan);

    const std::uint8_t* s4 = data + off[4];
    Read16s(s4, r.noteCounts, kNotesCount);
    r.noteCountsDate = ReadDate(s4 + 14);
    const std::uint8_t* s5 = data + off[5];
    Read16s(s5, r.coinCounts, kCoinsCount);
    r.coinCountsDate = ReadDate(s5 + 30);
    const std::uint8_t* s6 = data + off[6];
    Read32s(s6, r.vendCounters);
    r.vendCountersDate = ReadDate(s6 + 12);
    const std::uint8_t* s7 = data + off[7];
    r.precharge = ReadBigEndian32(s7);
    r.prechargeKeys = ReadBigEndian16(s7 + 4);
    r.prechargeResetDate = ReadDate(s7 + 6);

    const std::uint8_t* s8 = data + off[8];
    r.priceBytes = static_cast<std::uint16_t>(priceBytes);
    Read16s(s8, r.cashPrices, priceBytes / 2);
    Read16s(s8 + priceBytes, r.keyPrices, priceBytes / 2);
    Read16s(data + off[9], r.noteValues, kNotesCount);
    Read16s(data + off[10], r.coinValues, kCoinsCount);
    return true;
}

// What became of one block.
struct BlockOutcome {
    // Stop is the default, so an empty brace return means the parse cannot go on.
    enum Kind { Good, Skipped, Stop } kind = Stop;
    std::size_t resumeAt = 0; // absolute position where the search goes on
};

BlockOutcome ReadBlock(const std::uint8_t* image, std::size_t length, std::size_t searchFrom,
                       std::size_t start, std::vector<HJAuditRecord>& records) {
    const std::uint8_t* b = image + start;
    const std::size_t available = length - start;
    // Too few bytes remain for a header, so the block cannot be delimited.
    if (available < kHeaderBytes) {
        return {};
    }
    const std::size_t padded = PaddedBlockLength(ReadBigEndian16(b + 5));
    // The declared length, padded, must hold a header and a trailer, fit in the image and end with
    // "E_VLM"; otherwise the block's end is unknown and parsing stops.
    if (padded < kHeaderBytes + kTrailerBytes || padded > available ||
        std::memcmp(b + padded - kMarkerBytes, "E_VLM", kMarkerBytes) != 0) {
        return {};
    }
    const std::size_t c1At = padded - kTrailerBytes;
    const std::size_t afterEnd = start + padded;
    // The check bytes cover everything from the search position up to c1, including any bytes
    // before the start marker. For example, search = 100, start = 110 and c1At = 50 give 60 bytes
    // from position 100.
    if (!CheckBlockBytes(image + searchFrom, start + c1At - searchFrom, b[c1At], b[c1At + 1])) {
        return {BlockOutcome::Skipped, afterEnd};
    }

    HJAuditRecord r;
    ReadHeader(b, r);
    const std::optional<std::size_t> add = FindTag(b, kHeaderBytes, c1At, "ADD");
    if (!add) {
        // Without an "ADD" tag, the search resumes just after the header, so a start marker inside
        // this block's body can still be found.
        return {BlockOutcome::Skipped, start + kHeaderBytes};
    }
    std::size_t entry = *add + 3;
    for (std::size_t k = 0; k < kTableEntries; ++k, entry += kEntryBytes) {
        if (entry + kEntryBytes > c1At || b[entry] != k) {
            // Entries must carry the indices 0 to 10 in order; the search resumes at the first
            // entry that fails.
            return {BlockOutcome::Skipped, start + entry};
        }
        r.sectionOffsets[k] = ReadBigEndian16(b + entry + 1);
    }
    const std::optional<std::size_t> dat = FindTag(b, entry, c1At, "DAT");
    if (!dat) {
        return {BlockOutcome::Skipped, afterEnd};
    }
    const std::size_t dataStart = *dat + 3;
    // The data area ends at c1, so no section can reach into the trailer.
    if (!ReadSections(b + dataStart, c1At - dataStart, r)) {
        return {BlockOutcome::Skipped, afterEnd};
    }
    records.push_back(r);
    return {BlockOutcome::Good, afterEnd};
}

} // namespace

AuditParseResult ParseAuditImage(const std::uint8_t* image, std::size_t length) {
    AuditParseResult result;
    // A null image is handled as an empty one: no records and not corrupt.
    if (image == nullptr) {
        length = 0;
    }
    std::size_t search = 0;
    while (search < length) {
        const std::size_t window = std::min(kMarkerWindow, length - search);
        const std::optional<std::size_t> found = FindMarker(image + search, window, "S_VLM");
        // No start marker within the window counts as damage, including unused bytes at the end of
        // the image.
        if (!found) {
            result.corrupt = true;
            break;
        }
        const BlockOutcome outcome =
            ReadBlock(image, length, search, search + *found, result.records);
        if (outcome.kind == BlockOutcome::Stop) {
            result.corrupt = true;
            break;
        }
        if (outcome.kind == BlockOutcome::Skipped) {
            result.corrupt = true;
        }
        // Every resumeAt from a good or skipped block is at least start + 36, so the search always
        // moves forward and the loop ends.
        search = outcome.resumeAt;
    }
    return result;
}

} // namespace tallivon
