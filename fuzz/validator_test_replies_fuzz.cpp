// Fuzzes the decoders of the validator's Test and Sorting page replies: the first byte picks
// the reply (sensor values, events, self check, ROM checksum, sorter path, custom sorter
// actuation and times), the rest is the reply as the device sent it.
#include <cstddef>
#include <cstdint>

#include "model/SorterModel.h"
#include "model/TestModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 256) {
        return 0;
    }
    const std::uint8_t* reply = data + 1;
    const auto length = static_cast<std::uint32_t>(size - 1);
    switch (data[0] % 7) {
    case 0:
        (void)qv4hd::DecodeSensorReply(reply, length);
        break;
    case 1:
        (void)qv4hd::DecodeEventsReply(reply, length);
        break;
    case 2:
        (void)qv4hd::DecodeSelfCheckReply(reply, length);
        break;
    case 3:
        (void)qv4hd::DecodeChecksumReply(reply, length);
        break;
    case 4:
        if (const auto path = qv4hd::DecodeSorterPathReply(reply, length)) {
            (void)qv4hd::SortCells(*path, length > 0 ? reply[0] : 0);
        }
        break;
    case 5:
        (void)qv4hd::DecodeActuationReply(reply, length);
        break;
    default:
        (void)qv4hd::DecodeSepTimesReply(reply, length);
        break;
    }
    return 0;
}
