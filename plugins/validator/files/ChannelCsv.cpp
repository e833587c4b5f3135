/*
 * Converts the validator's channel set to and from the channel file's text. Encoding writes the
 * header with the channel type, then one padded line for each of the 64 channels. Decoding starts
 * from all-blank channels, takes the first line as the header, and loads each further line field
 * by field. Anything it cannot read marks the result faulty.
 */
#include "files/ChannelCsv.h"

#include <cstdio>
#include <vector>

namespace qv4hd {
namespace {

constexpr std::string_view kHeader =
    "Channel;A-Inf;A-Sup;B-Inf;B-Sup;C-Inf;C-Sup;D-Inf;D-Sup;E-Inf;E-Sup;F-Inf;F-Sup;G-Inf;"
    "G-Sup;H-Inf;H-Sup;I-Inf;I-Sup;L-Inf;L-Sup;CoinID;Options";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A decimal number up to `max`, blanks around it allowed.
std::optional<unsigned> ParseNumber(std::string_view field, unsigned max) {
    while (!field.empty() && IsBlank(field.front())) {
        field.remove_prefix(1);
    }
    while (!field.empty() && IsBlank(field.back())) {
        field.remove_suffix(1);
    }
    if (field.empty()) {
        return std::nullopt;
    }
    // Checking against max after each digit keeps value below max x 10 + 10, so it cannot wrap.
    // With max 0xFFFF, "70000" fails at its fifth digit.
    unsigned value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > max) {
            return std::nullopt;
        }
    }
    return value;
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t semi = line.find(';');
        fields.push_back(line.substr(0, semi));
        if (semi == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(semi + 1);
    }
}

// Takes the next line from `text`; its length with the line end in `rawSize`.
std::string_view NextLine(std::string_view& text, std::size_t& rawSize) {
    // rawSize includes the '\n', so the decoder's length limit counts the line end. The returned
    // line drops the '\n' and one '\r'.
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    rawSize = nl == std::string_view::npos ? text.size() : nl + 1;
    text.remove_prefix(rawSize);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

void LoadLine(std::string_view line, LoadedChannelCsv& out) {
    const std::vector<std::string_view> fields = Split(line);
    // A channel number outside 1..64, or a blank line, skips the line as faulty. A repeated number
    // overwrites the earlier channel.
    const std::optional<unsigned> channel = ParseNumber(fields[0], 64);
    if (!channel || *channel == 0) {
        out.faulty = true;
        return;
    }
    ChannelRecord& r = out.channels[*channel - 1];
    // A missing or out-of-range field gives 0 and marks the result faulty, but the rest of the
    // line still loads.
    auto field = [&](std::size_t i, unsigned max) -> unsigned {
        const std::optional<unsigned> v =
            i < fields.size() ? ParseNumber(fields[i], max) : std::nullopt;
        if (!v) {
            out.faulty = true;
        }
        return v.value_or(0);
    };
    for (std::size_t k = 0; k < kChannelLimits; ++k) {
        r.limits[k] = static_cast<std::uint16_t>(field(1 + k, 0xFFFF));
    }
    r.coin = static_cast<std::uint8_t>(field(21, 0xFF));
    r.options = static_cast<std::uint8_t>(field(22, 0xFF));
}

} // namespace

std::string EncodeChannelCsv(const ChannelSet& channels, std::uint8_t channelType) {
    std::string out(kHeader);
    out += ';' + std::to_string(channelType) + "\r\n";
    // A line takes at most 2 + 20 x 6 + 8 + 2 = 132 characters, which fits the buffer and
    // kChannelCsvMaxLine. Reading trims the blanks that the padding adds.
    char line[160];
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const ChannelRecord& r = channels[c];
        int n = std::snprintf(line, sizeof line, "%2u", static_cast<unsigned>(c + 1));
        for (std::uint16_t v : r.limits) {
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ";%5u",
                               static_cast<unsigned>(v));
        }
        std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ";%3u;%3u\r\n",
                      static_cast<unsigned>(r.coin), static_cast<unsigned>(r.options));
        out += line;
    }
    return out;
}

LoadedChannelCsv DecodeChannelCsv(std::string_view text) {
    LoadedChannelCsv out;
    out.channels.fill(BlankChannel());
    if (text.empty()) {
        return out;
    }
    std::size_t rawSize = 0;
    // The first line is taken as the header whatever it holds. Without a number after its last
    // ';', channelType stays empty.
    const std::string_view header = NextLine(text, rawSize);
    out.hasHeader = true;
    const std::size_t semi = header.rfind(';');
    if (semi != std::string_view::npos) {
        if (const auto type = ParseNumber(header.substr(semi + 1), 0xFF)) {
            out.channelType = static_cast<std::uint8_t>(*type);
        }
    }
    while (!text.empty()) {
        const std::string_view line = NextLine(text, rawSize);
        // An overlong line is skipped whole, and later lines still load.
        if (rawSize > kChannelCsvMaxLine) {
            out.faulty = true;
            continue;
        }
        LoadLine(line, out);
    }
    return out;
}

} // namespace qv4hd
