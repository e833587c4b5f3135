/*
 * Models a 64 KiB flash as a byte array plus one written flag per address. Erase resets both,
 * Write stores bytes and flags them, and Contents returns the span from the lowest flagged address
 * to the highest.
 */
#include "bootloader/flash_image.h"

namespace devsim {

void FlashImage::Erase() {
    bytes_.fill(0xFF);
    written_.reset();
}

void FlashImage::Write(std::uint16_t address, const std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Addresses wrap at 64 KiB, so a 4-byte write at 0xFFFE lands on 0xFFFE, 0xFFFF, 0x0000
        // and 0x0001.
        const std::size_t at = (address + i) & 0xFFFF;
        bytes_[at] = data[i];
        written_.set(at);
    }
}

std::vector<std::uint8_t> FlashImage::Contents(std::uint32_t* start) const {
    std::size_t first = 0;
    while (first < written_.size() && !written_.test(first)) {
        ++first;
    }
    if (first == written_.size()) {
        return {};
    }
    std::size_t last = written_.size() - 1;
    // This loop cannot run below zero: the first loop found a flagged address, so one exists at or
    // below `last`.
    while (!written_.test(last)) {
        --last;
    }
    if (start != nullptr) {
        *start = static_cast<std::uint32_t>(first);
    }
    return {bytes_.begin() + first, bytes_.begin() + last + 1};
}

} // namespace devsim
