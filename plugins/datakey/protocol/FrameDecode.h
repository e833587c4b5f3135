// Decoding what the key sends: status and length replies, data packets, and the assembly of a
// transfer from packets that may come in any order, repeated or damaged. Pure functions of
// the bytes, so the frame layer stays a loop of reads around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tallivon {

inline constexpr std::size_t kStatusReplyBytes = 4;
inline constexpr std::size_t kLengthReplyBytes = 7;
inline constexpr std::size_t kPacketHeaderBytes = 6;
// Header, the largest count a count byte can announce, check bytes.
inline constexpr std::size_t kPacketRoom = kPacketHeaderBytes + 255 + 2;
// Data bytes one packet can carry: its length (n + 8) is counted in one byte.
inline constexpr std::uint32_t kMaxPacketData = 247;

enum class ReplyKind { Bad, Success, Refused, Length, Other };

struct DecodedReply {
    ReplyKind kind = ReplyKind::Bad;
    std::uint32_t length = 0; // the announced length of a length reply
};

// The size of the reply that starts with `have` bytes: 7 for a length reply once its status
// byte is in, else 4.
std::size_t ReplyBytes(const std::uint8_t* bytes, std::size_t have);
// A complete reply from `address`: its kind, or Bad when it is short, from another address or
// its check bytes do not match.
DecodedReply DecodeReply(const std::uint8_t* bytes, std::size_t count, std::uint8_t address);

struct DecodedPacket {
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    const std::uint8_t* data = nullptr; // points into the decoded bytes
};

// The size of a packet whose header is in: its data count plus 8.
std::size_t PacketBytes(const std::uint8_t* header);
// A complete, well-formed packet from `address` with at most 247 data bytes; nothing otherwise.
std::optional<DecodedPacket> DecodePacket(const std::uint8_t* bytes, std::size_t count,
                                          std::uint8_t address);

// Places packets into the caller's buffer of the announced length and tracks which bytes have
// arrived, so a packet sent twice fills its bytes once.
class CTransferAssembly {
public:
    CTransferAssembly(std::uint8_t* buffer, std::uint32_t announced);

    // Stores the packet; false (nothing stored) when it reaches past the announced length.
    bool Accept(const DecodedPacket& packet);
    std::uint32_t Received() const { return received_; }
    bool Complete() const { return received_ >= announced_; }

private:
    std::uint8_t* buffer_;
    std::uint32_t announced_;
    std::uint32_t received_ = 0;
    std::vector<bool> arrived_;
};

} // namespace tallivon
