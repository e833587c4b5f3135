// Whole numbers typed in a grid's numeric cells and shown with the page's padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cambiora {

// The leading whole number of a cell's text, as the C library's text-to-integer conversion
// reads it (leading blanks skipped, digits up to the first other character, 0 without any),
// held at `cap` so that a long run of digits cannot wrap.
std::uint32_t CellNumber(std::string_view text, std::uint32_t cap = 255);

// True when a cell's number is more than the byte it is stored in holds: such a level is
// refused with its range, not cut to 255.
bool CellByteTooLarge(std::string_view text);

// `value` right-aligned in `width` characters ("%2d" with width 2).
std::string PaddedNumber(unsigned value, int width);

} // namespace cambiora
