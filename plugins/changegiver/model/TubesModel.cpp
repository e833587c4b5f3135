/*
 * Converts the six tube records into grid rows and back, and checks the typed min and max user
 * levels against the levels next to them. Cells are read as numbers with CellNumber. StoreTubeRows
 * checks every row's value and charge level before it writes any tube, so a refusal stores
 * nothing.
 */
#include "model/TubesModel.h"

#include "model/CellNumber.h"
#include "model/Money.h"

namespace cambiora {
namespace {

using namespace image;

// The lowest min level allowed; a typed 3 or less is shown as "003" and marked corrected, 3 itself
// included.
constexpr unsigned kLowestMinLevel = 3;

unsigned At(const TubeRow& row, int column) {
    return CellNumber(row[static_cast<std::size_t>(column)]);
}

// A level as typed, up to one beyond its byte: compared with the level it may not pass, a
// number the byte cannot hold is beyond it, not held at 255 as if it fitted.
unsigned Typed(const TubeRow& row, int column) {
    return CellNumber(row[static_cast<std::size_t>(column)], 256);
}

} // namespace

TubeRow ReadTubeRow(const CKGImage& image, int tube) {
    const std::size_t at = Tube(static_cast<std::size_t>(tube));
    TubeRow row;
    row[kTubeColNumber] = PaddedNumber(image.U8(at + kTubeNumber), 2);
    row[kTubeColCoin] = PaddedNumber(image.U8(at + kTubeCoin), 2);
    row[kTubeColValue] = FormatMoney(image.U16(at + kTubeValue), image.Decimals());
    row[kTubeColMaxLevel] = PaddedNumber(image.U8(at + kTubeMaxLevel), 2);
    row[kTubeColMaxUserLevel] = PaddedNumber(image.U8(at + kTubeMaxUserLevel), 2);
    row[kTubeColMinLevel] = PaddedNumber(image.U8(at + kTubeMinLevel), 2);
    row[kTubeColActualLevel] = PaddedNumber(image.U8(at + kTubeActualLevel), 2);
    row[kTubeColChargeLevel] = PaddedNumber(image.U8(at + kTubeChargeLevel), 2);
    return row;
}

LevelShown CheckMinLevel(const TubeRow& row) {
    const unsigned m = At(row, kTubeColMaxUserLevel);
    const unsigned v = Typed(row, kTubeColMinLevel);
    // Typed 2 gives "003". Typed 40 with a max user level of 30 gives "030". Typed 10 with the
    // same max user level keeps its own text.
    if (v <= kLowestMinLevel) {
        return {PaddedNumber(kLowestMinLevel, 3), true};
    }
    if (v > m) {
        return {PaddedNumber(m, 3), true};
    }
    return {row[kTubeColMinLevel], false};
}

LevelShown CheckMaxUserLevel(const TubeRow& row) {
    const unsigned x = At(row, kTubeColMaxLevel);
    const unsigned v = At(row, kTubeColMinLevel);
    const unsigned m = Typed(row, kTubeColMaxUserLevel);
    // The max level is checked before the min level: with max level 20 and min level 25, a typed
    // 30 gives "020". Because the typed level is read with a limit of 256, typing 300 still counts
    // as beyond a max level of 255.
    if (m > x) {
        return {PaddedNumber(x, 3), true};
    }
    if (m < v) {
        return {PaddedNumber(v, 3), true};
    }
    return {row[kTubeColMaxUserLevel], false};
}

bool StoreTubeRows(CKGImage& image, const std::array<TubeRow, kTubeCount>& rows, int* refusedTube,
                   int* refusedColumn) {
    std::array<std::uint16_t, kTubeCount> values{};
    // The first pass parses every row's value and checks its charge level. The first failing row
    // is reported from 1, and when both cells fail, the value column is the one named.
    for (std::size_t k = 0; k < kTubeCount; ++k) {
        const std::optional<std::uint16_t> value =
            MoneyEntry16(rows[k][kTubeColValue], image.Decimals());
        // The charge level is stored as typed; the other levels the page corrects or shows.
        const bool level = !CellByteTooLarge(rows[k][kTubeColChargeLevel]);
        if (!value || !level) {
            if (refusedTube != nullptr) {
                *refusedTube = static_cast<int>(k + 1);
            }
            if (refusedColumn != nullptr) {
                *refusedColumn = !value ? kTubeColValue : kTubeColChargeLevel;
            }
            return false;
        }
        values[k] = *value;
    }
    // The second pass runs only after every row has passed; row k goes to tube record k + 1.
    for (std::size_t k = 0; k < kTubeCount; ++k) {
        const TubeRow& row = rows[k];
        const std::size_t at = Tube(k + 1);
        auto byte = [&row](int column) { return static_cast<std::uint8_t>(At(row, column)); };
        image.SetU8(at + kTubeNumber, byte(kTubeColNumber));
        image.SetU8(at + kTubeCoin, byte(kTubeColCoin));
        image.SetU16(at + kTubeValue, values[k]);
        image.SetU8(at + kTubeMaxLevel, byte(kTubeColMaxLevel));
        image.SetU8(at + kTubeMaxUserLevel, byte(kTubeColMaxUserLevel));
        image.SetU8(at + kTubeMinLevel, byte(kTubeColMinLevel));
        image.SetU8(at + kTubeActualLevel, byte(kTubeColActualLevel));
        image.SetU8(at + kTubeChargeLevel, byte(kTubeColChargeLevel));
    }
    return true;
}

} // namespace cambiora
