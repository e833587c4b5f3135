// The channel file: a semicolon-separated text with a header line ending in the channel type,
// then one line per channel 1..64 (number, twenty limits, coin byte, options byte), CR LF.
#pragma once

#include "files/ChannelRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv4hd {

// A line (with its line end) longer than this is faulty as a whole.
inline constexpr std::size_t kChannelCsvMaxLine = 299;

std::string EncodeChannelCsv(const ChannelSet& channels, std::uint8_t channelType);

struct LoadedChannelCsv {
    bool hasHeader = false;
    // The type after the header's last ';'; nullopt when it is no number 0..255.
    std::optional<std::uint8_t> channelType;
    ChannelSet channels; // every channel not in the file: all bytes 0xFF
    bool faulty = false; // a line skipped or a field missing
};

// Lines may end in CR LF, LF or (the last) nothing. A line whose channel number is not 1..64 is
// skipped; a field that is not a number in its range counts as missing and gives 0.
LoadedChannelCsv DecodeChannelCsv(std::string_view text);

} // namespace qv4hd
