#include "uikit/test/ui_thread_wire_calls.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

#include "platform/wire_watch.h"

namespace uikit::test {
namespace {

// The watched thread (none: no watch lives) and what it sent to the line. The serial layer calls
// in from every thread; only the watched one takes the lock.
std::atomic<std::thread::id> watched{};
std::mutex callsLock;
std::vector<std::string> calls;

} // namespace

UiThreadWireCalls::UiThreadWireCalls() {
    {
        std::lock_guard hold(callsLock);
        calls.clear();
    }
    [[maybe_unused]] const std::thread::id before = watched.exchange(std::this_thread::get_id());
    assert(before == std::thread::id{} && "one watch at a time");
}

UiThreadWireCalls::~UiThreadWireCalls() {
    watched.store(std::thread::id{});
}

std::vector<std::string> UiThreadWireCalls::Calls() const {
    std::lock_guard hold(callsLock);
    return calls;
}

} // namespace uikit::test

extern "C" void PantegraWireCallWatch(const char* call) {
    if (uikit::test::watched.load() != std::this_thread::get_id()) {
        return;
    }
    std::lock_guard hold(uikit::test::callsLock);
    uikit::test::calls.emplace_back(call);
}
