/*
 * Reads the S1 records of S-record text and hands out their data bytes in blocks. Init checks the
 * whole text once and keeps only each record's data offset, byte count and address. GetNextBlock
 * then decodes the hex digits on demand, record by record, and GetImageInfo reports the total data
 * size. Init keeps a pointer to the text rather than a copy, so the text must outlive the
 * iteration.
 */
#include "pluginsupport/S19Parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Only uppercase hex digits are accepted, so lowercase text fails to parse.
bool HexDigit(char c, std::uint8_t& value) {
    if (c >= '0' && c <= '9') {
        value = static_cast<std::uint8_t>(c - '0');
        return true;
    }
    if (c >= 'A' && c <= 'F') {
        value = static_cast<std::uint8_t>(c - 'A' + 10);
        return true;
    }
    return false;
}

// Offset of the next "S1" at or after `from`, or `length` when there is none.
std::uint32_t FindS1(const char* text, std::uint32_t length, std::uint32_t from) {
    for (std::uint32_t i = from; i + 1 < length; ++i) {
        if (text[i] == 'S' && text[i + 1] == '1') {
            return i;
        }
    }
    return length;
}

bool AllHex(const char* digits, std::uint32_t count) {
    std::uint8_t ignored = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!HexDigit(digits[i], ignored)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Reads exactly two characters; callers make sure both exist.
bool HexByte(const char* digits, std::uint8_t& value) {
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    if (!HexDigit(digits[0], high) || !HexDigit(digits[1], low)) {
        return false;
    }
    value = static_cast<std::uint8_t>(high << 4 | low);
    return true;
}

// The first two digits are the high byte: "1A2B" gives 0x1A2B.
bool HexWord(const char* digits, std::uint16_t& value) {
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    if (!HexByte(digits, high) || !HexByte(digits + 2, low)) {
        return false;
    }
    value = static_cast<std::uint16_t>(high << 8 | low);
    return true;
}

bool CS19Parser::Init(const std::uint8_t* text, std::uint32_t length) {
    text_ = nullptr;
    length_ = 0;
    records_.clear();
    remaining_ = 0;
    total_ = 0;
    if (text == nullptr || length == 0) {
        return false;
    }
    const char* chars = reinterpret_cast<const char*>(text);

    std::vector<Record> records;
    std::uint64_t total = 0;
    // Text before the first S1 record and between records, such as other record types, is skipped.
    // Each S1 record after the first must follow a CR LF directly.
    for (std::uint32_t at = FindS1(chars, length, 0); at < length; at = FindS1(chars, length, at)) {
        // A later record is reached only through the CR LF that ends the one before.
        if (!records.empty() && (at < 2 || chars[at - 2] != '\r' || chars[at - 1] != '\n')) {
            return false;
        }
        std::uint8_t count = 0;
        // The count covers two address bytes, the data and one checksum byte, so it is at least 3.
        // "S113" gives a count of 19, which means 16 data bytes.
        if (length - at < 4 || !HexByte(chars + at + 2, count) || count < 3) {
            return false;
        }
        // Address, data and checksum digits.
        const std::uint32_t body = 2u * count;
        const std::uint32_t bodyStart = at + 4;
        if (length - bodyStart < body || !AllHex(chars + bodyStart, body)) {
            return false;
        }
        const std::uint32_t end = bodyStart + body;
        // A record ends either at the end of the text or at a CR LF.
        if (end != length && (length - end < 2 || chars[end] != '\r' || chars[end + 1] != '\n')) {
            return false;
        }
        std::uint16_t address = 0;
        HexWord(chars + bodyStart, address);
        const std::uint32_t dataBytes = count - 3u;
        // A record must fit the 16-bit address space: address 0xFFF0 allows at most 16 data bytes.
        if (address + dataBytes > 0x10000u) {
            return false;
        }
        // The data digits start after the four address digits.
        records.push_back({bodyStart + 4, dataBytes, address});
        total += dataBytes;
        if (total > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        at = end;
    }
    if (records.empty()) {
        return false;
    }
    text_ = chars;
    length_ = length;
    records_ = std::move(records);
    total_ = static_cast<std::uint32_t>(total);
    LoadRecord(0);
    return true;
}

void CS19Parser::LoadRecord(std::size_t index) {
    current_ = index;
    const Record& r = records_[index];
    remaining_ = r.dataBytes;
    address_ = r.address;
    position_ = r.dataOffset;
}

// count goes in as the buffer size and comes back as the number of bytes given. A block never
// crosses a record, so its bytes sit at consecutive addresses. A 16-byte record read with count 10
// gives 10 bytes at its address, then 6 at address+10, and the next call moves into the next
// record.
bool CS19Parser::GetNextBlock(std::uint8_t* buffer, std::uint32_t& count, std::uint32_t& address) {
    if (buffer == nullptr || remaining_ == 0 || count == 0) {
        return false;
    }
    const std::uint32_t n = std::min(count, remaining_);
    for (std::uint32_t i = 0; i < n; ++i) {
        HexByte(text_ + position_ + 2 * i, buffer[i]); // digits checked by Init
    }
    count = n;
    address = address_;
    remaining_ -= n;
    position_ += 2 * n;
    address_ = static_cast<std::uint16_t>(address_ + n);
    // A record without data bytes ends the iteration where it stands.
    if (remaining_ == 0 && current_ + 1 < records_.size()) {
        LoadRecord(current_ + 1);
    }
    return true;
}

// After Init the start address is the first record's address; once blocks have been read, it is
// the current read address.
bool CS19Parser::GetImageInfo(std::uint32_t& total, std::uint32_t& startAddress) {
    if (text_ == nullptr) {
        return false;
    }
    total = total_;
    startAddress = address_;
    return true;
}
