// The interface the firmware update engine walks an image through: total size and start
// address first, then successive blocks of data bytes with their load addresses.
#pragma once

#include <cstdint>

class CFwParser {
public:
    // Takes a text that the caller keeps alive while the parser is used; false when the text
    // is missing, empty or holds no usable image.
    virtual bool Init(const std::uint8_t* text, std::uint32_t length) = 0;
    // Copies at most `count` data bytes into `buffer`; `count` receives the number copied and
    // `address` the load address of the first of them. False when nothing is left.
    virtual bool GetNextBlock(std::uint8_t* buffer, std::uint32_t& count,
                              std::uint32_t& address) = 0;
    // Total number of data bytes of the image and the address the next block starts at.
    virtual bool GetImageInfo(std::uint32_t& total, std::uint32_t& startAddress) = 0;
    virtual ~CFwParser() = default;
};
