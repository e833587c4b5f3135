// What a buffered coin event says, for the tooltips of the Test page's events grid. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv4hd {

// The string id that names ccTalk error event `code` (the coin of an inhibited-coin code is
// added by EventTip).
std::uint32_t EventErrorTextId(std::uint8_t code);

// The tooltip of the events cell in column `col` (1 result A, 2 result B) of a pair (a, b):
// `text` gives a string by id, `coinId` the identifier of a coin channel 1..64.
std::string EventTip(int col, std::uint8_t a, std::uint8_t b,
                     const std::function<std::string(std::uint32_t)>& text,
                     const std::function<std::string(int channel)>& coinId);

} // namespace qv4hd
