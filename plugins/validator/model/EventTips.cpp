/*
 * Builds the tooltip of an event row: column 1 names the coin or an error event, column 2 names
 * the exit of an accepted coin or the error's text. Texts come by id through the caller's text
 * function; error codes map to ids through a fixed table.
 */
#include "model/EventTips.h"

namespace qv4hd {
namespace {

constexpr std::uint32_t kIdsUnknown = 140;
constexpr std::uint32_t kIdsCoin = 163;
constexpr std::uint32_t kIdsExit = 205;
constexpr std::uint32_t kIdsErrorEvent = 212;
constexpr std::uint32_t kIdsInhibitedCoin = 215;

struct ErrorText {
    std::uint8_t code;
    std::uint32_t id;
};
constexpr ErrorText kErrorTexts[] = {
    {1, 214},  {2, 215},  {3, 216},  {5, 217},  {6, 218},   {7, 219},  {8, 220},
    {11, 221}, {13, 277}, {14, 222}, {15, 223}, {16, 278},  {17, 224}, {20, 225},
    {23, 226}, {24, 257}, {25, 227}, {26, 279}, {254, 228},
};

} // namespace

std::uint32_t EventErrorTextId(std::uint8_t code) {
    // This range is checked before the table; codes neither in it nor in the table get the unknown
    // text.
    if (code >= 128 && code <= 159) {
        return kIdsInhibitedCoin;
    }
    for (const ErrorText& e : kErrorTexts) {
        if (e.code == code) {
            return e.id;
        }
    }
    return kIdsUnknown;
}

std::string EventTip(int col, std::uint8_t a, std::uint8_t b,
                     const std::function<std::string(std::uint32_t)>& text,
                     const std::function<std::string(int channel)>& coinId) {
    if (col == 1) {
        // A nonzero a is the coin's channel, passed to coinId; 0 marks an error event.
        return a != 0 ? text(kIdsCoin) + " : " + coinId(a) : text(kIdsErrorEvent);
    }
    if (col != 2) {
        return {};
    }
    if (a != 0) {
        return text(kIdsExit); // the coin was accepted: b is its exit
    }
    std::string out = text(EventErrorTextId(b));
    if (b >= 128 && b <= 159) {
        // The code carries the channel: 128 gives coin 1, 159 coin 32.
        out += " : " + coinId(b - 127);
    }
    return out;
}

} // namespace qv4hd
