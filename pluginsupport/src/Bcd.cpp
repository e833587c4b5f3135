/*
 * Converts between a 16-bit value made of four 4-bit digits and their text, most significant digit
 * first.
 */
#include "pluginsupport/Bcd.h"

std::string BcdToString(std::uint16_t value) {
    std::string text;
    // Each nibble is written as a decimal number, so 0x1234 gives "1234", while a nibble above 9
    // takes two characters, as 0x00AB gives "001011".
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += std::to_string((value >> shift) & 0xF);
    }
    return text;
}

std::optional<std::uint16_t> StringToBcd(std::string_view text) {
    // Only the first four characters are read, and any characters after them are ignored: "0420x"
    // gives 0x0420.
    if (text.size() < 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<unsigned>(text[i] - '0');
    }
    return static_cast<std::uint16_t>(value);
}
