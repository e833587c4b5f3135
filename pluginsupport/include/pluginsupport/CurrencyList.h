// The currency list "currencies.txt" beside a plug-in: one currency name per line, the
// 0-based line number being the currency number a reader or key stores. Windows-1252 on disk,
// UTF-8 here. Lines end in CR LF or LF; nothing else is trimmed (blanks belong to the name),
// an empty line is an empty name, and a last line without an end is a name too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A currency list holds some dozen short names; a larger file is no currency list.
inline constexpr std::uint64_t kMaxCurrencyListBytes = 1024 * 1024;

// The names in the file's bytes.
std::vector<std::string> ParseCurrencyList(std::string_view bytes);

// What reading the file gave: its names, or nothing and whether that is because the file is
// larger than kMaxCurrencyListBytes (refused unread, so the window can say so).
struct CurrencyListRead {
    std::optional<std::vector<std::string>> names;
    bool tooLarge = false;
};
CurrencyListRead ReadCurrencyListFile(const std::string& path);

// The names in the file at `path`; nothing when it cannot be read or is larger than
// kMaxCurrencyListBytes.
std::optional<std::vector<std::string>> ReadCurrencyList(const std::string& path);

// Name `index` of the file at `path`; an empty text when the file cannot be read or has no
// such line.
std::string ReadTextLine(const std::string& path, std::size_t index);
