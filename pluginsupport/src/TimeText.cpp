#include "pluginsupport/TimeText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::string_view kAsciiSeparators = "`~!@#$%^&*()-_=+|[{]};:'/?.><,\"";
// é è ò à ù as they arrive in UTF-8 text.
constexpr std::array<std::string_view, 5> kLetterSeparators = {"\xC3\xA9", "\xC3\xA8", "\xC3\xB2",
                                                               "\xC3\xA0", "\xC3\xB9"};

// Length of the separator at `pos`, 0 when there is none.
std::size_t SeparatorAt(std::string_view text, std::size_t pos) {
    const char c = text[pos];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        kAsciiSeparators.find(c) != std::string_view::npos) {
        return 1;
    }
    for (const std::string_view letter : kLetterSeparators) {
        if (text.substr(pos, letter.size()) == letter) {
            return letter.size();
        }
    }
    return 0;
}

// The leading decimal number of `text` (white space and a sign allowed before it, as the
// system's usual integer parsing does), 0 when there is none, saturated to 255 outside 0..255.
std::uint8_t LeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    unsigned value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = std::min(value * 10 + static_cast<unsigned>(text[pos] - '0'), 1000U);
    }
    if (negative && value != 0) {
        return 255;
    }
    return static_cast<std::uint8_t>(std::min(value, 255U));
}

} // namespace

std::string FormatTime(std::uint8_t hour, std::uint8_t minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", std::min<int>(hour, 23),
                  std::min<int>(minute, 59));
    return text;
}

bool ParseTime(std::uint8_t& hour, std::uint8_t& minute, std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const std::size_t length = SeparatorAt(text, pos);
        if (length == 0) {
            continue;
        }
        hour = LeadingNumber(text.substr(0, pos));
        minute = LeadingNumber(text.substr(pos + length));
        return hour <= 23 && minute <= 59;
    }
    hour = 0;
    minute = 0;
    return false;
}
