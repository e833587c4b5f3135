// Writing a file whole or not at all: a temporary file in the target's folder, synced, then
// renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces (or creates) `target` with `bytes`. A file it replaces keeps its permissions
// (and, when root writes, its owner).
// On failure the target is untouched, no temporary file is left behind and `error` (when
// given) receives the errno value.
bool ReplaceFileContents(const std::string& target, std::string_view bytes, int* error = nullptr);

// Copies `source` over `target` in the same way. False, with `error` set, when the source
// cannot be read or the target not written.
bool CopyFileReplacing(const std::string& source, const std::string& target, int* error = nullptr);

} // namespace platform
