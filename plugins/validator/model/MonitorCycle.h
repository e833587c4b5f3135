// One cycle of the validator window's monitor: under the device lock, a simple poll; after
// the first good poll the device is identified again and all pages are read. What the cycle
// finds goes to the window through a view whose calls must not wait for the window's thread
// (the window posts them). No Qt.
#pragma once

#include <atomic>
#include <chrono>

#include "model/DeviceLock.h"
#include "model/Identification.h"
#include "model/PageModel.h"

namespace qv4hd {

class IMonitorView {
public:
    virtual ~IMonitorView() = default;
    // The poll failed: red bar, "Ping KO!!", pages greyed (keeping what they show).
    virtual void PollFailed() = 0;
    virtual void Identified(const Identity& identity) = 0;
    virtual void PagesCleared() = 0;
    virtual void Reading(PageSlot slot) = 0;
    // All pages read: the values to show.
    virtual void PagesRead(PageSnapshots snapshots) = 0;
};

class CMonitorCycle {
public:
    static constexpr std::chrono::milliseconds kPause{1000};

    // `context` is the window's; the cycle changes its identification values under the lock.
    CMonitorCycle(CDeviceLock& lock, CPageSet& pages, PageContext& context, IMonitorView& view);

    // One cycle; returns the pause before the next one.
    std::chrono::milliseconds Run();

    // Device not identified and pages unread (call with the device lock held).
    void RequestRefresh();
    bool Identified() const { return identified_; }
    bool PagesRead() const { return pagesRead_; }
    std::uint32_t PollFailures() const { return pollFailures_; }

    CDeviceLock::Holder Holder() const { return this; }

private:
    bool Poll();

    CDeviceLock& lock_;
    CPageSet& pages_;
    PageContext& context_;
    IMonitorView& view_;
    std::atomic<bool> identified_{false};
    std::atomic<bool> pagesRead_{false};
    std::uint32_t pollFailures_ = 0;
};

// Applies an identification's values to the pages' context.
void ApplyIdentity(PageContext& context, const Identity& identity);

} // namespace qv4hd
