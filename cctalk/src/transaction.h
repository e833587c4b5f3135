// One ccTalk transaction on a session: request out, echo and reply in, with retries.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

namespace serilon {

struct CCTSession;

constexpr std::uint32_t kDefaultReplyTimeoutMs = 1000;

// An accepted reply as found in the session's receive area (behind the echo bytes that
// arrived); valid until the next transaction on the session.
struct Reply {
    std::uint8_t header = 0;
    std::span<const std::uint8_t> data;
};

// The reply time-out of a header whose wait does not depend on its arguments.
std::uint32_t ReplyTimeoutFor(std::uint8_t header);

// Sends `request` with `header` to the session's slave and accepts the first valid reply,
// making as many attempts as the session's retry count (at least one). The caller holds
// the session lock. `abandon`, when given and set, stops further attempts.
bool CctTransact(CCTSession& session, std::span<const std::uint8_t> request, std::uint8_t header,
                 std::uint32_t replyTimeoutMs, Reply& reply,
                 const std::atomic<bool>* abandon = nullptr);

} // namespace serilon
