// Opening an address or a file with the user's preferred application (the shell's "open").
#pragma once

#include <string>

namespace platform {

// Starts `opener` (found through PATH unless it holds a slash) with `target` as its one
// argument, detached from this process: no shell is involved, so nothing in `target` is
// interpreted. Returns once the opener has been started; false (with `error` set to the
// system's text) when it could not be.
bool ShellOpen(const std::string& target, std::string* error = nullptr,
               const std::string& opener = "xdg-open");

} // namespace platform
