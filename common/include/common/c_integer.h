// Numbers read from text the way the C library's atoi reads them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pantegra {

// Leading white space skipped, an optional sign, then decimal digits up to the first other
// character; no digits give 0. Counted modulo 2^32, so an overlong number stays defined and
// its low bits are those of the exact value.
std::uint32_t ReadCInteger(std::string_view text);

} // namespace pantegra
