// The request layouts and reply decodings that the command exports are built from. Each
// function checks its arguments before the session lock is taken (a refusal sends nothing)
// and returns the export's result.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace serilon {

// Sends `request`; any accepted reply is success.
int SendRequest(std::uint8_t session, std::uint8_t header,
                std::initializer_list<std::uint8_t> request);
int SendRequestWaiting(std::uint8_t session, std::uint8_t header,
                       std::initializer_list<std::uint8_t> request, std::uint32_t replyTimeoutMs);
// Sends `prefix` followed by `count` bytes of `data`; a `count` above `maxCount` or data
// missing for a nonzero count are refused.
int SendBlock(std::uint8_t session, std::uint8_t header, std::span<const std::uint8_t> prefix,
              const std::uint8_t* data, std::uint32_t count, std::uint32_t maxCount);
int SendCrcCoding(std::uint8_t session, std::uint8_t header, std::uint8_t first,
                  std::uint8_t second);

// Reply byte i goes to *outputs[i] (masked with `firstMask` for the first); the reply must
// carry at least as many data bytes as there are outputs.
int ReadBytes(std::uint8_t session, std::uint8_t header, std::span<const std::uint8_t> request,
              std::initializer_list<std::uint8_t*> outputs, std::uint8_t firstMask = 0xFF);
// The first three reply bytes as a little-endian counter.
int ReadCounter(std::uint8_t session, std::uint8_t header, std::uint32_t* counter);
int ReadSerialNumber(std::uint8_t session, std::uint8_t header, std::uint32_t* serial);
// The reply's data length to `length` and, when `buffer` is not null, its data to `buffer`.
int ReadVariable(std::uint8_t session, std::uint8_t header, std::span<const std::uint8_t> request,
                 std::uint8_t* buffer, std::uint32_t* length);
int ReadPollingPriority(std::uint8_t session, std::uint8_t header, std::uint8_t* buffer,
                        std::uint32_t* length);
int ReadCrcCoding(std::uint8_t session, std::uint8_t header, std::uint8_t* first,
                  std::uint8_t* second);
int ReadTeachStatus(std::uint8_t session, std::uint8_t header, std::uint8_t mode,
                    std::uint8_t* first, std::uint8_t* second);
// `*length` on entry: 0 or 1 request bytes, taken from buffer[0].
int ReadPayout(std::uint8_t session, std::uint8_t header, std::uint8_t* buffer,
               std::uint32_t* length);
int ResetReadCreditCounter(std::uint8_t session, std::uint8_t header, std::uint8_t mode,
                           std::uint8_t* buffer);

} // namespace serilon
