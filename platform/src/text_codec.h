// UTF-8 / UTF-16 conversions and ASCII case folding shared by the registry, the version
// reader and the port names. Internal to the platform library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// UTF-16 code units (little- or big-endian bytes) to UTF-8. An unpaired surrogate becomes
// U+FFFD; an odd trailing byte is ignored.
std::string Utf16ToUtf8(const std::uint8_t* bytes, std::size_t size, bool bigEndian = false);

// UTF-8 to UTF-16LE bytes (no terminator); nullopt when the text is not valid UTF-8.
std::optional<std::vector<std::uint8_t>> Utf8ToUtf16Le(std::string_view text);

// The value of a hex digit, or -1.
int HexDigit(char c);

// ASCII-only case folding: names in hives and version blocks compare case-insensitively.
std::string FoldCase(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace platform::detail
