// Builds the data key's audit memory the way the key stores it: one block per machine audit,
// each "S_VLM", its length, the header, the "ADD" offset table, "DAT" and the sections, fill
// bytes up to a multiple of 16, two check bytes and "E_VLM". Knobs spoil chosen parts so
// tests can feed a reader damaged memory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

// Date bytes as the key stores them: second, minute, hour, day, month, year minus 2000.
using KeyDate = std::array<std::uint8_t, 6>;

struct SimAudit {
    std::string model = "TLK1"; // four characters
    std::uint32_t serial = 0;
    std::uint32_t machineSerial = 0;
    std::array<std::uint8_t, 4> reserved1{};
    KeyDate auditDate{};
    std::uint16_t reserved2 = 0;
    std::uint16_t machineNumber = 0;
    std::uint8_t reserved3 = 0;
    std::uint8_t currency = 0;
    std::uint8_t decimals = 2;

    // Eleven counters each: notes, coins, loaded on key, downloaded from key, sales,
    // overpay, sale failures, bonus, discount keys, free keys, maintenance keys.
    std::array<std::uint32_t, 11> partial{};
    KeyDate partialReset{};
    std::array<std::uint32_t, 11> total{};
    KeyDate totalDate{};
    // Sales by product line, cash and key (same number of lines).
    std::vector<std::uint16_t> cashSales;
    std::vector<std::uint16_t> keySales;
    KeyDate productReset{};
    std::array<std::uint16_t, 7> noteCounts{};
    KeyDate noteDate{};
    std::array<std::uint16_t, 15> coinCounts{};
    KeyDate coinDate{};
    std::array<std::uint32_t, 3> vends{};
    KeyDate vendDate{};
    std::uint32_t precharge = 0;
    std::uint16_t prechargeKeys = 0;
    KeyDate prechargeReset{};
    // Prices by product line, cash and key (same number of lines).
    std::vector<std::uint16_t> cashPrices;
    std::vector<std::uint16_t> keyPrices;
    std::array<std::uint16_t, 7> noteValues{};
    std::array<std::uint16_t, 15> coinValues{};
};

struct BlockShape {
    // Block length written at offset 5; 0: the smallest that holds the sections.
    std::uint16_t length = 0;
    bool badCheckBytes = false; // c2 off by one
    int wrongEntry = -1;        // this table entry carries a wrong number
    bool noAdd = false;         // "ADD" replaced by "XXX"
    bool noDat = false;         // "DAT" replaced by "XXX"
    int sectionPastBlock = -1;  // this section's offset points beyond the block
    std::uint8_t fill = 0xFF;   // fill byte before the check bytes
};

// The smallest block length that holds this audit.
std::uint16_t MinimumBlockLength(const SimAudit& audit);

// One block. Its check bytes are summed over `leadIn` (the bytes the reader passes over
// before the start marker, such as filler after the previous block) followed by the block.
std::vector<std::uint8_t> BuildBlock(const SimAudit& audit, const BlockShape& shape = {},
                                     const std::vector<std::uint8_t>& leadIn = {});

// Good blocks one after another.
std::vector<std::uint8_t> BuildAuditMemory(const std::vector<SimAudit>& audits);

// A filled-in example audit with `lines` product lines (tests vary it).
SimAudit SampleAudit(std::uint32_t serial, std::size_t lines);

} // namespace devsim
