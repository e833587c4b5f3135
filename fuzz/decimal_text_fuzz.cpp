// Money and other numbers typed by a user or read from a file: any text parses or is refused,
// and a parsed value formats back to text that parses to the same value.
#include "platform/decimal_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const unsigned decimals = data[0] % 20; // beyond 18 must be refused
    const auto rounding = (data[0] & 0x80) != 0 ? platform::DecimalRounding::TowardZero
                                                : platform::DecimalRounding::HalfAwayFromZero;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto value = platform::ParseScaledDecimal(text, decimals, rounding);
    if (!value) {
        return 0;
    }
    const auto again = platform::ParseScaledDecimal(platform::FormatScaledDecimal(*value, decimals),
                                                    decimals, rounding);
    if (!again || *again != *value) {
        std::abort();
    }
    return 0;
}
