// The Coins page's rules without a display: the 64 coin rows, and the route, enable, max-level
// and value rules that keep the rows, the tube table and the tokens consistent while the user
// clicks. The rows stand for the grid; the rules write only tube and token fields into the
// image, the coins themselves reach it at the store.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/ConfigImage.h"
#include "model/PageChanges.h"

namespace cambiora {

// The grid's columns.
enum CoinColumn : int {
    kCoinColNumber = 0,
    kCoinColEnable = 1,
    kCoinColValue = 2,
    kCoinColMaxLevel = 3,
    kCoinColChange = 4,
    kCoinColTube1 = 5, // tube t at 4 + t
    kCoinColCashBox = 11,
    kCoinColumns = 12
};

struct CoinRow {
    std::string number;
    bool enable = false;
    std::string value;
    std::string maxLevel;
    std::string change;
    std::array<bool, 7> routes{}; // tubes 1..6, then the cash box

    bool& Route(int column) { return routes[static_cast<std::size_t>(column - kCoinColTube1)]; }
    bool Route(int column) const {
        return routes[static_cast<std::size_t>(column - kCoinColTube1)];
    }
    friend bool operator==(const CoinRow&, const CoinRow&) = default;
};

// Rows 1..64 at indexes 0..63.
using CoinRows = std::array<CoinRow, image::kCoinCount>;

CoinRow ReadCoinRow(const CKGImage& image, int coin);
CoinRows ReadCoinRows(const CKGImage& image);

// The coin field a store refused: the 32-bit value, the 16-bit change value or the max level
// (a byte).
enum class CoinField { Value, Change, MaxLevel };

// Stores the rows into the coin records. False, with nothing stored, when a value, change
// value or max level does not fit its field; `refusedCoin` then names the row and
// `refusedField` the field.
bool StoreCoinRows(CKGImage& image, const CoinRows& rows, int* refusedCoin = nullptr,
                   CoinField* refusedField = nullptr);

// After the box at (coin, column) toggled (a tube box or the cash box). Returns the tube
// records written and the rows changed.
// A tube box checked for a coin whose value does not fit a tube's 16-bit value is refused: the
// box is cleared again and nothing is written (TubeValueOf says why).
KGChangedFields OnRouteClicked(CoinRows& rows, CKGImage& image, int coin, int column);

// The coin's value as a tube record holds it; nothing when it does not fit 16 bits.
std::optional<std::uint16_t> TubeValueOf(const CoinRow& row, const CKGImage& image);
// After the Enable box of `coin` toggled.
KGChangedFields OnEnableClicked(CoinRows& rows, CKGImage& image, int coin);
// After an edit of the max level of `coin` ended.
KGChangedFields OnMaxLevelEdited(const CoinRows& rows, CKGImage& image, int coin);

// After an edit of the value of `coin` ended. `tokenIsValue` tells, for coins 15 and 16,
// whether the Status page shows that token's type as "Value". Nothing when the value does not
// fit the 16-bit fields it goes to (nothing is then written).
std::optional<KGChangedFields> OnValueEdited(const CoinRows& rows, CKGImage& image, int coin,
                                             bool tokenIsValue);

} // namespace cambiora
