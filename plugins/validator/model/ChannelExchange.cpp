#include "model/ChannelExchange.h"

#include <serilon/Serilon.h>

namespace qv4hd {
namespace {

constexpr std::uint32_t kReplySize = 255;

} // namespace

ChannelRead ReadChannelRecord(std::uint8_t session, std::uint8_t channel, ChannelRecord& record) {
    std::uint8_t reply[kReplySize];
    std::uint32_t length = kReplySize;
    if (CCT_CustomReadChannel(session, reply, &length, channel) == 0) {
        return ChannelRead::Failed;
    }
    if (length != kChannelRecordSize) {
        return ChannelRead::OtherLength;
    }
    record = DecodeChannel(reply, ByteOrder::Big);
    return ChannelRead::Ok;
}

bool UploadChannelRecord(std::uint8_t session, std::uint8_t channel, const ChannelRecord& record) {
    std::uint8_t data[1 + kChannelRecordSize];
    data[0] = channel;
    EncodeChannel(record, ByteOrder::Big, data + 1);
    return CCT_UploadWindowData(session, data, sizeof data) != 0;
}

} // namespace qv4hd
