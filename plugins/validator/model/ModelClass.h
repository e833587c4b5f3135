// What the codes a validator reports say about it: its model class, the T variant, its
// firmware version number and the optional features that firmware offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv4hd {

// 1 professional, 2 full, 3 restricted (and every unknown code), 4 inside a change-giver.
inline constexpr std::uint8_t kClassProfessional = 1;
inline constexpr std::uint8_t kClassFull = 2;
inline constexpr std::uint8_t kClassRestricted = 3;
inline constexpr std::uint8_t kClassChangeGiver = 4;

std::uint8_t GetModelClass(std::string_view productCode);
bool IsTVariant(std::string_view productCode);

// V = M x 10000 + m x 100 + b of a revision "MM.mm.bb" (two decimal digits each); 0 for any
// other text.
std::uint32_t ParseFirmwareVersion(std::string_view revision);

struct Capabilities {
    bool secondOptionWord = false;
    bool deckOpenCredit = false;
};
// The features of firmware `revision` on a device of `modelClass`; none for an unread revision.
Capabilities CapabilitiesFor(std::uint8_t modelClass, bool tVariant,
                             std::optional<std::string_view> revision);

// The base year of a base-year reply: 1 to 4 decimal digits, nothing else.
std::optional<std::uint16_t> ParseBaseYear(std::string_view reply);

} // namespace qv4hd
