// The coin-ID text file: one line per coin in coin order 1..64, each the identifier's six
// Windows-1252 bytes and CR LF. No Qt.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/CoinsModel.h"

namespace qv4hd {

// The file's bytes: each identifier up to a zero byte, then CR LF.
std::string FormatCoinIdFile(const std::array<CoinId, kCoinCount>& ids);

// Takes the first six bytes of each of the first 64 lines into `ids` (lines ended by CR LF,
// LF or the end of the file); a shorter line is completed with blanks, and coins beyond the
// file's last line keep their identifiers. A long line never spills into the next coin.
void ParseCoinIdFile(std::string_view bytes, std::array<CoinId, kCoinCount>& ids);

} // namespace qv4hd
