// The stop functions of workers that may end before their device window does (a dialog's reads
// on a worker of its own): the window's close stops and joins those still registered before it
// frees what they use; a worker whose owner goes first takes its stop back. Shared between the
// window and the owners, so a registration may outlive the window. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace pluginsupport {

class CWorkerStops : public std::enable_shared_from_this<CWorkerStops> {
public:
    // Holds one stop registered; taking it back (its end) waits for that stop if the close is
    // running it at that moment.
    class Registration {
    public:
        Registration() = default;
        Registration(std::shared_ptr<CWorkerStops> stops, std::uint64_t key)
            : stops_(std::move(stops)), key_(key) {}
        ~Registration() { Reset(); }
        Registration(Registration&& other) noexcept
            : stops_(std::move(other.stops_)), key_(other.key_) {}
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        void Reset();

    private:
        std::shared_ptr<CWorkerStops> stops_;
        std::uint64_t key_ = 0;
    };

    static std::shared_ptr<CWorkerStops> Make() { return std::make_shared<CWorkerStops>(); }

    // `stop` asks the worker to stop and waits until it has ended.
    Registration Add(std::function<void()> stop);
    // Runs every stop still registered, once each (on any thread but a worker's own).
    void StopAll();

private:
    void Remove(std::uint64_t key);

    std::mutex lock_; // held while a stop runs: a Remove waits for it
    std::map<std::uint64_t, std::function<void()>> stops_;
    std::uint64_t next_ = 1;
};

} // namespace pluginsupport
