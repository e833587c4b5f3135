#include "protocol/VGLegacy.h"

#include <platform/sync.h>
#include <pluginsupport/RS232Handler.h>

#include <algorithm>
#include <array>

namespace tolvane {

namespace {

constexpr std::uint8_t kSync = 0x00;

// The longest reply: a length byte and up to 255 data bytes.
using ReplyBuffer = std::array<std::uint8_t, 256>;

} // namespace

CVGLegacy::~CVGLegacy() = default;

bool CVGLegacy::SendByte(std::uint8_t byte) {
    return port_->Write(&byte, 1);
}

bool CVGLegacy::ReadExactly(std::uint8_t* buffer, std::uint32_t count) {
    std::uint32_t got = count;
    if (port_->Read(buffer, got) && got == count) {
        return true;
    }
    // The reader may still answer, and a late byte would pass for the echo, the parameter
    // count or the reply of the next exchange.
    port_->ExpectLateReply(count);
    return false;
}

bool CVGLegacy::Request(std::uint8_t command, std::uint8_t count, const std::uint8_t* bytes) {
    if (port_ == nullptr || (count != 0 && bytes == nullptr)) {
        return false;
    }
    port_->DrainLateReplies(); // what remains of the time a late byte may take
    std::uint8_t answer = 0xFF;
    if (!SendByte(kSync) || !ReadExactly(&answer, 1) || answer != kSync) {
        return false;
    }
    // The reader tells how many parameter bytes it wants; sending a different number would
    // leave it waiting or take the next exchange's bytes as parameters.
    if (!SendByte(command) || !ReadExactly(&answer, 1) || answer != count) {
        return false;
    }
    return count == 0 || port_->Write(bytes, count);
}

bool CVGLegacy::ExchangeOnce(std::uint8_t* reply, std::uint8_t command, std::uint8_t paramCount,
                             const std::uint8_t* params, std::uint8_t replyLength) {
    ReplyBuffer buffer{};
    if (!Request(command, paramCount, params) || !ReadExactly(buffer.data(), 1u + replyLength)) {
        return false;
    }
    if (replyLength == 0) {
        if (reply != nullptr) {
            reply[0] = buffer[0]; // the status byte
        }
        return true;
    }
    if (buffer[0] != replyLength || reply == nullptr) {
        return false;
    }
    std::copy_n(buffer.begin() + 1, replyLength, reply);
    return true;
}

bool CVGLegacy::Transact(std::uint8_t* reply, std::uint8_t command, std::uint8_t paramCount,
                         const std::uint8_t* params, std::uint8_t replyLength, int attempts,
                         std::uint32_t pauseMs, std::uint8_t verifyCommand) {
    const bool verify = attempts > 0 && verifyCommand != 0;
    // Without a caller's buffer a verified write still needs its reply data for the read-back;
    // an unverified one only reads its status into a scratch byte.
    ReplyBuffer own{};
    std::uint8_t* data = reply != nullptr ? reply : (replyLength == 0 ? own.data() : nullptr);
    const int rounds = verify ? attempts : 1;
    for (int round = 0; round < rounds; ++round) {
        if (!ExchangeOnce(data, command, paramCount, params, replyLength)) {
            return false; // only a failed read-back earns another attempt
        }
        if (!verify) {
            return true;
        }
        platform::Sleep(pauseMs);
        if (VerifyReadBack(verifyCommand, replyLength, data, paramCount, params)) {
            return true;
        }
    }
    return false;
}

bool CVGLegacy::VerifyReadBack(std::uint8_t verifyCommand, std::uint8_t replyLength,
                               const std::uint8_t* replyData, std::uint8_t paramCount,
                               const std::uint8_t* params) {
    if (!Request(verifyCommand, replyLength, replyData)) {
        return false;
    }
    if (paramCount == 0) {
        return true;
    }
    ReplyBuffer buffer{};
    if (!ReadExactly(buffer.data(), 1u + paramCount) || buffer[0] != paramCount) {
        return false;
    }
    return params != nullptr && std::equal(params, params + paramCount, buffer.begin() + 1);
}

} // namespace tolvane
