// The table behind the line records: one entry per device ever opened, under one lock. A
// machine has a handful of serial lines, so it never grows beyond a few entries.
#include "line_activity.h"

#include <map>
#include <mutex>

namespace platform::detail {
namespace {

struct LineTable {
    std::mutex lock;
    std::map<dev_t, std::chrono::steady_clock::time_point> lastByte;
};

LineTable& Lines() {
    static LineTable table; // made on first use, never during static initialisation
    return table;
}

} // namespace

void NoteLineActivity(dev_t device, std::chrono::steady_clock::time_point when) {
    LineTable& lines = Lines();
    std::lock_guard<std::mutex> hold(lines.lock);
    auto& last = lines.lastByte[device];
    if (when > last) {
        last = when;
    }
}

std::chrono::steady_clock::time_point LastLineActivity(dev_t device) {
    LineTable& lines = Lines();
    std::lock_guard<std::mutex> hold(lines.lock);
    const auto it = lines.lastByte.find(device);
    return it != lines.lastByte.end() ? it->second : std::chrono::steady_clock::time_point{};
}

} // namespace platform::detail
