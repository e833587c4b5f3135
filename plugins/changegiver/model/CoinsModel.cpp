/*
 * Converts between the image's coin records and the grid's text rows, and applies each click or
 * edit on the grid to the rows and to the tube and token records. Reading formats numbers and
 * money for display. StoreCoinRows checks every row before it writes any, so a refused row leaves
 * the image untouched. The click and edit handlers return the tube records, token records and rows
 * they changed, so the caller can refresh only those.
 */
#include "model/CoinsModel.h"

#include <algorithm>

#include "model/CellNumber.h"
#include "model/Money.h"

namespace cambiora {
namespace {

using namespace image;

// Coin numbers run from 1; at() throws std::out_of_range for a number outside 1 to 64.
CoinRow& Row(CoinRows& rows, int coin) {
    return rows.at(static_cast<std::size_t>(coin - 1));
}
const CoinRow& Row(const CoinRows& rows, int coin) {
    return rows.at(static_cast<std::size_t>(coin - 1));
}

void AddOnce(std::vector<int>& list, int value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) {
        list.push_back(value);
    }
}

// The coin, value, max level, actual level and charge level of the t-th tube record.
void ClearTubeRecord(CKGImage& image, int t, KGChangedFields& changed) {
    const std::size_t at = Tube(static_cast<std::size_t>(t));
    // Only these five fields are cleared; the tube number and the user, medium and minimum levels
    // stay.
    image.SetU8(at + kTubeCoin, 0);
    image.SetU16(at + kTubeValue, 0);
    image.SetU8(at + kTubeMaxLevel, 0);
    image.SetU8(at + kTubeActualLevel, 0);
    image.SetU8(at + kTubeChargeLevel, 0);
    AddOnce(changed.tubes, t);
}

// Clears one box of a row; a row left without a tube goes to the cash box.
void ClearRouteInRow(CoinRow& row, int column) {
    row.Route(column) = false;
    bool anyTube = false;
    // Only tube columns 5 to 10 are checked; a row with any tube left keeps its cash box as it
    // was.
    for (int c = kCoinColTube1; c < kCoinColCashBox; ++c) {
        anyTube = anyTube || row.Route(c);
    }
    if (!anyTube) {
        row.Route(kCoinColCashBox) = true;
    }
}

} // namespace

CoinRow ReadCoinRow(const CKGImage& image, int coin) {
    const std::size_t at = Coin(static_cast<std::size_t>(coin));
    CoinRow row;
    row.number = PaddedNumber(image.U8(at + kCoinNumber), 2);
    row.enable = image.U8(at + kCoinEnable) != 0;
    row.value = FormatMoney(image.U32(at + kCoinValue), image.Decimals());
    row.maxLevel = PaddedNumber(image.U8(at + kCoinMaxLevel), 3);
    row.change = FormatMoney(image.U16(at + kCoinChangeValue), image.Decimals());
    for (std::size_t t = 1; t <= kTubeCount; ++t) {
        row.routes[t - 1] = image.U8(at + CoinRouteToTube(t)) != 0;
    }
    // Index 6 is the cash box; a route byte counts as set when it is non-zero, whatever value it
    // holds.
    row.routes[6] = image.U8(at + kCoinRouteToCashBox) != 0;
    return row;
}

CoinRows ReadCoinRows(const CKGImage& image) {
    CoinRows rows;
    for (int n = 1; n <= static_cast<int>(kCoinCount); ++n) {
        Row(rows, n) = ReadCoinRow(image, n);
    }
    return rows;
}

bool StoreCoinRows(CKGImage& image, const CoinRows& rows, int* refusedCoin,
                   CoinField* refusedField) {
    // Parsed values are kept so the second loop writes only after every row has passed, without
    // parsing again.
    std::array<std::uint32_t, kCoinCount> values{};
    std::array<std::uint16_t, kCoinCount> changes{};
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        const auto value = MoneyEntry32(rows[i].value, image.Decimals());
        const auto change = MoneyEntry16(rows[i].change, image.Decimals());
        const bool level = !CellByteTooLarge(rows[i].maxLevel);
        if (!value || !change || !level) {
            if (refusedCoin != nullptr) {
                *refusedCoin = static_cast<int>(i + 1);
            }
            // When several fields fail, the first of value, change and max level is named.
            if (refusedField != nullptr) {
                *refusedField = !value    ? CoinField::Value
                                : !change ? CoinField::Change
                                          : CoinField::MaxLevel;
            }
            return false;
        }
        values[i] = *value;
        changes[i] = *change;
    }
    for (std::size_t i = 0; i < kCoinCount; ++i) {
        const CoinRow& row = rows[i];
        const std::size_t at = Coin(i + 1);
        // The number is not checked: CellNumber holds it at 255, so a larger number is stored as
        // 255.
        image.SetU8(at + kCoinNumber, static_cast<std::uint8_t>(CellNumber(row.number)));
        image.SetU32(at + kCoinValue, values[i]);
        image.SetU8(at + kCoinMaxLevel, static_cast<std::uint8_t>(CellNumber(row.maxLevel)));
        image.SetU8(at + kCoinEnable, row.enable ? 1 : 0);
        for (std::size_t t = 1; t <= kTubeCount; ++t) {
            // A tube route byte holds the tube's own number and the cash box byte holds 7, which
            // ReadCoinRow reads back as checked.
            image.SetU8(at + CoinRouteToTube(t),
                        row.routes[t - 1] ? static_cast<std::uint8_t>(t) : 0);
        }
        image.SetU8(at + kCoinRouteToCashBox, row.routes[6] ? kCashBoxRoute : 0);
        image.SetU16(at + kCoinChangeValue, changes[i]);
    }
    return true;
}

std::optional<std::uint16_t> TubeValueOf(const CoinRow& row, const CKGImage& image) {
    return MoneyEntry16(row.value, image.Decimals());
}

KGChangedFields OnRouteClicked(CoinRows& rows, CKGImage& image, int coin, int column) {
    KGChangedFields changed;
    CoinRow& row = Row(rows, coin);
    const bool intoTube = column >= kCoinColTube1 && column < kCoinColCashBox;
    // A newly checked tube box whose value does not fit 16 bits is only unchecked: no tube record
    // is written, and only this row is reported.
    if (intoTube && row.Route(column) && !TubeValueOf(row, image)) {
        row.Route(column) = false;
        changed.coins.push_back(coin);
        return changed;
    }
    bool tubeChecked = false;
    int t = 0;
    if (column >= kCoinColTube1 && column < kCoinColCashBox) {
        t = column - 4;
        if (row.Route(column)) {
            tubeChecked = true;
            // Checking a tube takes it from every other coin. A coin left with no tube falls back
            // to the cash box, and only rows that actually changed are reported.
            for (int other = 1; other <= static_cast<int>(kCoinCount); ++other) {
                if (other != coin) {
                    const CoinRow before = Row(rows, other);
                    ClearRouteInRow(Row(rows, other), column);
                    if (!(before == Row(rows, other))) {
                        changed.coins.push_back(other);
                    }
                }
            }
            row.Route(kCoinColCashBox) = false;
        } else {
            // Unchecking a tube clears tube record t, chosen by index.
            ClearTubeRecord(image, t, changed);
        }
    } else if (column == kCoinColCashBox && row.Route(kCoinColCashBox)) {
        // Checking the cash box unchecks every tube of this coin and clears each of those tube
        // records.
        for (int tube = 1; tube <= static_cast<int>(kTubeCount); ++tube) {
            if (row.Route(4 + tube)) {
                row.Route(4 + tube) = false;
                ClearTubeRecord(image, tube, changed);
            }
        }
    }
    // Enable follows the routes: it is true when any tube or the cash box is checked.
    row.enable = std::any_of(row.routes.begin(), row.routes.end(), [](bool b) { return b; });
    AddOnce(changed.coins, coin);
    if (tubeChecked) {
        const auto coinNumber = static_cast<std::uint8_t>(CellNumber(row.number));
        const auto maxLevel = static_cast<std::uint8_t>(CellNumber(row.maxLevel));
        const std::uint16_t value = TubeValueOf(row, image).value_or(0); // fits: checked above
        for (int k = 1; k <= static_cast<int>(kTubeCount); ++k) {
            const std::size_t at = Tube(static_cast<std::size_t>(k));
            // Records are matched by the tube number they hold, not by index, so every record
            // numbered t gets the coin's number, max level and value.
            if (image.U8(at + kTubeNumber) == t) {
                image.SetU8(at + kTubeCoin, coinNumber);
                image.SetU8(at + kTubeMaxLevel, maxLevel);
                image.SetU16(at + kTubeValue, value);
                AddOnce(changed.tubes, k);
            }
        }
    }
    return changed;
}

KGChangedFields OnEnableClicked(CoinRows& rows, CKGImage& image, int coin) {
    CoinRow& row = Row(rows, coin);
    // Replayed as a cash box click. Checking Enable routes the coin to the cash box and clears
    // every tube. Unchecking leaves the tube boxes as they are, so Enable comes back true when any
    // tube is still checked.
    row.Route(kCoinColCashBox) = row.enable;
    return OnRouteClicked(rows, image, coin, kCoinColCashBox);
}

KGChangedFields OnMaxLevelEdited(const CoinRows& rows, CKGImage& image, int coin) {
    KGChangedFields changed;
    const CoinRow& row = Row(rows, coin);
    for (int t = 1; t <= static_cast<int>(kTubeCount); ++t) {
        if (row.Route(4 + t)) {
            // Every tube this coin is routed to gets the new max level, which CellNumber holds at
            // 255.
            image.SetU8(Tube(static_cast<std::size_t>(t)) + kTubeMaxLevel,
                        static_cast<std::uint8_t>(CellNumber(row.maxLevel)));
            changed.tubes.push_back(t);
        }
    }
    return changed;
}

std::optional<KGChangedFields> OnValueEdited(const CoinRows& rows, CKGImage& image, int coin,
                                             bool tokenIsValue) {
    const CoinRow& row = Row(rows, coin);
    const std::optional<std::uint16_t> value = MoneyEntry16(row.value, image.Decimals());
    const bool anyTube =
        std::any_of(row.routes.begin(), row.routes.begin() + 6, [](bool b) { return b; });
    // Coins 15 and 16 carry tokens 1 and 2, but only when the Status page shows the token's type
    // as Value.
    const bool token = (coin == 15 || coin == 16) && tokenIsValue;
    // A value that does not fit is refused only when a field must take it. With no tube and no
    // token, the result is empty and nothing is written, so *value below is read only when it
    // holds a value.
    if (!value && (anyTube || token)) {
        return std::nullopt;
    }
    KGChangedFields changed;
    for (int t = 1; t <= static_cast<int>(kTubeCount); ++t) {
        if (row.Route(4 + t)) {
            image.SetU16(Tube(static_cast<std::size_t>(t)) + kTubeValue, *value);
            changed.tubes.push_back(t);
        }
    }
    if (token) {
        const int r = coin - 14;
        image.SetU16(Token(static_cast<std::size_t>(r)) + kTokenValue, *value);
        changed.tokens.push_back(r);
    }
    return changed;
}

} // namespace cambiora
