// One channel record with the device: read (42 bytes, limits big-endian on the wire) and
// upload (the channel number followed by the record). The device lock is held by the caller.
#pragma once

#include <cstdint>

#include "files/ChannelRecord.h"

namespace qv4hd {

enum class ChannelRead {
    Ok,
    Failed,      // the request failed
    OtherLength, // a reply, but not a channel record
};

// Channel 1..64 into `record` (host order); `record` is left alone unless Ok.
ChannelRead ReadChannelRecord(std::uint8_t session, std::uint8_t channel, ChannelRecord& record);
// Sends 43 bytes: `channel`, then `record` with its limits big-endian.
bool UploadChannelRecord(std::uint8_t session, std::uint8_t channel, const ChannelRecord& record);

} // namespace qv4hd
