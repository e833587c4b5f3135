// Frames, the register table and the small conversions, without a port.
#include "protocol/ModBus.h"
#include "protocol/ModBusFrame.h"
#include "protocol/ModBusRegisterTable.h"
#include "protocol/ProtocolManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tolvane;

namespace {

using namespace modbus_frame;
using Bytes = std::vector<std::uint8_t>;

// Copies the first `length` bytes of a build buffer into a vector, so a whole frame can be checked
// with one EXPECT_EQ. The length is the count that the Build functions return.
Bytes Built(std::size_t length, const std::uint8_t* buffer) {
    return Bytes(buffer, buffer + length);
}

// Slave 5, function 1, address 0x0010 and quantity 1, with address and quantity sent high byte
// first. The last two bytes are a fixed CRC, so any change to the CRC routine or to its byte order
// fails here.
TEST(ModbusFrame, PingRequestCarriesTheKnownCrc) {
    std::uint8_t out[kBufferSize];
    const std::size_t n = BuildRead(out, 5, kReadCoils, 0x0010, 1);
    EXPECT_EQ(Built(n, out), (Bytes{0x05, 0x01, 0x00, 0x10, 0x00, 0x01, 0xFD, 0x8B}));
}

TEST(ModbusFrame, RequestsOfEveryFunction) {
    std::uint8_t out[kBufferSize];
    // Function 5 sends FF 00 for any nonzero value.
    std::size_t n = BuildWriteSingle(out, 5, kWriteSingleCoil, 0x0003, 7);
    // Bytes 2 to 5 are the address and value fields. A coil value of 7 is sent as FF 00, not as 00
    // 07.
    EXPECT_EQ(Bytes(out + 2, out + 6), (Bytes{0x00, 0x03, 0xFF, 0x00}));
    n = BuildWriteSingle(out, 5, kWriteSingleCoil, 0x0003, 0);
    // Zero is the only coil value that is sent as 00 00.
    EXPECT_EQ(Bytes(out + 4, out + 6), (Bytes{0x00, 0x00}));
    // A single-register write carries the value unchanged, high byte first.
    n = BuildWriteSingle(out, 5, kWriteSingleRegister, 0x8101, 0xBEEF);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0x05, 0x06, 0x81, 0x01, 0xBE, 0xEF}));
    // Six header bytes plus two CRC bytes give 8.
    EXPECT_EQ(n, 8u);

    // Function 15: coil k in bit k mod 8 of byte k / 8; byte count (q - 1) / 8 + 1.
    const std::uint16_t coils[10] = {1, 0, 4, 0, 0, 0, 0, 1, 0, 1};
    // Any nonzero value sets its bit, so coil 2's value of 4 counts as on. Byte 0 gets bits 0, 2
    // and 7, which is 0x85. Byte 1 gets bit 1 for coil 9, which is 0x02. The byte count is (10 -
    // 1) / 8 + 1 = 2, so the frame is 9 bytes plus the CRC, which makes 11.
    n = BuildWriteCoils(out, 5, 0x01FF, coils, 10);
    EXPECT_EQ(Bytes(out, out + 9), (Bytes{0x05, 0x0F, 0x01, 0xFF, 0x00, 0x0A, 0x02, 0x85, 0x02}));
    EXPECT_EQ(n, 11u);

    const std::uint16_t regs[2] = {0x1234, 0x00FF};
    // The byte count is 2 × 2 = 4 and each word goes high byte first, so 11 body bytes plus 2 CRC
    // bytes give 13.
    n = BuildWriteRegisters(out, 5, 0x812E, regs, 2);
    EXPECT_EQ(Bytes(out, out + 11),
              (Bytes{0x05, 0x10, 0x81, 0x2E, 0x00, 0x02, 0x04, 0x12, 0x34, 0x00, 0xFF}));
    EXPECT_EQ(n, 13u);
    // The CRC covers the 11 body bytes and is stored low byte first, which is the reverse of the
    // data words.
    const std::uint16_t crc = Crc(out, 11);
    EXPECT_EQ(out[11], crc & 0xFF);
    EXPECT_EQ(out[12], crc >> 8);
}

// With only slave and function received, a read reply's length is unknown, so the result is 0. A
// byte count of 20 gives 3 + 20 + 2 = 25. A function-6 reply has a fixed 8 bytes. An exception
// (function 0x83) gives slave, function, code and CRC, which is 5. An unrecognised function falls
// back to the last argument, 26.
TEST(ModbusFrame, ReplyLengthFollowsTheHeader) {
    const std::uint8_t readReply[] = {5, 3, 20};
    EXPECT_EQ(ReplyLength(3, readReply, 2, 26), 0u); // the byte count is still to come
    EXPECT_EQ(ReplyLength(3, readReply, 3, 26), 25u);
    const std::uint8_t writeReply[] = {5, 6};
    EXPECT_EQ(ReplyLength(6, writeReply, 2, 10), 8u);
    const std::uint8_t exception[] = {5, 0x83};
    EXPECT_EQ(ReplyLength(3, exception, 2, 26), 5u);
    const std::uint8_t stranger[] = {5, 0x2B};
    EXPECT_EQ(ReplyLength(3, stranger, 2, 26), 26u);
}

// A reply frame with a correct CRC.
Bytes Sealed(Bytes body) {
    // This adds room for the two CRC bytes. AppendCrc is given the body length without them, so it
    // fills exactly those two.
    body.resize(body.size() + 2);
    AppendCrc(body.data(), body.size() - 2);
    return body;
}

// Two holding registers imply a byte count of 4. Counts of 2 or 6 fail even with a good CRC, so
// the count is checked against the request and not only against the frame. The slave is checked
// before the function: a slave-6 exception reply is WrongSlave and not FunctionMismatch.
TEST(ModbusFrame, ReadReplyMustCarryTheByteCountTheRequestImplies) {
    std::uint8_t request[kBufferSize];
    BuildRead(request, 5, kReadHoldingRegisters, 0x8100, 2);
    struct Case {
        Bytes reply;
        ReplyCheck expected;
    };
    const Case cases[] = {
        {Sealed({5, 3, 4, 0, 1, 0, 2}), ReplyCheck::Valid},
        {Sealed({5, 3, 2, 0, 1}), ReplyCheck::Invalid},             // shorter count, good CRC
        {Sealed({5, 3, 6, 0, 1, 0, 2, 0, 3}), ReplyCheck::Invalid}, // longer count, good CRC
        {Sealed({6, 3, 4, 0, 1, 0, 2}), ReplyCheck::WrongSlave},
        {Sealed({6, 0x83, 2}), ReplyCheck::WrongSlave}, // not ours: no function mismatch
        {Sealed({5, 0x83, 2}), ReplyCheck::FunctionMismatch},
        {Sealed({5, 4, 4, 0, 1, 0, 2}), ReplyCheck::FunctionMismatch},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckReply(request, c.reply.data(), c.reply.size(), 2), c.expected);
    }
    // Dropping one CRC byte leaves a frame shorter than the request implies.
    Bytes truncated = Sealed({5, 3, 4, 0, 1, 0, 2});
    truncated.pop_back();
    EXPECT_EQ(CheckReply(request, truncated.data(), truncated.size(), 2), ReplyCheck::Invalid);
    // A single flipped bit in the CRC is enough to make the reply Invalid.
    Bytes badCrc = Sealed({5, 3, 4, 0, 1, 0, 2});
    badCrc.back() ^= 1;
    EXPECT_EQ(CheckReply(request, badCrc.data(), badCrc.size(), 2), ReplyCheck::Invalid);

    // Coils: one data byte per eight coils.
    BuildRead(request, 5, kReadCoils, 0x01FF, 9);
    // Nine coils need (9 - 1) / 8 + 1 = 2 data bytes, so a reply with one byte is Invalid.
    const Bytes coils = Sealed({5, 1, 2, 0xFF, 0x01});
    EXPECT_EQ(CheckReply(request, coils.data(), coils.size(), 9), ReplyCheck::Valid);
    const Bytes oneByte = Sealed({5, 1, 1, 0xFF});
    EXPECT_EQ(CheckReply(request, oneByte.data(), oneByte.size(), 9), ReplyCheck::Invalid);
}

TEST(ModbusFrame, WriteRepliesAreEchoesOrHeadersWithCrc) {
    std::uint8_t request[kBufferSize];
    BuildWriteSingle(request, 5, kWriteSingleCoil, 0x0010, 1);
    // A single-coil write is answered by an exact 8-byte echo of the request.
    Bytes echo(request, request + 8);
    EXPECT_EQ(CheckReply(request, echo.data(), 8, 1), ReplyCheck::Valid);
    // The echo is not compared byte for byte alone: the changed CRC makes it Invalid.
    echo[7] ^= 0x01; // an echo that differs only in the last CRC byte
    EXPECT_EQ(CheckReply(request, echo.data(), 8, 1), ReplyCheck::Invalid);

    const std::uint16_t regs[3] = {1, 2, 3};
    BuildWriteRegisters(request, 5, 0x8153, regs, 3);
    // A multi-register write is acknowledged with slave, function, address and quantity only, with
    // no data.
    const Bytes ack = Sealed({5, 16, 0x81, 0x53, 0, 3});
    EXPECT_EQ(CheckReply(request, ack.data(), ack.size(), 3), ReplyCheck::Valid);
    // The acknowledged quantity must match the 3 that were written.
    const Bytes wrongQuantity = Sealed({5, 16, 0x81, 0x53, 0, 2});
    EXPECT_EQ(CheckReply(request, wrongQuantity.data(), wrongQuantity.size(), 3),
              ReplyCheck::Invalid);
}

// Each start marks where a run of consecutive addresses begins. For example, position 82 holds
// 0x8100 and position 264 holds 0x81B6, and 264 - 82 = 0xB6, so there are no gaps between them.
// Position 279 holds 0xC200 and 486 holds 0xC2CF, so the last run is whole and is the table's last
// entry.
TEST(ModbusRegisterTable, RunsPositionsAndDefaults) {
    ASSERT_EQ(modbusRegisterTable.size(), 487u);
    struct RunStart {
        int position;
        std::uint16_t address;
        ModBusKind kind;
    };
    const RunStart starts[] = {
        {0, 0x0000, ModBusKind::Coil},
        {4, 0x0005, ModBusKind::Coil},
        {5, 0x0007, ModBusKind::Coil},
        {14, 0x0010, ModBusKind::Coil},
        {15, 0x8000, ModBusKind::HoldingRegister},
        {39, 0xC000, ModBusKind::InputRegister},
        {42, 0x0100, ModBusKind::Coil},
        {44, 0x0103, ModBusKind::Coil},
        {64, 0x01FF, ModBusKind::Coil},
        {82, 0x8100, ModBusKind::HoldingRegister},
        {264, 0x81B6, ModBusKind::HoldingRegister},
        {265, 0x81FF, ModBusKind::HoldingRegister},
        {279, 0xC200, ModBusKind::InputRegister},
        {486, 0xC2CF, ModBusKind::InputRegister},
    };
    for (const RunStart& s : starts) {
        EXPECT_EQ(modbusRegisterTable[s.position].address, s.address) << s.position;
        EXPECT_EQ(modbusRegisterTable[s.position].kind, s.kind) << s.position;
        EXPECT_EQ(FindModBusRegister(s.address), s.position);
    }
    // Each of these addresses falls between two runs, such as 0x0004 between positions 3 and 4, so
    // it has no position.
    for (std::uint16_t gap : {0x0004, 0x0006, 0x0011, 0x0102, 0x0211, 0x81B7, 0x820D, 0xC003}) {
        EXPECT_EQ(FindModBusRegister(gap), -1) << std::hex << gap;
    }

    // A newly constructed master already holds these defaults in its image, before any port
    // exists.
    const CModBus modbus;
    const std::pair<std::uint16_t, std::uint16_t> defaults[] = {
        {0xC000, 0x1000}, {0xC001, 0x1035}, {0xC002, 1},      {0x0100, 1},    {0x0102, 0},
        {0x010E, 1},      {0x010F, 0},      {0x0111, 1},      {0x0202, 1},    {0x0203, 0},
        {0x8100, 5},      {0x8102, 0x005D}, {0x810E, 0x5678}, {0x810F, 5000}, {0x8110, 0x0201},
        {0x811E, 200},    {0x814A, 0x1978}, {0x814E, 0x0307}, {0x8185, 100},  {0x818B, 100},
        {0x818C, 0},      {0x81FF, 5},      {0x8200, 0},      {0xC2CF, 0},
    };
    for (const auto& [address, value] : defaults) {
        EXPECT_EQ(modbus.Value(address), value) << std::hex << address;
    }
    EXPECT_EQ(modbus.attempts, 3);
    EXPECT_EQ(modbus.slaveAddress, 0);
}

// 0x81B0 plus 10 runs past 0x81B6 into the gap before 0x81FF, yet it is kept at 10. Only a
// quantity of 0 changes here, and it becomes 1.
TEST(ModbusRegisterTable, RequestQuantityIsShortenedOnlyBeforeAnotherKind) {
    EXPECT_EQ(CModBus::RequestQuantity(0x81B0, 10), 10); // runs past the table's end
    EXPECT_EQ(CModBus::RequestQuantity(0x8100, 0), 1);
    EXPECT_EQ(CModBus::RequestQuantity(0x8153, 10), 10);
    EXPECT_EQ(CModBus::RequestQuantity(0x01FF, 8), 8);
}

// Values are truncated toward zero and then taken modulo 65536. So 65537.9 becomes 65537, which is
// 1; -1.5 becomes -1, which is 0xFFFF; and -0.9 becomes 0. 1e12 is 4096 × 244140625 and the odd
// factor is 1 mod 16, which leaves 0x1000. NaN and infinity give 0.
TEST(ProtocolManagerValues, DoublesAreTruncatedTowardZeroKeepingSixteenBits) {
    const std::pair<double, std::uint16_t> cases[] = {
        {0.0, 0},
        {57.99, 57},
        {65535.9, 65535},
        {65536.0, 0},
        {65537.9, 1},
        {-0.9, 0},
        {-1.0, 0xFFFF},
        {-1.5, 0xFFFF},
        {1e12, 0x1000},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(TruncateToWord(value), expected) << value;
    }
}

TEST(ProtocolManagerValues, CurrencyWordHoldsNumberAndDecimals) {
    // The decimals go in the high byte and the number in the low byte: 2 << 8 | 17 = 0x0211.
    constexpr std::uint16_t word = MakeCurrencyWord(17, 2);
    EXPECT_EQ(word, 0x0211);
    EXPECT_EQ(CurrencyNumber(word), 17);
    EXPECT_EQ(CurrencyDecimals(word), 2);
}

} // namespace
