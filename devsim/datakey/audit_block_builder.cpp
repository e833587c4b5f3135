/*
 * Serializes a SimAudit into one audit block: the header, the "ADD" table of eleven entries,
 * "DAT", the sections, fill up to a multiple of 16, two check bytes and "E_VLM". Sections builds
 * the section bytes once, and both the minimum length and the table offsets are taken from them.
 * BlockShape fields spoil chosen parts of the block. All multi-byte numbers are written high byte
 * first. BuildAuditMemory joins blocks of the default shape.
 */
#include "datakey/audit_block_builder.h"

#include <algorithm>
#include <cstring>

namespace devsim {
namespace {

// 5 marker bytes, 2 length, 4 model, 4 + 4 serials, 4 reserved, 6 date, 2 + 2 and 3 single bytes.
constexpr std::size_t kHeaderBytes = 36; // "S_VLM" up to the decimal places
// "ADD" plus eleven entries, each an index byte followed by a 16-bit offset; kDataStart then adds
// the 3 bytes of "DAT", giving 75.
constexpr std::size_t kTableBytes = 3 + 11 * 3;
constexpr std::size_t kDataStart = kHeaderBytes + kTableBytes + 3;
constexpr std::size_t kTrailerBytes = 7; // c1, c2, "E_VLM"

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void PutDate(std::vector<std::uint8_t>& out, const KeyDate& d) {
    out.insert(out.end(), d.begin(), d.end());
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::vector<std::uint8_t>> Sections(const SimAudit& a) {
    // Section 0 stays empty, so table entries 0 and 1 both carry offset 0.
    std::vector<std::vector<std::uint8_t>> s(11);
    for (std::uint32_t v : a.partial) {
        Put32(s[1], v);
    }
    PutDate(s[1], a.partialReset);
    for (std::uint32_t v : a.total) {
        Put32(s[2], v);
    }
    PutDate(s[2], a.totalDate);
    for (std::uint16_t v : a.cashSales) {
        Put16(s[3], v);
    }
    for (std::uint16_t v : a.keySales) {
        Put16(s[3], v);
    }
    PutDate(s[3], a.productReset);
    for (std::uint16_t v : a.noteCounts) {
        Put16(s[4], v);
    }
    PutDate(s[4], a.noteDate);
    for (std::uint16_t v : a.coinCounts) {
        Put16(s[5], v);
    }
    PutDate(s[5], a.coinDate);
    for (std::uint32_t v : a.vends) {
        Put32(s[6], v);
    }
    PutDate(s[6], a.vendDate);
    // Section 7 is 4 + 2 + 6 = 12 bytes.
    Put32(s[7], a.precharge);
    Put16(s[7], a.prechargeKeys);
    PutDate(s[7], a.prechargeReset);
    for (std::uint16_t v : a.cashPrices) {
        Put16(s[8], v);
    }
    for (std::uint16_t v : a.keyPrices) {
        Put16(s[8], v);
    }
    for (std::uint16_t v : a.noteValues) {
        Put16(s[9], v);
    }
    for (std::uint16_t v : a.coinValues) {
        Put16(s[10], v);
    }
    return s;
}

std::size_t DataBytes(const std::vector<std::vector<std::uint8_t>>& sections) {
    std::size_t n = 0;
    for (const auto& s : sections) {
        n += s.size();
    }
    return n;
}

std::size_t RoundUp16(std::size_t n) {
    return (n + 15) / 16 * 16;
}

} // namespace

std::uint16_t MinimumBlockLength(const SimAudit& audit) {
    // The sections total 236 + 8 bytes per product line, so the length is 318 + 8 * lines; for 2
    // lines that is 334.
    return static_cast<std::uint16_t>(kDataStart + DataBytes(Sections(audit)) + kTrailerBytes);
}

std::vector<std::uint8_t> BuildBlock(const SimAudit& audit, const BlockShape& shape,
                                     const std::vector<std::uint8_t>& leadIn) {
    const auto sections = Sections(audit);
    const std::uint16_t length = shape.length != 0 ? shape.length : MinimumBlockLength(audit);
    // Fill and check bytes align to the stated length, not to the real content size: for 334 the
    // padded size is 336.
    const std::size_t padded = RoundUp16(length);

    std::vector<std::uint8_t> b;
    PutText(b, "S_VLM");
    Put16(b, length);
    std::string model = audit.model;
    // Cut or padded with spaces to exactly four bytes.
    model.resize(4, ' ');
    PutText(b, model);
    Put32(b, audit.serial);
    Put32(b, audit.machineSerial);
    b.insert(b.end(), audit.reserved1.begin(), audit.reserved1.end());
    PutDate(b, audit.auditDate);
    Put16(b, audit.reserved2);
    Put16(b, audit.machineNumber);
    b.push_back(audit.reserved3);
    b.push_back(audit.currency);
    b.push_back(audit.decimals);

    PutText(b, shape.noAdd ? "XXX" : "ADD");
    std::uint16_t offset = 0;
    for (int k = 0; k < 11; ++k) {
        b.push_back(static_cast<std::uint8_t>(k == shape.wrongEntry ? k + 1 : k));
        const std::uint16_t written =
            k == shape.sectionPastBlock ? static_cast<std::uint16_t>(padded) : offset;
        Put16(b, written);
        offset = static_cast<std::uint16_t>(offset + sections[k].size());
    }
    PutText(b, shape.noDat ? "XXX" : "DAT");
    for (const auto& s : sections) {
        b.insert(b.end(), s.begin(), s.end());
    }
    // For 2 lines the content is 327 bytes, so it is filled to 329 and the trailer ends at 336.
    // When a set length is too short for the content, no fill is added.
    if (b.size() + kTrailerBytes <= padded) {
        b.resize(padded - kTrailerBytes, shape.fill);
    }
    std::uint8_t c1 = 0;
    std::uint8_t c2 = 0;
    // c1 is the running byte sum and c2 the sum of the successive c1 values, both modulo 256. For
    // the bytes 1, 2, c1 becomes 1 then 3 and c2 becomes 1 then 4.
    auto fold = [&](std::uint8_t byte) {
        c1 = static_cast<std::uint8_t>(c1 + byte);
        c2 = static_cast<std::uint8_t>(c2 + c1);
    };
    std::for_each(leadIn.begin(), leadIn.end(), fold);
    // The sums cover the lead-in and the block up to its fill, never the trailer itself.
    std::for_each(b.begin(), b.end(), fold);
    b.push_back(c1);
    b.push_back(static_cast<std::uint8_t>(shape.badCheckBytes ? c2 + 1 : c2));
    PutText(b, "E_VLM");
    return b;
}

std::vector<std::uint8_t> BuildAuditMemory(const std::vector<SimAudit>& audits) {
    std::vector<std::uint8_t> image;
    for (const SimAudit& a : audits) {
        // No lead-in is given, so each block's check bytes cover only that block.
        const auto block = BuildBlock(a);
        image.insert(image.end(), block.begin(), block.end());
    }
    return image;
}

SimAudit SampleAudit(std::uint32_t serial, std::size_t lines) {
    SimAudit a;
    a.serial = serial;
    // Values derive from serial so blocks in one image differ: serial 7 gives 352 here, 1007 for
    // partial[0] and 100007 for total[0].
    a.machineSerial = 345 + serial;
    a.auditDate = {3, 7, 9, 5, 3, 11};
    a.machineNumber = 17;
    a.currency = 0;
    a.decimals = 2;
    for (std::size_t i = 0; i < a.partial.size(); ++i) {
        a.partial[i] = static_cast<std::uint32_t>(1000 * (i + 1) + serial);
        a.total[i] = static_cast<std::uint32_t>(100000 * (i + 1) + serial);
    }
    a.partialReset = {1, 2, 3, 4, 5, 12};
    a.totalDate = {0, 0, 8, 1, 1, 10};
    for (std::size_t i = 0; i < lines; ++i) {
        a.cashSales.push_back(static_cast<std::uint16_t>(i * 3 + 1));
        a.keySales.push_back(static_cast<std::uint16_t>(i * 2));
        a.cashPrices.push_back(static_cast<std::uint16_t>(50 + 10 * i));
        a.keyPrices.push_back(static_cast<std::uint16_t>(45 + 10 * i));
    }
    a.productReset = {0, 30, 6, 2, 2, 11};
    for (std::size_t i = 0; i < a.noteCounts.size(); ++i) {
        a.noteCounts[i] = static_cast<std::uint16_t>(i + 1);
        a.noteValues[i] = static_cast<std::uint16_t>(500 * (i + 1));
    }
    for (std::size_t i = 0; i < a.coinCounts.size(); ++i) {
        a.coinCounts[i] = static_cast<std::uint16_t>(2 * i);
        a.coinValues[i] = static_cast<std::uint16_t>(5 * (i + 1));
    }
    a.vends = {11, 22, 33};
    a.vendDate = {5, 4, 3, 2, 1, 11};
    a.precharge = 2500;
    a.prechargeKeys = 5;
    a.prechargeReset = {0, 0, 0, 28, 2, 11};
    return a;
}

} // namespace devsim
