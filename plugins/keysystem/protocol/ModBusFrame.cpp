/*
 * Builds ModBus RTU request frames into a caller's buffer and checks replies against them. Each
 * builder lays down the six-byte header (slave, function, then two big-endian words) through
 * Header and closes the frame with AppendCrc, which puts the CRC low byte first. On the receiving
 * side, ReplyLength tells from the first bytes of a reply how long the frame will be, so the
 * caller knows when to stop reading. CheckReply then matches the complete frame against the
 * request it answers, using ExpectedByteCount for reads and CrcMatches for the checksum.
 */
#include "protocol/ModBusFrame.h"

#include <pluginsupport/Crc16.h>

#include <algorithm>

namespace tolvane {

namespace modbus_frame {

std::uint16_t Crc(const std::uint8_t* data, std::size_t count) {
    // 0xFFFF is the ModBus starting value; Crc16Update folds all count bytes into crc in place,
    // and the result is returned as it stands.
    std::uint16_t crc = 0xFFFF;
    Crc16Update(static_cast<std::uint32_t>(count), crc, data);
    return crc;
}

std::size_t AppendCrc(std::uint8_t* frame, std::size_t length) {
    const std::uint16_t crc = Crc(frame, length);
    // frame needs room for two bytes past length; the CRC goes low byte first, unlike the address,
    // quantity and register words, which Header and the builders write big-endian.
    frame[length] = static_cast<std::uint8_t>(crc & 0xFF);
    frame[length + 1] = static_cast<std::uint8_t>(crc >> 8);
    return length + 2;
}

namespace {

// The first word is the start address; the second is a quantity for reads and multiple writes, or
// the value for single writes. Returning 6 lets callers pass the result straight to AppendCrc or
// append the byte count at index 6.
std::size_t Header(std::uint8_t* out, std::uint8_t slave, std::uint8_t function,
                   std::uint16_t address, std::uint16_t word) {
    out[0] = slave;
    out[1] = function;
    WriteBigEndian16(out + 2, address);
    WriteBigEndian16(out + 4, word);
    return 6;
}

bool CrcMatches(const std::uint8_t* frame, std::size_t covered) {
    const std::uint16_t crc = Crc(frame, covered);
    // frame must hold covered + 2 bytes; the comparison expects low byte first, as AppendCrc
    // writes it.
    return frame[covered] == (crc & 0xFF) && frame[covered + 1] == (crc >> 8);
}

} // namespace

std::size_t BuildRead(std::uint8_t* out, std::uint8_t slave, std::uint8_t function,
                      std::uint16_t address, std::uint16_t quantity) {
    // A read request is the header plus the CRC, 8 bytes in all: slave 1, function 3, address
    // 0x0010, quantity 2 gives 01 03 00 10 00 02 and two CRC bytes.
    return AppendCrc(out, Header(out, slave, function, address, quantity));
}

std::size_t BuildWriteSingle(std::uint8_t* out, std::uint8_t slave, std::uint8_t function,
                             std::uint16_t address, std::uint16_t value) {
    if (function == kWriteSingleCoil) {
        // Function 5 carries only 0xFF00 for on and 0x0000 for off, so any nonzero value becomes
        // 0xFF00; a function 6 value is sent unchanged.
        value = value != 0 ? 0xFF00 : 0x0000;
    }
    return AppendCrc(out, Header(out, slave, function, address, value));
}

std::size_t BuildWriteCoils(std::uint8_t* out, std::uint8_t slave, std::uint16_t address,
                            const std::uint16_t* values, std::uint16_t quantity) {
    // Coils are packed eight to a byte, rounded up: 10 coils need (10 + 7) / 8 = 2 bytes.
    const std::size_t byteCount = (quantity + 7u) / 8u;
    // 9 counts the header, the byte count and the CRC; a frame with no coils, or one longer than
    // the buffer, is not built.
    if (quantity == 0 || 9 + byteCount > kBufferSize) {
        return 0;
    }
    std::size_t n = Header(out, slave, kWriteMultipleCoils, address, quantity);
    out[n++] = static_cast<std::uint8_t>(byteCount);
    // The data bytes are cleared first because the loop below only sets bits.
    std::fill(out + n, out + n + byteCount, 0);
    for (std::uint16_t k = 0; k < quantity; ++k) {
        if (values[k] != 0) {
            // Coil k goes to byte k / 8, bit k % 8, least significant bit first: coil 9 sets bit 1
            // of the second data byte.
            out[n + k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
        }
    }
    return AppendCrc(out, n + byteCount);
}

std::size_t BuildWriteRegisters(std::uint8_t* out, std::uint8_t slave, std::uint16_t address,
                                const std::uint16_t* values, std::uint16_t quantity) {
    // Two bytes per register; with kBufferSize 250 the check below allows at most 120 registers (9
    // + 240 = 249), while 121 gives 251 and is refused.
    const std::size_t byteCount = 2u * quantity;
    if (quantity == 0 || 9 + byteCount > kBufferSize) {
        return 0;
    }
    std::size_t n = Header(out, slave, kWriteMultipleRegisters, address, quantity);
    out[n++] = static_cast<std::uint8_t>(byteCount);
    for (std::uint16_t k = 0; k < quantity; ++k) {
        WriteBigEndian16(out + n + 2 * k, values[k]);
    }
    return AppendCrc(out, n + byteCount);
}

bool IsReadFunction(std::uint8_t function) {
    // Functions 1 to 4 are consecutive codes, so one range check covers every read.
    return function >= kReadCoils && function <= kReadInputRegisters;
}

bool IsWriteFunction(std::uint8_t function) {
    return function == kWriteSingleCoil || function == kWriteSingleRegister ||
           function == kWriteMultipleCoils || function == kWriteMultipleRegisters;
}

std::size_t ExpectedByteCount(std::uint8_t function, std::uint16_t quantity) {
    if (function == kReadCoils || function == kReadDiscreteInputs) {
        // Any other function, a write code included, is counted as a register read at two bytes
        // per item.
        return (quantity + 7u) / 8u;
    }
    return 2u * quantity;
}

std::size_t ReplyLength(std::uint8_t functionSent, const std::uint8_t* reply, std::size_t have,
                        std::size_t limit) {
    const std::uint8_t function = reply[1];
    if (function == functionSent) {
        if (IsReadFunction(function)) {
            // slave, function, byte count, data, CRC
            return have < 3 ? 0 : 5u + reply[2];
        }
        return 8; // slave, function, address, quantity or value, CRC
    }
    // An exception reply carries the function sent with bit 0x80 set: 0x83 answers function 3.
    if (function == (functionSent | kExceptionBit)) {
        return 5; // slave, function, exception code, CRC
    }
    return limit;
}

ReplyCheck CheckReply(const std::uint8_t* request, const std::uint8_t* reply, std::size_t length,
                      std::uint16_t quantity) {
    // Bytes 0 and 1 decide the first two outcomes, so a shorter frame cannot be classified at all.
    if (length < 2) {
        return ReplyCheck::Invalid;
    }
    // A reply from another slave is not ours at all, so its function code counts for nothing.
    if (reply[0] != request[0]) {
        return ReplyCheck::WrongSlave;
    }
    // An exception reply differs from the request in byte 1, so it ends here rather than as
    // Invalid.
    if (reply[1] != request[1]) {
        return ReplyCheck::FunctionMismatch;
    }
    const std::uint8_t function = request[1];
    if (IsReadFunction(function)) {
        // Only a reply whose byte count is the one the request implies, complete to its CRC,
        // may reach the image; a count that merely agrees with its own CRC is not enough.
        if (length < 3) {
            return ReplyCheck::Invalid;
        }
        const std::size_t count = reply[2];
        // For a read of 10 coils the count must be 2 and the frame at least 2 + 5 = 7 bytes long.
        if (count != ExpectedByteCount(function, quantity) || length < count + 5) {
            return ReplyCheck::Invalid;
        }
        // The CRC covers slave, function, byte count and data: count + 3 bytes.
        return CrcMatches(reply, count + 3) ? ReplyCheck::Valid : ReplyCheck::Invalid;
    }
    if (length < 8) {
        return ReplyCheck::Invalid;
    }
    if (function == kWriteSingleCoil || function == kWriteSingleRegister) {
        // A single write's reply echoes the whole request, CRC included, so comparing all 8 bytes
        // also checks the CRC.
        return std::equal(request, request + 8, reply) ? ReplyCheck::Valid : ReplyCheck::Invalid;
    }
    // A multiple write's reply repeats only address and quantity (bytes 2 to 5); bytes 0 and 1
    // were matched above, so only its own CRC is left to check.
    if (!std::equal(request + 2, request + 6, reply + 2)) {
        return ReplyCheck::Invalid;
    }
    return CrcMatches(reply, 6) ? ReplyCheck::Valid : ReplyCheck::Invalid;
}

} // namespace modbus_frame

} // namespace tolvane
