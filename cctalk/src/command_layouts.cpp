/*
 * Builds the request layouts and reply decodings on top of RunCommand. Each function refuses bad
 * arguments before any lock is taken, lays out the request bytes, and passes a lambda that writes
 * the caller's outputs and returns the export's 1 or 0. A decoder may store outputs and still
 * return 0, as ReadCrcCoding and ReadTeachStatus do.
 */
#include "command_layouts.h"

#include "byte_order.h"
#include "command_runner.h"

#include <algorithm>
#include <array>

namespace serilon {
namespace {

// Counters use exactly three bytes, so bytes past the third are ignored.
constexpr std::size_t kCounterBytes = 3;
constexpr std::size_t kSerialBytes = 3;
constexpr std::size_t kLongSerialBytes = 4;
constexpr std::uint8_t kTeachDone = 252; // teach status values from here on end teaching

// The result depends only on the transaction; the reply's data are not looked at.
constexpr auto kAnyReply = [](const Reply&) { return 1; };

// Stores the reply's data length and copies the data when `buffer` is given.
int CopyData(const Reply& reply, std::uint8_t* buffer, std::uint32_t* length) {
    // A null buffer still gets *length set, so the size can be learned without the data.
    if (buffer != nullptr) {
        std::copy(reply.data.begin(), reply.data.end(), buffer);
    }
    *length = static_cast<std::uint32_t>(reply.data.size());
    return 1;
}

} // namespace

int SendRequest(std::uint8_t session, std::uint8_t header,
                std::initializer_list<std::uint8_t> request) {
    return RunCommand(session, header, std::span(request.begin(), request.size()), kAnyReply);
}

int SendRequestWaiting(std::uint8_t session, std::uint8_t header,
                       std::initializer_list<std::uint8_t> request, std::uint32_t replyTimeoutMs) {
    return RunCommand(session, header, std::span(request.begin(), request.size()), replyTimeoutMs,
                      kAnyReply);
}

int SendBlock(std::uint8_t session, std::uint8_t header, std::span<const std::uint8_t> prefix,
              const std::uint8_t* data, std::uint32_t count, std::uint32_t maxCount) {
    // Three cases are refused before locking: a count over the layout's limit, prefix and count
    // together above kMaxRequestData (200) so the fixed array below can hold them, or null data
    // with a nonzero count. Null data with count 0 sends only the prefix, as the Pin layout does.
    if (count > maxCount || prefix.size() + count > kMaxRequestData ||
        (data == nullptr && count != 0)) {
        return 0;
    }
    std::array<std::uint8_t, kMaxRequestData> request{};
    std::copy(prefix.begin(), prefix.end(), request.begin());
    if (count != 0) {
        std::copy(data, data + count, request.begin() + prefix.size());
    }
    return RunCommand(session, header, std::span(request.data(), prefix.size() + count), kAnyReply);
}

int SendCrcCoding(std::uint8_t session, std::uint8_t header, std::uint8_t first,
                  std::uint8_t second) {
    // Only 0 or 1 is accepted for first. Any nonzero second goes out as 0, and 0 goes out as 1.
    if (first > 1) {
        return 0;
    }
    // The device keeps the second flag inverted.
    return SendRequest(session, header, {first, static_cast<std::uint8_t>(second == 0 ? 1 : 0)});
}

int ReadBytes(std::uint8_t session, std::uint8_t header, std::span<const std::uint8_t> request,
              std::initializer_list<std::uint8_t*> outputs, std::uint8_t firstMask) {
    // A single null output refuses the whole call before anything is sent.
    if (std::any_of(outputs.begin(), outputs.end(), [](auto* p) { return p == nullptr; })) {
        return 0;
    }
    return RunCommand(session, header, request, [&](const Reply& reply) {
        if (reply.data.size() < outputs.size()) {
            return 0;
        }
        // Outputs are filled in list order and the first is masked afterwards; with firstMask
        // 0x01, a reply byte of 0x07 leaves 1.
        std::size_t i = 0;
        for (std::uint8_t* out : outputs) {
            *out = reply.data[i];
            ++i;
        }
        **outputs.begin() &= firstMask;
        return 1;
    });
}

// The first `minBytes` to `maxBytes` reply bytes, as many as there are, as a little-endian
// number; fewer than `minBytes` is a failure.
int ReadLittleEndian(std::uint8_t session, std::uint8_t header, std::uint32_t* out,
                     std::size_t minBytes, std::size_t maxBytes) {
    if (out == nullptr) {
        return 0;
    }
    return RunCommand(session, header, {}, [&](const Reply& reply) {
        // Converts min(size, maxBytes) bytes. For a serial number, 01 02 03 gives 0x030201, 01 02
        // 03 04 gives 0x04030201, and a fifth byte is ignored.
        if (reply.data.size() < minBytes) {
            return 0;
        }
        *out = FromLittleEndian(reply.data.first(std::min(reply.data.size(), maxBytes)));
        return 1;
    });
}

int ReadCounter(std::uint8_t session, std::uint8_t header, std::uint32_t* counter) {
    return ReadLittleEndian(session, header, counter, kCounterBytes, kCounterBytes);
}

int ReadSerialNumber(std::uint8_t session, std::uint8_t header, std::uint32_t* serial) {
    // Three bytes, or four where the device numbers beyond 16 million.
    return ReadLittleEndian(session, header, serial, kSerialBytes, kLongSerialBytes);
}

int ReadVariable(std::uint8_t session, std::uint8_t header, std::span<const std::uint8_t> request,
                 std::uint8_t* buffer, std::uint32_t* length) {
    if (length == nullptr) {
        return 0;
    }
    return RunCommand(session, header, request,
                      [&](const Reply& reply) { return CopyData(reply, buffer, length); });
}

int ReadPollingPriority(std::uint8_t session, std::uint8_t header, std::uint8_t* buffer,
                        std::uint32_t* length) {
    if (length == nullptr) {
        return 0;
    }
    return RunCommand(session, header, {}, [&](const Reply& reply) {
        if (buffer != nullptr) {
            // With a buffer, two reply bytes are required and only those two are copied, while
            // *length still gets the full data size.
            if (reply.data.size() < 2) {
                return 0;
            }
            buffer[0] = reply.data[0];
            buffer[1] = reply.data[1];
        }
        *length = static_cast<std::uint32_t>(reply.data.size());
        return 1;
    });
}

int ReadCrcCoding(std::uint8_t session, std::uint8_t header, std::uint8_t* first,
                  std::uint8_t* second) {
    if (first == nullptr || second == nullptr) {
        return 0;
    }
    return RunCommand(session, header, {}, [&](const Reply& reply) {
        // Both bytes must be 0 or 1. The second is stored inverted, matching what SendCrcCoding
        // sends.
        if (reply.data.size() < 2 || reply.data[0] > 1) {
            return 0;
        }
        *first = reply.data[0];
        if (reply.data[1] > 1) {
            return 0; // `first` stays written
        }
        *second = reply.data[1] == 0 ? 1 : 0;
        return 1;
    });
}

int ReadTeachStatus(std::uint8_t session, std::uint8_t header, std::uint8_t mode,
                    std::uint8_t* first, std::uint8_t* second) {
    if (mode > 1 || first == nullptr || second == nullptr) {
        return 0;
    }
    return RunCommand(session, header, std::span(&mode, 1), [&](const Reply& reply) {
        if (reply.data.size() < 2) {
            return 0;
        }
        *first = reply.data[0];
        *second = reply.data[1];
        // Both outputs are written for any reply of two or more bytes. A second byte of 251 leaves
        // the status stored but returns 0.
        return reply.data[1] >= kTeachDone ? 1 : 0;
    });
}

int ReadPayout(std::uint8_t session, std::uint8_t header, std::uint8_t* buffer,
               std::uint32_t* length) {
    if (buffer == nullptr || length == nullptr || *length > 1) {
        return 0;
    }
    // With *length 1, buffer[0] becomes the request byte; with 0 nothing is sent as data.
    const std::uint8_t requestByte = *length == 1 ? buffer[0] : 0;
    return RunCommand(session, header, std::span(&requestByte, *length),
                      [&](const Reply& reply) { return CopyData(reply, buffer, length); });
}

int ResetReadCreditCounter(std::uint8_t session, std::uint8_t header, std::uint8_t mode,
                           std::uint8_t* buffer) {
    constexpr std::uint8_t kRead = 0;
    constexpr std::uint8_t kReset = 255;
    // Only mode 0 (read, which needs a buffer) and mode 255 (reset) are allowed. The mode itself
    // is the single request byte.
    if ((mode != kRead && mode != kReset) || (mode == kRead && buffer == nullptr)) {
        return 0;
    }
    return RunCommand(session, header, {&mode, 1}, [&](const Reply& reply) {
        // After a reset the reply is not copied, so the buffer may be null.
        if (mode == kRead) {
            std::copy(reply.data.begin(), reply.data.end(), buffer);
        }
        return 1;
    });
}

} // namespace serilon
