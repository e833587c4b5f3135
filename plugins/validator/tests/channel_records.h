// Channel records the Channels tests build: one coin's channel with all ten windows alike.
#pragma once

#include "files/ChannelRecord.h"

namespace validator_test {

// A channel of `coin` whose ten windows are [base, base + 100]; `options` as given.
inline qv4hd::ChannelRecord WindowsChannel(std::uint8_t coin, std::uint16_t base,
                                           std::uint8_t options = 0) {
    qv4hd::ChannelRecord r;
    for (std::size_t m = 0; m < 10; ++m) {
        r.limits[2 * m] = base;
        r.limits[2 * m + 1] = static_cast<std::uint16_t>(base + 100);
    }
    r.coin = coin;
    r.options = options;
    return r;
}

} // namespace validator_test
