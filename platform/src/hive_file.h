// Reading and atomically rewriting a hive file. Internal to the platform library.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// The file's text as UTF-8: a UTF-16 file (with its byte order mark) is converted, a UTF-8
// byte order mark dropped. A missing file reads as "". nullopt when the file exists but
// cannot be read (then nothing may be written over it).
std::optional<std::string> ReadHiveText(const std::string& path);

// Decodes the bytes of a hive file to UTF-8 text.
std::string DecodeHiveBytes(std::string_view bytes);

// Under an exclusive lock on "<path>.lock": reads the file afresh, passes its text to
// `change`, and when that returns a new text writes it to a temporary file in the same
// folder, syncs it and renames it over the hive. `change` returns nullopt to leave the file
// as it is. Creates the folder when missing. False when the file could not be read, locked
// or written, or `change` reported failure through `failed`.
bool UpdateHiveFile(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string& text, bool& failed)>& change);

} // namespace platform::detail
