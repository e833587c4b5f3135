#include "protocol/ModBus.h"

#include <platform/sync.h>
#include <pluginsupport/RS232Handler.h>

#include <algorithm>

namespace tolvane {

using namespace modbus_frame;

namespace {

using Clock = std::chrono::steady_clock;

// Replies to these functions are at most this long; reads of registers allow 2 × n + 6.
constexpr std::size_t kShortReplyLimit = 10;
constexpr std::size_t kShortestReply = 5;

constexpr std::uint16_t kInputCoilsFirst = 0x01FF;
constexpr std::uint16_t kInputCoilsCount = 8;

} // namespace

CModBus::CModBus() {
    for (std::size_t i = 0; i < kModBusRegisterCount; ++i) {
        image[i] = modbusRegisterTable[i].defaultValue;
    }
}

CModBus::~CModBus() = default;

std::uint16_t CModBus::Value(std::uint16_t address) const {
    const int pos = FindModBusRegister(address);
    return pos < 0 ? 0 : image[static_cast<std::size_t>(pos)];
}

bool CModBus::SetValue(std::uint16_t address, std::uint16_t value) {
    const int pos = FindModBusRegister(address);
    if (pos < 0) {
        return false;
    }
    image[static_cast<std::size_t>(pos)] = value;
    return true;
}

bool CModBus::KindIs(std::uint16_t address, ModBusKind kind) const {
    const int pos = FindModBusRegister(address);
    return pos >= 0 && modbusRegisterTable[static_cast<std::size_t>(pos)].kind == kind;
}

std::uint16_t CModBus::RequestQuantity(std::uint16_t address, std::uint16_t count) {
    const int pos = FindModBusRegister(address);
    const std::uint16_t wanted = std::max<std::uint16_t>(count, 1);
    if (pos < 0) {
        return wanted;
    }
    const ModBusKind kind = modbusRegisterTable[static_cast<std::size_t>(pos)].kind;
    for (std::uint32_t k = 1; k < wanted; ++k) {
        if (address + k > 0xFFFF) {
            return static_cast<std::uint16_t>(k);
        }
        const int next = FindModBusRegister(static_cast<std::uint16_t>(address + k));
        if (next >= 0 && modbusRegisterTable[static_cast<std::size_t>(next)].kind != kind) {
            return static_cast<std::uint16_t>(k);
        }
    }
    return wanted;
}

bool CModBus::ReadRegister(std::uint16_t address) {
    const int pos = FindModBusRegister(address);
    if (pos < 0) {
        return false;
    }
    switch (modbusRegisterTable[static_cast<std::size_t>(pos)].kind) {
    case ModBusKind::Coil:
        return ReadCoils(address, 1);
    case ModBusKind::DiscreteInput:
        return ReadDiscreteInputs(address);
    case ModBusKind::HoldingRegister:
        return ReadHoldingRegisters(address, 1);
    case ModBusKind::InputRegister:
        return ReadInputRegisters(address, 1);
    }
    return false;
}

bool CModBus::WriteRegister(std::uint16_t address, std::uint16_t value) {
    const int pos = FindModBusRegister(address);
    if (pos < 0) {
        return false;
    }
    switch (modbusRegisterTable[static_cast<std::size_t>(pos)].kind) {
    case ModBusKind::Coil:
        image[static_cast<std::size_t>(pos)] = value;
        return WriteSingleCoil(address);
    case ModBusKind::HoldingRegister:
        image[static_cast<std::size_t>(pos)] = value;
        return WriteSingleRegister(address);
    default:
        return false;
    }
}

bool CModBus::ReadCoils(std::uint16_t address, std::uint16_t count) {
    return Read(kReadCoils, ModBusKind::Coil, address, count);
}

bool CModBus::ReadDiscreteInputs(std::uint16_t address) {
    return Read(kReadDiscreteInputs, ModBusKind::DiscreteInput, address, 1);
}

bool CModBus::ReadHoldingRegisters(std::uint16_t address, std::uint16_t count) {
    return Read(kReadHoldingRegisters, ModBusKind::HoldingRegister, address, count);
}

bool CModBus::ReadInputRegisters(std::uint16_t address, std::uint16_t count) {
    return Read(kReadInputRegisters, ModBusKind::InputRegister, address, count);
}

bool CModBus::WriteSingleCoil(std::uint16_t address) {
    return WriteSingle(kWriteSingleCoil, ModBusKind::Coil, address);
}

bool CModBus::WriteSingleRegister(std::uint16_t address) {
    return WriteSingle(kWriteSingleRegister, ModBusKind::HoldingRegister, address);
}

bool CModBus::WriteMultipleCoils() {
    std::uint16_t values[kInputCoilsCount];
    for (std::uint16_t k = 0; k < kInputCoilsCount; ++k) {
        values[k] = Value(static_cast<std::uint16_t>(kInputCoilsFirst + k));
    }
    const std::size_t length =
        BuildWriteCoils(txBuffer.data(), slaveAddress, kInputCoilsFirst, values, kInputCoilsCount);
    return Transact(length, kInputCoilsCount, kShortReplyLimit);
}

bool CModBus::WriteMultipleRegisters(std::uint16_t address, std::uint16_t count) {
    if (!KindIs(address, ModBusKind::HoldingRegister)) {
        return false;
    }
    const std::uint16_t quantity = RequestQuantity(address, count);
    std::array<std::uint16_t, kBufferSize / 2> values{};
    if (quantity > values.size()) {
        return false;
    }
    for (std::uint32_t k = 0; k < quantity; ++k) {
        values[k] = Value(static_cast<std::uint16_t>(address + k));
    }
    const std::size_t length =
        BuildWriteRegisters(txBuffer.data(), slaveAddress, address, values.data(), quantity);
    return length != 0 && Transact(length, quantity, kShortReplyLimit);
}

bool CModBus::WriteSingle(std::uint8_t function, ModBusKind kind, std::uint16_t address) {
    if (!KindIs(address, kind)) {
        return false;
    }
    const std::size_t length =
        BuildWriteSingle(txBuffer.data(), slaveAddress, function, address, Value(address));
    return Transact(length, 1, kShortReplyLimit);
}

bool CModBus::Read(std::uint8_t function, ModBusKind kind, std::uint16_t address,
                   std::uint16_t count) {
    if (!KindIs(address, kind)) {
        return false;
    }
    const std::uint16_t quantity = RequestQuantity(address, count);
    const std::size_t expected = 5 + ExpectedByteCount(function, quantity);
    if (expected > kBufferSize) {
        return false;
    }
    std::size_t limit = kShortReplyLimit;
    if (function == kReadHoldingRegisters || function == kReadInputRegisters) {
        limit = 2u * std::max<std::uint16_t>(count, 1) + 6;
    }
    // Never cut a complete reply short: the limit only bounds what an invalid one may cost.
    limit = std::min(std::max(limit, expected), kBufferSize);
    const std::size_t length =
        BuildRead(txBuffer.data(), slaveAddress, function, address, quantity);
    if (!Transact(length, quantity, limit)) {
        return false;
    }
    StoreReply(function, address, quantity);
    return true;
}

bool CModBus::Transact(std::size_t length, std::uint16_t quantity, std::size_t replyLimit) {
    if (port == nullptr || length == 0) {
        return false;
    }
    const std::uint8_t function = txBuffer[1];
    const auto replyBytes = static_cast<std::uint32_t>(replyLimit);
    // A reply names its slave and function but not the request: a late one to an earlier
    // request could pass for this one's. What remains of its time-out passes first.
    port->DrainLateReplies();
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            // A retry repeats the request, so a late answer to the attempt before it is still
            // an answer; only what already lies in the queue goes.
            port->DropQueued();
        }
        KeepFrameGap();
        const bool written = port->Write(txBuffer.data(), static_cast<std::uint32_t>(length));
        if (!written) {
            ++failedAttemptCount;
            continue;
        }
        if (IsWriteFunction(function) && txBuffer[0] == kBroadcastAddress) {
            return true; // nobody answers a broadcast
        }
        const std::size_t got = Receive(function, replyLimit);
        const ReplyCheck check = CheckReply(txBuffer.data(), rxBuffer.data(), got, quantity);
        if (check == ReplyCheck::Valid) {
            if (function != kReadCoils) {
                ++successCount;
            }
            if (attempt > 0) {
                // That reply may have answered an earlier attempt, late; this one's would come
                // as late after this one's start, about a reply time-out from now.
                port->ExpectLateReply(replyBytes, 2);
            }
            return true;
        }
        if (check == ReplyCheck::FunctionMismatch) {
            ++functionMismatchCount;
        }
        ++failedAttemptCount;
        port->ExpectLateReply(replyBytes);
    }
    return false;
}

void CModBus::KeepFrameGap() const {
    // The line's own record: the last frame on it may have been another session's (a ping
    // before the window opened, the session before this one).
    const Clock::time_point lastByte = port->Port().LastLineActivity();
    if (lastByte == Clock::time_point{}) {
        return;
    }
    const std::uint32_t baud = port->Port().Baud();
    constexpr std::uint32_t kBitsPerCharacter = 11; // as ModBus RTU counts a character
    const auto gap = baud > 19200 ? std::chrono::microseconds(1750)
                                  : std::chrono::microseconds(35 * kBitsPerCharacter * 100000 /
                                                              std::max<std::uint32_t>(baud, 1));
    // A late wake-up only lengthens the silence, which the slave does not mind.
    platform::SleepUntil(lastByte + gap);
}

std::size_t CModBus::Receive(std::uint8_t functionSent, std::size_t limit) {
    rxBuffer.fill(0);
    std::size_t have = 0;
    // No reply is shorter than an exception reply (address, function, code, CRC), and its first
    // bytes tell what follows: ask for those five in one go.
    std::size_t want = kShortestReply;
    while (have < want) {
        const auto asked = static_cast<std::uint32_t>(want - have);
        std::uint32_t got = asked;
        if (!port->Read(rxBuffer.data() + have, got) && got == asked) {
            got = 0; // the read call itself failed and left the count as it was
        }
        have += got;
        if (have < want) {
            break; // the time-outs ended a reply that fell short
        }
        const std::size_t length = ReplyLength(functionSent, rxBuffer.data(), have, limit);
        want = length == 0 ? have + 1 : std::min(length, limit);
    }
    if (have == 0) {
        ++noReplyCount;
    }
    return have;
}

void CModBus::StoreReply(std::uint8_t function, std::uint16_t address, std::uint16_t quantity) {
    const std::uint8_t* data = rxBuffer.data() + 3;
    for (std::uint32_t k = 0; k < quantity; ++k) {
        if (address + k > 0xFFFF) {
            break;
        }
        const int pos = FindModBusRegister(static_cast<std::uint16_t>(address + k));
        if (pos < 0) {
            continue; // read along with its neighbours, kept nowhere
        }
        std::uint16_t value;
        if (function == kReadCoils || function == kReadDiscreteInputs) {
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (k % 8));
            value = (data[k / 8] & bit) != 0 ? bit : 0;
        } else {
            value = ReadBigEndian16(data + 2 * k);
        }
        image[static_cast<std::size_t>(pos)] = value;
    }
}

} // namespace tolvane
