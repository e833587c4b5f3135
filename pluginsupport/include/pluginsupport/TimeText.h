// Hour-and-minute times as the pages show them ("07:05").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "%02d:%02d" of the hour and minute, the hour cut to 23 and the minute to 59 when larger.
std::string FormatTime(std::uint8_t hour, std::uint8_t minute);

// Splits a time text at its first separator: any ASCII letter or punctuation character except
// the backslash, or one of the letters é è ò à ù. The hour is the leading decimal number
// before the separator and the minute the one after it (0 where there is none, and both 0
// when there is no separator). A number outside 0..255 is stored as 255, never wrapped.
// True when a separator was found and the time is valid: hour at most 23, minute at most 59.
bool ParseTime(std::uint8_t& hour, std::uint8_t& minute, std::string_view text);
