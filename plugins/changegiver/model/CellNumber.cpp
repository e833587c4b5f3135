/*
 * Parses the leading whole number of a grid cell with a cap, and pads numbers for display.
 */
#include "model/CellNumber.h"

#include <algorithm>

namespace cambiora {

std::uint32_t CellNumber(std::string_view text, std::uint32_t cap) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Computed in 64 bits: value is at most cap, so value * 10 + 9 cannot wrap, and once held
        // at cap it stays there; "  12ab" gives 12, and "999" with cap 255 gives 255.
        const std::uint64_t next = std::uint64_t{value} * 10 + static_cast<unsigned>(text[i] - '0');
        value = static_cast<std::uint32_t>(std::min<std::uint64_t>(cap, next));
    }
    return value;
}

std::string PaddedNumber(unsigned value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    }
    return digits;
}

bool CellByteTooLarge(std::string_view text) {
    // With cap 256, any number of 256 or more reads as 256 and counts as too large, while "255"
    // passes.
    return CellNumber(text, 256) > 255;
}

} // namespace cambiora
