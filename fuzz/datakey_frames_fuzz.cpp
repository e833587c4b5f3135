// Fuzzes the decoding of what a data key sends: status and length replies, data packets and
// the assembly of a transfer from them. The input is a reply followed by packets, each
// preceded by one byte giving its length; the first byte sets the announced length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/FrameDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallivon;
    if (size == 0) {
        return 0;
    }
    const std::uint32_t announced = data[0] * 4u;
    std::size_t at = 1;
    const std::size_t replyBytes = at < size ? ReplyBytes(data + at, size - at) : 0;
    if (at + replyBytes <= size) {
        (void)DecodeReply(data + at, replyBytes, 0x80);
        at += replyBytes;
    }
    std::vector<std::uint8_t> buffer(announced + 1);
    CTransferAssembly assembly(buffer.data(), announced);
    while (at < size) {
        const std::size_t n = data[at++];
        const std::size_t take = n < size - at ? n : size - at;
        std::vector<std::uint8_t> packet(data + at, data + at + take);
        if (packet.size() >= kPacketHeaderBytes && PacketBytes(packet.data()) > kPacketRoom) {
            __builtin_trap(); // a count byte can never announce more than the packet room
        }
        if (const auto decoded = DecodePacket(packet.data(), packet.size(), 0x80)) {
            assembly.Accept(*decoded);
        }
        at += take;
    }
    if (assembly.Received() > announced) {
        __builtin_trap();
    }
    return 0;
}
