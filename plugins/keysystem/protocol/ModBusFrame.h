// ModBus RTU frames as the key-system readers exchange them: building requests, telling the
// length of a reply from its header, and checking a reply against its request. No port here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

namespace modbus_frame {

constexpr std::uint8_t kReadCoils = 1;
constexpr std::uint8_t kReadDiscreteInputs = 2;
constexpr std::uint8_t kReadHoldingRegisters = 3;
constexpr std::uint8_t kReadInputRegisters = 4;
constexpr std::uint8_t kWriteSingleCoil = 5;
constexpr std::uint8_t kWriteSingleRegister = 6;
constexpr std::uint8_t kWriteMultipleCoils = 15;
constexpr std::uint8_t kWriteMultipleRegisters = 16;
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::uint8_t kBroadcastAddress = 0;

constexpr std::size_t kBufferSize = 250;

// CRC-16 of ModBus (reflected polynomial 0xA001, initial value 0xFFFF, no final exclusive-or).
std::uint16_t Crc(const std::uint8_t* data, std::size_t count);
// Appends the CRC of frame[0..length) low byte first; returns the new length.
std::size_t AppendCrc(std::uint8_t* frame, std::size_t length);

// Requests; each returns the frame length, CRC included. `out` must hold kBufferSize bytes.
// Functions 1 to 4.
std::size_t BuildRead(std::uint8_t* out, std::uint8_t slave, std::uint8_t function,
                      std::uint16_t address, std::uint16_t quantity);
// Function 5 (any nonzero value switches the coil on) and function 6.
std::size_t BuildWriteSingle(std::uint8_t* out, std::uint8_t slave, std::uint8_t function,
                             std::uint16_t address, std::uint16_t value);
// Function 15: coil k is on when values[k] is nonzero. 0 when the frame would not fit.
std::size_t BuildWriteCoils(std::uint8_t* out, std::uint8_t slave, std::uint16_t address,
                            const std::uint16_t* values, std::uint16_t quantity);
// Function 16. 0 when the frame would not fit.
std::size_t BuildWriteRegisters(std::uint8_t* out, std::uint8_t slave, std::uint16_t address,
                                const std::uint16_t* values, std::uint16_t quantity);

bool IsReadFunction(std::uint8_t function);
bool IsWriteFunction(std::uint8_t function);

// Data bytes a valid reply to a read of `quantity` items carries: 2 per register,
// one per eight coils.
std::size_t ExpectedByteCount(std::uint8_t function, std::uint16_t quantity);

// Length of the reply frame as far as its first `have` bytes (at least 2) tell it:
// 0 when one more header byte is needed. A function code that is neither the one sent nor its
// exception gives `limit`: such a frame cannot be measured, only drained.
std::size_t ReplyLength(std::uint8_t functionSent, const std::uint8_t* reply, std::size_t have,
                        std::size_t limit);

enum class ReplyCheck {
    Valid,
    WrongSlave,       // byte 0 is not the address the request went to
    FunctionMismatch, // byte 1 is not the function sent (an exception reply among them)
    Invalid,          // short, wrong byte count, bad CRC or not the expected echo
};

// Checks a reply of `length` bytes against the request it answers. `quantity` is the quantity
// the request carried (reads only).
ReplyCheck CheckReply(const std::uint8_t* request, const std::uint8_t* reply, std::size_t length,
                      std::uint16_t quantity);

inline std::uint16_t ReadBigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline void WriteBigEndian16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v & 0xFF);
}

} // namespace modbus_frame

} // namespace tolvane
