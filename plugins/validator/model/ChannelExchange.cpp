/*
 * Converts channel records to and from the device's big-endian form and runs the read and upload
 * exchanges through the Serilon CCT calls.
 */
#include "model/ChannelExchange.h"

#include <serilon/Serilon.h>

namespace qv4hd {
namespace {

constexpr std::uint32_t kChannelReplySize = 255;

} // namespace

std::optional<ChannelRecord> DecodeChannelReply(const std::uint8_t* reply, std::uint32_t length) {
    if (length != kChannelRecordSize) {
        return std::nullopt;
    }
    return DecodeChannel(reply, ByteOrder::Big);
}

std::array<std::uint8_t, 1 + kChannelRecordSize> UploadBytes(std::uint8_t channel,
                                                             const ChannelRecord& record) {
    std::array<std::uint8_t, 1 + kChannelRecordSize> out{};
    out[0] = channel;
    EncodeChannel(record, ByteOrder::Big, out.data() + 1);
    return out;
}

ChannelRead ReadChannelRecord(std::uint8_t session, std::uint8_t channel, ChannelRecord& record) {
    std::uint8_t reply[kChannelReplySize];
    std::uint32_t length = kChannelReplySize;
    // A zero return counts as failure, and length, passed by address, is afterwards taken as the
    // reply's size.
    if (CCT_CustomReadChannel(session, reply, &length, channel) == 0) {
        return ChannelRead::Failed;
    }
    const auto decoded = DecodeChannelReply(reply, length);
    if (!decoded) {
        return ChannelRead::OtherLength;
    }
    // record is written only after a successful decode.
    record = *decoded;
    return ChannelRead::Ok;
}

bool UploadChannelRecord(std::uint8_t session, std::uint8_t channel, const ChannelRecord& record) {
    const auto bytes = UploadBytes(channel, record);
    // A nonzero return counts as success.
    return CCT_UploadWindowData(session, bytes.data(), std::uint32_t(bytes.size())) != 0;
}

} // namespace qv4hd
