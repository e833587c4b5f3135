// The state of the keyboard's lock keys, from the keyboard LEDs the kernel exposes.
#pragma once

#include <string>

namespace platform {

struct LockKeys {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// A lock is on when any LED named "<device>::capslock" (numlock, scrolllock) in `ledsDir`
// is lit. All off when the folder is missing or unreadable.
LockKeys ReadLockKeys(const std::string& ledsDir = "/sys/class/leds");

} // namespace platform
