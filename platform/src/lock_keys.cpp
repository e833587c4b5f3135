/*
 * Scans an LED directory for entries whose names end in the caps, num or scroll lock suffixes, and
 * reports a lock as on when its brightness file holds a positive integer. A directory that is
 * missing or unreadable leaves every lock off.
 */
#include "platform/lock_keys.h"

#include <filesystem>
#include <fstream>

namespace platform {

LockKeys ReadLockKeys(const std::string& ledsDir) {
    LockKeys keys;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(ledsDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool* lock = nullptr;
        if (name.ends_with("::capslock")) {
            lock = &keys.capsLock;
        } else if (name.ends_with("::numlock")) {
            lock = &keys.numLock;
        } else if (name.ends_with("::scrolllock")) {
            lock = &keys.scrollLock;
        } else {
            continue;
        }
        std::ifstream in(it->path() / "brightness");
        int brightness = 0;
        // Entries sharing a suffix combine: any one lit turns the lock on, and none turns it back
        // off.
        if (in >> brightness && brightness > 0) {
            *lock = true;
        }
    }
    return keys;
}

} // namespace platform
