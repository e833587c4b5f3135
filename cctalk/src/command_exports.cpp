// Expands the command table into the library's exports. Each layout below gives the
// argument list and calls the request/decoding routine that fits it; linkage (plain C or
// C++) comes from the declarations in serilon/Serilon.h.
#include "byte_order.h"
#include "command_layouts.h"
#include "transaction.h"

#include <serilon/Serilon.h>

#include <span>

namespace {

using serilon::kDefaultReplyTimeoutMs;
using std::uint32_t;
using std::uint8_t;

// Equal to kMaxRequestData, so a Block command may fill the whole request area when it has no
// prefix.
constexpr uint32_t kBlockMax = 200;         // the request area
// Leaves room for the one selector byte: 1 + 199 = 200.
constexpr uint32_t kSelectorBlockMax = 199; // behind the selector byte
// With the selector this sends at most 199 bytes, one below the request area.
constexpr uint32_t kDataBlockMax = 198;     // a data block carries at most 198 bytes
// Only mode 1 gets this wait; every other mode uses kDefaultReplyTimeoutMs.
constexpr uint32_t kNormaliseWaitMs = 5000; // a full normalisation (mode 1) takes long

// Any nonzero value becomes 1, so 0x80 goes out as 1 and the device only ever sees 0 or 1.
uint8_t AsFlag(uint8_t value) {
    return value != 0 ? 1 : 0;
}

} // namespace

// Sends the header with no data; any accepted reply gives 1.
#define SERILON_LAYOUT_NoData(name, header)                                                        \
    int name(uint8_t s) {                                                                          \
        return serilon::SendRequest(s, header, {});                                                \
    }

// The caller's byte is sent unchanged as the only data byte.
#define SERILON_LAYOUT_Byte(name, header)                                                          \
    int name(uint8_t s, uint8_t value) {                                                           \
        return serilon::SendRequest(s, header, {value});                                           \
    }

// This is the only layout that picks its reply wait per call instead of from
// ReplyTimeoutFor(header). Mode 1 waits 5000 ms.
#define SERILON_LAYOUT_Normalisation(name, header)                                                 \
    int name(uint8_t s, uint8_t mode) {                                                            \
        return serilon::SendRequestWaiting(s, header, {mode},                                      \
                                           mode == 1 ? kNormaliseWaitMs : kDefaultReplyTimeoutMs); \
    }

// Only bits 0 and 1 are kept, so a value of 6 is sent as 2.
#define SERILON_LAYOUT_LowTwoBits(name, header)                                                    \
    int name(uint8_t s, uint8_t value) {                                                           \
        return serilon::SendRequest(s, header, {static_cast<uint8_t>(value & 3)});                 \
    }

// The flag is normalised through AsFlag before it is sent.
#define SERILON_LAYOUT_Flag(name, header)                                                          \
    int name(uint8_t s, uint8_t flag) {                                                            \
        return serilon::SendRequest(s, header, {AsFlag(flag)});                                    \
    }

// Two bytes go out in argument order.
#define SERILON_LAYOUT_TwoBytes(name, header)                                                      \
    int name(uint8_t s, uint8_t first, uint8_t second) {                                           \
        return serilon::SendRequest(s, header, {first, second});                                   \
    }

// Both bytes come from the caller's array, which must hold two. A null pointer returns 0 before
// any session lookup.
#define SERILON_LAYOUT_TwoBytesAt(name, header)                                                    \
    int name(uint8_t s, const uint8_t* code) {                                                     \
        return code == nullptr ? 0 : serilon::SendRequest(s, header, {code[0], code[1]});          \
    }

// SendCrcCoding refuses a first byte above 1 and sends the second inverted.
#define SERILON_LAYOUT_CrcCodingWrite(name, header)                                                \
    int name(uint8_t s, uint8_t first, uint8_t second) {                                           \
        return serilon::SendCrcCoding(s, header, first, second);                                   \
    }

// The PIN goes out as four little-endian prefix bytes with no data and a limit of 0. For example,
// 0x01020304 is sent as 04 03 02 01.
#define SERILON_LAYOUT_Pin(name, header)                                                           \
    int name(uint8_t s, uint32_t pin) {                                                            \
        const auto bytes = serilon::ToLittleEndian(pin);                                           \
        return serilon::SendBlock(s, header, bytes, nullptr, 0, 0);                                \
    }

// Reply byte 0 goes to *value; a null pointer or an empty reply gives 0.
#define SERILON_LAYOUT_FirstByte(name, header)                                                     \
    int name(uint8_t s, uint8_t* value) {                                                          \
        return serilon::ReadBytes(s, header, {}, {value});                                         \
    }

// Only bit 0 of the first reply byte is kept: 0xFE yields 0 and 0x07 yields 1.
#define SERILON_LAYOUT_FirstBit(name, header)                                                      \
    int name(uint8_t s, uint8_t* value) {                                                          \
        return serilon::ReadBytes(s, header, {}, {value}, 0x01);                                   \
    }

// Reply bytes 0 and 1 go to field[0] and field[1]. A null field is refused here, before the
// pointer arithmetic.
#define SERILON_LAYOUT_TwoByteField(name, header)                                                  \
    int name(uint8_t s, uint8_t* field) {                                                          \
        return field == nullptr ? 0 : serilon::ReadBytes(s, header, {}, {field, field + 1});       \
    }

// Two separate outputs; either one null refuses the call.
#define SERILON_LAYOUT_TwoByteOutputs(name, header)                                                \
    int name(uint8_t s, uint8_t* first, uint8_t* second) {                                         \
        return serilon::ReadBytes(s, header, {}, {first, second});                                 \
    }

// With a buffer this needs two reply bytes and copies just those. The full data length goes to
// *length either way.
#define SERILON_LAYOUT_PollingPriority(name, header)                                               \
    int name(uint8_t s, uint8_t* buffer, uint32_t* length) {                                       \
        return serilon::ReadPollingPriority(s, header, buffer, length);                            \
    }

// Three reply bytes, or four when present, as a little-endian number.
#define SERILON_LAYOUT_SerialNumber(name, header)                                                  \
    int name(uint8_t s, uint32_t* serial) {                                                        \
        return serilon::ReadSerialNumber(s, header, serial);                                       \
    }

// Decodes the pair written by the CrcCodingWrite layout, inverting the second byte back.
#define SERILON_LAYOUT_CrcCodingRead(name, header)                                                 \
    int name(uint8_t s, uint8_t* first, uint8_t* second) {                                         \
        return serilon::ReadCrcCoding(s, header, first, second);                                   \
    }

// A three-byte little-endian counter; reply bytes 10 27 00 give 10000.
#define SERILON_LAYOUT_Counter(name, header)                                                       \
    int name(uint8_t s, uint32_t* counter) {                                                       \
        return serilon::ReadCounter(s, header, counter);                                           \
    }

// Sends no data. A null buffer still gets the reply length into *length.
#define SERILON_LAYOUT_Variable(name, header)                                                      \
    int name(uint8_t s, uint8_t* buffer, uint32_t* length) {                                       \
        return serilon::ReadVariable(s, header, {}, buffer, length);                               \
    }

// Up to 200 caller bytes with no prefix; 201 is refused before anything is sent.
#define SERILON_LAYOUT_Block(name, header)                                                         \
    int name(uint8_t s, const uint8_t* data, uint32_t count) {                                     \
        return serilon::SendBlock(s, header, {}, data, count, kBlockMax);                          \
    }

// One selector byte, then up to 198 data bytes.
#define SERILON_LAYOUT_DataBlockWrite(name, header)                                                \
    int name(uint8_t s, uint8_t selector, const uint8_t* data, uint32_t count) {                   \
        return serilon::SendBlock(s, header, std::span(&selector, 1), data, count, kDataBlockMax); \
    }

// One selector byte, then up to 199 bytes, filling the 200-byte request exactly.
#define SERILON_LAYOUT_SelectorBlock(name, header)                                                 \
    int name(uint8_t s, uint8_t selector, const uint8_t* data, uint32_t count) {                   \
        return serilon::SendBlock(s, header, std::span(&selector, 1), data, count,                 \
                                  kSelectorBlockMax);                                              \
    }

// A fixed zero byte takes the selector position, so the caller's data are limited to 199 bytes.
#define SERILON_LAYOUT_ZeroBlock(name, header)                                                     \
    int name(uint8_t s, const uint8_t* data, uint32_t count) {                                     \
        const uint8_t zero = 0;                                                                    \
        return serilon::SendBlock(s, header, std::span(&zero, 1), data, count, kSelectorBlockMax); \
    }

// The selector is the only request byte, and the reply is copied as in the Variable layout.
#define SERILON_LAYOUT_SelectorRead(name, header)                                                  \
    int name(uint8_t s, uint8_t selector, uint8_t* buffer, uint32_t* length) {                     \
        return serilon::ReadVariable(s, header, std::span(&selector, 1), buffer, length);          \
    }

// Same request and decoding as SelectorRead; only the position of the selector argument differs.
#define SERILON_LAYOUT_ReadSelectorLast(name, header)                                              \
    int name(uint8_t s, uint8_t* buffer, uint32_t* length, uint8_t selector) {                     \
        return serilon::ReadVariable(s, header, std::span(&selector, 1), buffer, length);          \
    }

// The trailing flag is normalised to 0 or 1 and sent as the only request byte.
#define SERILON_LAYOUT_ReadFlagLast(name, header)                                                  \
    int name(uint8_t s, uint8_t* buffer, uint32_t* length, uint8_t flag) {                         \
        const uint8_t request = AsFlag(flag);                                                      \
        return serilon::ReadVariable(s, header, std::span(&request, 1), buffer, length);           \
    }

// Sends the selector and stores reply bytes 0 and 1 in value[0] and value[1]. A null value is
// refused before the pointer arithmetic.
#define SERILON_LAYOUT_CoinPosition(name, header)                                                  \
    int name(uint8_t s, uint8_t selector, uint8_t* value) {                                        \
        return value == nullptr                                                                    \
                   ? 0                                                                             \
                   : serilon::ReadBytes(s, header, std::span(&selector, 1), {value, value + 1});   \
    }

// Mode must be 0 or 1. Both status bytes are stored, but the result is 1 only once the second
// reaches 252.
#define SERILON_LAYOUT_TeachStatus(name, header)                                                   \
    int name(uint8_t s, uint8_t mode, uint8_t* first, uint8_t* second) {                           \
        return serilon::ReadTeachStatus(s, header, mode, first, second);                           \
    }

// On entry *length (0 or 1) says whether buffer[0] is sent. On success the reply overwrites buffer
// and *length.
#define SERILON_LAYOUT_Payout(name, header)                                                        \
    int name(uint8_t s, uint8_t* buffer, uint32_t* length) {                                       \
        return serilon::ReadPayout(s, header, buffer, length);                                     \
    }

// Mode 0 reads the reply into buffer; mode 255 sends the reset and copies nothing.
#define SERILON_LAYOUT_CreditCounterReset(name, header)                                            \
    int name(uint8_t s, uint8_t mode, uint8_t* buffer) {                                           \
        return serilon::ResetReadCreditCounter(s, header, mode, buffer);                           \
    }

// Token pasting turns an entry (Byte, name, header) into SERILON_LAYOUT_Byte(name, header), so
// every table row must name a layout defined above. The #undef keeps the macro from reaching later
// code.
#define SERILON_COMMAND(layout, name, header) SERILON_LAYOUT_##layout(name, header)
#include "command_table.inc"
#undef SERILON_COMMAND
