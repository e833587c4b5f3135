/*
 * Turns the codes a validator reports into numbers. A table lookup gives the model class, and a
 * second list marks T variants. The firmware revision text becomes a version number, which
 * CapabilitiesFor compares with fixed thresholds.
 */
#include "model/ModelClass.h"

#include <array>

namespace qv4hd {
namespace {

struct ClassRow {
    std::uint8_t modelClass;
    std::string_view code;
};

// Looked up in this order; the first match decides.
constexpr std::array<ClassRow, 20> kClasses{{
    {3, "QV4XCC"}, {3, "QV7ITA"}, {3, "QV7ITL"}, {3, "QV7ITS"}, {3, "QV4HTI"},
    {3, "QV7-TI"}, {2, "QV4HDC"}, {2, "QV7FLL"}, {2, "QV4HDL"}, {2, "QV7FLE"},
    {2, "QV4HDS"}, {2, "QV7FLS"}, {2, "QV4HTF"}, {2, "QV7-TF"}, {1, "QV7PRO"},
    {1, "QV7PRL"}, {1, "QV7PRS"}, {1, "QV7NXP"}, {1, "QV7TPR"}, {4, "QV7-KG"},
}};

constexpr std::array<std::string_view, 5> kTCodes{"QV4HTI", "QV7-TI", "QV4HTF", "QV7-TF", "QV7TPR"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

unsigned TwoDigits(std::string_view s, std::size_t at) {
    return unsigned(s[at] - '0') * 10 + unsigned(s[at + 1] - '0');
}

} // namespace

std::uint8_t GetModelClass(std::string_view productCode) {
    for (const ClassRow& row : kClasses) {
        if (row.code == productCode) {
            return row.modelClass;
        }
    }
    // Any code not in the table, including the empty string, counts as restricted.
    return kClassRestricted;
}

bool IsTVariant(std::string_view productCode) {
    for (std::string_view code : kTCodes) {
        if (code == productCode) {
            return true;
        }
    }
    return false;
}

std::uint32_t ParseFirmwareVersion(std::string_view r) {
    if (r.size() != 8 || r[2] != '.' || r[5] != '.') {
        return 0;
    }
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
        if (!IsDigit(r[i])) {
            return 0;
        }
    }
    // "02.00.97" gives 2 x 10000 + 0 x 100 + 97 = 20097.
    return TwoDigits(r, 0) * 10000 + TwoDigits(r, 3) * 100 + TwoDigits(r, 6);
}

Capabilities CapabilitiesFor(std::uint8_t modelClass, bool tVariant,
                             std::optional<std::string_view> revision) {
    if (!revision) {
        return {};
    }
    const std::uint32_t v = ParseFirmwareVersion(*revision);
    // A major of 00 measures thresholds from 0 and any other major from 20000. An unparsable
    // revision gives 0 and so counts as major 00.
    const bool majorZero = v < 10000;
    const std::uint32_t base = majorZero ? 0 : 20000;
    Capabilities c;
    if (modelClass != kClassChangeGiver) {
        // For a non-T validator, "02.00.97" gives 20097, which reaches 20000 + 97, so the second
        // option word is on; "00.00.96" gives 96 and it is off. T variants need only 6 above the
        // base.
        c.secondOptionWord = v >= base + (tVariant ? 6 : 97);
    }
    if (!tVariant && modelClass != kClassChangeGiver) {
        // "02.01.16" gives 20116, which reaches 20000 + 116 and turns on deck-open credit.
        c.deckOpenCredit = v >= base + 116;
    }
    return c;
}

std::optional<std::uint16_t> ParseBaseYear(std::string_view reply) {
    if (reply.empty() || reply.size() > 4) {
        return std::nullopt;
    }
    std::uint16_t year = 0;
    for (char c : reply) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        // At most four digits keep the value within 9999, so the 16-bit year cannot overflow.
        year = static_cast<std::uint16_t>(year * 10 + (c - '0'));
    }
    return year;
}

} // namespace qv4hd
