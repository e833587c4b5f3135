// Fuzzes the decoders of the validator's Channels page replies: the first byte picks the reply
// (a channel record, whose decoded windows also go through the overlap rules against a second
// record from the same bytes; or the extended database version), the rest is the reply as the
// device sent it.
#include <cstddef>
#include <cstdint>

#include "model/ChannelExchange.h"
#include "model/ChannelsModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 256) {
        return 0;
    }
    const std::uint8_t* reply = data + 1;
    const auto length = static_cast<std::uint32_t>(size - 1);
    if (data[0] % 2 == 0) {
        if (const auto ext = qv4hd::DecodeDatabaseVersionReply(reply, length)) {
            (void)qv4hd::DatabaseVersionExtText(*ext, 2000);
        }
        return 0;
    }
    const auto record = qv4hd::DecodeChannelReply(reply, length);
    if (!record) {
        return 0;
    }
    qv4hd::ChannelRecord other = *record;
    other.coin = static_cast<std::uint8_t>(other.coin + 1);
    (void)qv4hd::PairChecked(*record, other);
    (void)qv4hd::ChannelsOverlap(*record, other);
    const qv4hd::ChannelRecord back = qv4hd::RecordOf(qv4hd::RowOf(*record), *record);
    if (!(back == *record)) {
        __builtin_trap(); // a row of the grid must give its record back unchanged
    }
    return 0;
}
