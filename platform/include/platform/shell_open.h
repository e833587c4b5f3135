// Opening an address or a file with the user's preferred application (the shell's "open").
#pragma once

#include <chrono>
#include <string>

namespace platform {

// Starts `opener` (found through PATH unless it holds a slash) with `target` as its one
// argument, detached from this process: no shell is involved, so nothing in `target` is
// interpreted. Returns once the opener has been started; false (with `error` set to the
// system's text) when it could not be. With a `settle` time it waits up to that long for the
// opener to end: one that fails within it (xdg-open finding no application, or the
// application failing at once) is a failure too, with its exit status in `error`; one still
// running then is taken as opening the target.
bool ShellOpen(const std::string& target, std::string* error = nullptr,
               const std::string& opener = "xdg-open",
               std::chrono::milliseconds settle = std::chrono::milliseconds(0));

} // namespace platform
