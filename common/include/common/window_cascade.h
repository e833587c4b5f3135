// Where a plug-in puts its device window inside the host's MDI client area.
#pragma once

#include <cstdint>

namespace pantegra {

struct CascadePoint {
    int x = 0;
    int y = 0;
};

// With k = (instanceNumber - 1) mod 10 the window's top-left corner goes to (30k, 50k):
// ten windows step down and to the right, the eleventh starts again at the corner.
// The subtraction is done in 16 bits, so the counter's wrap to 0 stays on the grid.
constexpr CascadePoint CascadePosition(std::uint16_t instanceNumber) {
    const int k = static_cast<std::uint16_t>(instanceNumber - 1u) % 10;
    return CascadePoint{30 * k, 50 * k};
}

} // namespace pantegra
