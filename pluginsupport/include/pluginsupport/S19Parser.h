// Firmware parser for Motorola S-record text: uses the S1 records (16-bit addresses) and
// skips every other record type. Checksums are not verified.
//
// The text is checked whole by Init, so that a damaged image is refused before anything is
// sent to a device: every S1 record must carry a count of at least 3, upper-case hexadecimal
// digits, all the digits its count announces inside the text, must not run past address
// 0xFFFF, and must end with CR LF (or the end of the text). An S1 that does not start a line
// after CR LF is refused too, because the iteration would never reach it.
#pragma once

#include "pluginsupport/FwParser.h"

#include <cstdint>
#include <vector>

// Two / four hexadecimal digits (0-9, A-F) to a value, most significant digit first.
// False for any other character.
bool HexByte(const char* digits, std::uint8_t& value);
bool HexWord(const char* digits, std::uint16_t& value);

class CS19Parser : public CFwParser {
public:
    CS19Parser() = default;
    bool Init(const std::uint8_t* text, std::uint32_t length) override;
    bool GetNextBlock(std::uint8_t* buffer, std::uint32_t& count, std::uint32_t& address) override;
    bool GetImageInfo(std::uint32_t& total, std::uint32_t& startAddress) override;

private:
    struct Record {
        std::uint32_t dataOffset; // offset of the first data digit in the text
        std::uint32_t dataBytes;  // count - 3
        std::uint16_t address;
    };

    void LoadRecord(std::size_t index);

    std::uint32_t remaining_ = 0; // data bytes of the current record not yet returned
    std::uint16_t address_ = 0;   // load address of the next data byte
    std::uint32_t position_ = 0;  // offset of the next data digit
    std::uint32_t length_ = 0;
    const char* text_ = nullptr;
    std::vector<Record> records_;
    std::size_t current_ = 0;
    std::uint32_t total_ = 0;
};
