// One channel record with the device: read (42 bytes, limits big-endian on the wire) and
// upload (the channel number followed by the record). The device lock is held by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "files/ChannelRecord.h"

namespace qv4hd {

// The channel reply: a 42-byte record (limits big-endian), nothing for another length.
std::optional<ChannelRecord> DecodeChannelReply(const std::uint8_t* reply, std::uint32_t length);
// The 43 bytes of an upload: the channel number, then the record with its limits big-endian.
std::array<std::uint8_t, 1 + kChannelRecordSize> UploadBytes(std::uint8_t channel,
                                                             const ChannelRecord& record);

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
