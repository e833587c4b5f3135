// The call pattern every command follows: find the session, take its lock for at most
// 5000 ms, run the transaction, decode the reply on success, release the lock.
#pragma once

#include "session.h"
#include "session_table.h"
#include "transaction.h"

#include <cstdint>
#include <span>
#include <utility>

namespace serilon {

// Runs `body` with the session of `sessionId` while holding its lock; 0 when the slot is
// free or the lock could not be had within 5000 ms.
template <typename Body> int WithLockedSession(std::uint8_t sessionId, Body&& body) {
    const auto session = SessionTable::Instance().Find(sessionId);
    if (!session) {
        return 0;
    }
    SessionLock lock(*session);
    if (!lock.Owns()) {
        return 0;
    }
    return body(*session);
}

// `decode` receives the accepted reply and returns the command's result (1 or 0); it is
// not called when the transaction failed, so outputs stay untouched then.
template <typename Decode>
int RunCommand(std::uint8_t sessionId, std::uint8_t header, std::span<const std::uint8_t> request,
               std::uint32_t replyTimeoutMs, Decode&& decode) {
    return WithLockedSession(sessionId, [&](CCTSession& session) {
        Reply reply;
        if (!CctTransact(session, request, header, replyTimeoutMs, reply)) {
            return 0;
        }
        return decode(reply);
    });
}

template <typename Decode>
int RunCommand(std::uint8_t sessionId, std::uint8_t header, std::span<const std::uint8_t> request,
               Decode&& decode) {
    return RunCommand(sessionId, header, request, ReplyTimeoutFor(header),
                      std::forward<Decode>(decode));
}

} // namespace serilon
