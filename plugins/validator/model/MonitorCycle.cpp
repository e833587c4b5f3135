/*
 * Runs one monitor cycle under the device lock: a simple poll, then identification and a read of
 * all pages when either is still owed, with each step reported to the view. The identified and
 * pages-read flags carry across cycles. A failed poll, a failed page read or RequestRefresh clears
 * them.
 */
#include "model/MonitorCycle.h"

#include "serilon/Serilon.h"

namespace qv4hd {

CMonitorCycle::CMonitorCycle(CDeviceLock& lock, CPageSet& pages, PageContext& context,
                             IMonitorView& view)
    : lock_(lock), pages_(pages), context_(context), view_(view) {}

void ApplyIdentity(PageContext& context, const Identity& identity) {
    context.modelClass = identity.modelClass;
    context.tVariant = identity.tVariant;
    context.secondOptionWord = identity.capabilities.secondOptionWord;
    context.deckOpenCredit = identity.capabilities.deckOpenCredit;
    context.firmwareVersion = identity.firmwareVersion;
}

bool CMonitorCycle::Poll() {
    // A nonzero reply is a good poll. Failures are counted until the next good poll.
    if (CCT_SimplePoll(context_.session) != 0) {
        pollFailures_ = 0;
        return true;
    }
    ++pollFailures_;
    return false;
}

void CMonitorCycle::RequestRefresh() {
    identified_ = false;
    pagesRead_ = false;
    view_.PagesCleared();
}

std::chrono::milliseconds CMonitorCycle::Run() {
    // A stop asked while this cycle waited for the lock ends it before any exchange.
    if (!lock_.Lock(Holder(), {}, [this] { return context_.StopRequested(); })) {
        return kPause;
    }
    // A stop can arrive after the lock was taken, so the lock must be released on this path too.
    if (context_.StopRequested()) {
        lock_.Unlock(Holder());
        return kPause;
    }
    if (!Poll()) {
        view_.PollFailed();
        identified_ = false;
        pagesRead_ = false;
    } else {
        if (!identified_) {
            const Identity identity = Identify(context_.session, context_.baseYear);
            ApplyIdentity(context_, identity);
            view_.Identified(identity);
            identified_ = true; // whatever the identification returned
        }
        if (!pagesRead_ && !context_.StopRequested()) {
            view_.PagesCleared();
            if (pages_.ReadAll(context_, [this](PageSlot s) { view_.Reading(s); })) {
                view_.PagesRead(pages_.Snapshots());
                pagesRead_ = true;
            } else {
                view_.PagesCleared();
                // Clearing the identification as well makes the next good poll identify the device
                // again before the pages are read.
                identified_ = false;
                pagesRead_ = false;
            }
        }
    }
    lock_.Unlock(Holder());
    return kPause;
}

} // namespace qv4hd
