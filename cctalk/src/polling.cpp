// The polling thread's cycle and the polling exports.
#include "polling.h"

#include "byte_order.h"
#include "command_runner.h"

#include <serilon/Serilon.h>

#include <algorithm>

namespace serilon {
namespace {

constexpr std::uint8_t kReadBufferedCredit = 229;
constexpr std::size_t kPollCounterBytes = 3;

struct PolledCounter {
    std::uint8_t header;
    std::uint32_t AcquiredValues::*value;
};

// Read in this order after the buffered credit.
constexpr PolledCounter kPolledCounters[] = {
    {194, &AcquiredValues::rejectCounter},
    {193, &AcquiredValues::fraudCounter},
    {225, &AcquiredValues::acceptCounter},
    {226, &AcquiredValues::insertionCounter},
};

// Five transactions, each independent of the others' outcome; a failed one leaves its
// value as it was. A session that is ending stops the cycle between transactions.
void CctPollCycle(CCTSession& session) {
    const std::atomic<bool>& abandon = session.poller.Abandoned();
    AcquiredValues& values = session.acquired;
    Reply reply;
    if (CctTransact(session, {}, kReadBufferedCredit, kDefaultReplyTimeoutMs, reply, &abandon) &&
        reply.data.size() >= kCreditBufferSize) {
        std::copy_n(reply.data.begin(), kCreditBufferSize, values.creditBuffer.begin());
    }
    for (const PolledCounter& counter : kPolledCounters) {
        if (CctTransact(session, {}, counter.header, kDefaultReplyTimeoutMs, reply, &abandon) &&
            reply.data.size() >= kPollCounterBytes) {
            values.*counter.value = FromLittleEndian(reply.data.first(kPollCounterBytes));
        }
    }
}

} // namespace

bool CctPollingTurn(CCTSession& session) {
    SessionLock lock(session);
    if (!lock.Owns()) {
        return false;
    }
    CctPollCycle(session);
    return true;
}

} // namespace serilon

using serilon::CCTSession;

int CCT_StartPolling(std::uint8_t session, std::uint32_t pollInterval) {
    const auto record = serilon::SessionTable::Instance().Find(session);
    return record && record->poller.Start(pollInterval) ? 1 : 0;
}

int CCT_StopPolling(std::uint8_t session) {
    const auto record = serilon::SessionTable::Instance().Find(session);
    if (!record) {
        return 0;
    }
    record->poller.Stop();
    return 1;
}

int CCT_GetAcquiredCreditBuffer(std::uint8_t session, std::uint8_t* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    // What the last poll cycles stored (zeros before the first), whether polling runs or not.
    return serilon::WithLockedSession(session, [&](CCTSession& s) {
        std::copy(s.acquired.creditBuffer.begin(), s.acquired.creditBuffer.end(), buffer);
        return 1;
    });
}

int CCT_GetAcquiredCounters(std::uint8_t session, std::uint32_t* reject, std::uint32_t* fraud,
                            std::uint32_t* accept, std::uint32_t* insertion) {
    if (reject == nullptr || fraud == nullptr || accept == nullptr || insertion == nullptr) {
        return 0;
    }
    return serilon::WithLockedSession(session, [&](CCTSession& s) {
        const serilon::AcquiredValues& v = s.acquired;
        *reject = v.rejectCounter;
        *fraud = v.fraudCounter;
        *accept = v.acceptCounter;
        *insertion = v.insertionCounter;
        return 1;
    });
}
