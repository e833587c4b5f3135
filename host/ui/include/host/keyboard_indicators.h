// The lock keys as the display the program runs on sees them: the keyboard indicators of the
// X display when the program runs on one (a local or a remote one), else the keyboard LEDs
// the kernel exposes.
#pragma once

#include <optional>

#include "platform/lock_keys.h"

namespace pantegra {

// The indicators of the program's X display; nothing when it does not run on an X display or
// the display has no keyboard extension.
std::optional<platform::LockKeys> ReadDisplayLockKeys();

// The display's indicators, else the kernel's LEDs.
platform::LockKeys ReadKeyboardIndicators();

} // namespace pantegra
