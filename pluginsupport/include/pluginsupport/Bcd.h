// Four-digit BCD words (firmware versions, currency codes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The four nibbles from the most significant down, each as a decimal number: 0x0978 gives
// "0978"; a nibble above 9 gives two digits (0x1A00 gives "11000").
std::string BcdToString(std::uint16_t value);

// The BCD word of the first four characters of `text` ("0978" gives 0x0978); characters after
// the fourth are ignored. No value when the text is shorter or one of them is not a digit.
std::optional<std::uint16_t> StringToBcd(std::string_view text);
