// The 64 KiB flash of a simulated bootloader: what was written where.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace devsim {

class FlashImage {
public:
    FlashImage() { Erase(); }
    void Erase();
    void Write(std::uint16_t address, const std::uint8_t* data, std::size_t count);
    // The bytes from the lowest to the highest written address (erased gaps read 0xFF);
    // empty when nothing was written. `start` receives the lowest address.
    std::vector<std::uint8_t> Contents(std::uint32_t* start = nullptr) const;
    std::size_t BytesWritten() const { return written_.count(); }

private:
    std::array<std::uint8_t, 0x10000> bytes_{};
    std::bitset<0x10000> written_;
};

} // namespace devsim
