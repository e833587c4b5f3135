// The coin-ID text file: one line per coin in coin order 1..64, each the identifier's six
// Windows-1252 bytes and CR LF. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace qv4hd {

inline constexpr std::size_t kCoinCount = 64;
inline constexpr std::size_t kCoinIdSize = 6;
// A coin's identifier as the device keeps it: six bytes, not terminated.
using CoinId = std::array<char, kCoinIdSize>;

// The file's bytes: each identifier up to a zero byte or a line break, then CR LF.
std::string FormatCoinIdFile(const std::array<CoinId, kCoinCount>& ids);

// Takes the first six bytes of each of the first 64 lines into `ids` (lines ended by CR LF,
// LF or the end of the file); a shorter line is completed with blanks, unless it is the
// identifier `ids` holds up to its zero byte or line break (as the file was saved from it): that
// one keeps its bytes. Coins beyond the file's last line keep their identifiers. A long line never
// spills into the next coin.
void ParseCoinIdFile(std::string_view bytes, std::array<CoinId, kCoinCount>& ids);

// Reads the file at `path` (its first 64 KB: only 64 short lines count) and parses it into
// `ids`; false, with `ids` untouched, when it cannot be opened or is no regular file.
bool LoadCoinIdFile(const std::string& path, std::array<CoinId, kCoinCount>& ids);

} // namespace qv4hd
