#include "session.h"

#include "polling.h"
#include "session_table.h"

#include <serilon/Serilon.h>

#include <new>

namespace serilon {

CCTSession::CCTSession(std::uint8_t address, std::uint32_t portIndex, std::uint32_t baudIndex)
    : destAddress(address), port(portIndex, baudIndex),
      poller([this] { return CctPollingTurn(*this); }) {}

CCTSession::~CCTSession() {
    poller.Shutdown();
    port.Close();
}

} // namespace serilon

using serilon::CCTSession;
using serilon::SessionTable;

int CCT_StartSession(std::uint8_t portIndex, std::uint8_t baudIndex, std::uint8_t retries,
                     std::uint8_t* session, std::uint8_t address) {
    if (session == nullptr) {
        return 0;
    }
    std::shared_ptr<CCTSession> record;
    try {
        record = std::make_shared<CCTSession>(address, portIndex, baudIndex);
    } catch (const std::bad_alloc&) {
        *session = 0xFF; // no slot taken: the caller's CCT_EndSession must not end another one
        return 0;
    }
    const auto slot = SessionTable::Instance().Take(record);
    if (!slot) {
        *session = 0xFF;
        return 0;
    }
    *session = *slot;
    // A start whose port does not open keeps its slot until the caller ends the session.
    if (!record->port.Open()) {
        return 0;
    }
    record->retries = retries;
    return 1;
}

int CCT_EndSession(std::uint8_t session) {
    auto record = SessionTable::Instance().Release(session);
    if (!record) {
        return 0;
    }
    // The polling thread is stopped and joined before the port and the session go; the
    // port closes with the last reference, which is this one unless a call on the session
    // is still running on another thread.
    record->poller.Shutdown();
    return 1;
}

int CCT_ChangeRetries(std::uint8_t session, std::uint8_t retries) {
    auto record = SessionTable::Instance().Find(session);
    if (!record) {
        return 0;
    }
    record->retries = retries;
    return 1;
}

int CCT_ChangeLateReplyWait(std::uint8_t session, std::uint8_t wait) {
    auto record = SessionTable::Instance().Find(session);
    if (!record) {
        return 0;
    }
    record->lateReplyWaits = wait;
    return 1;
}
