// The Tubes page's rules without a display: the six tube records as grid rows, and the two
// corrections of typed levels (a corrected cell is marked red).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/ConfigImage.h"

namespace cambiora {

// The grid's columns.
enum TubeColumn : int {
    kTubeColNumber = 0,
    kTubeColCoin,
    kTubeColValue,
    kTubeColMaxLevel,
    kTubeColMaxUserLevel,
    kTubeColMinLevel,
    kTubeColActualLevel,
    kTubeColChargeLevel,
    kTubeColumns
};

using TubeRow = std::array<std::string, kTubeColumns>;

// Row k (1..6) from the k-th tube record.
TubeRow ReadTubeRow(const CKGImage& image, int tube);

// A corrected level: the text to show and whether it was corrected (shown on red).
struct LevelShown {
    std::string text;
    bool corrected = false;
    friend bool operator==(const LevelShown&, const LevelShown&) = default;
};

// The min level v against the max user level m: at least 3 ... at most m.
LevelShown CheckMinLevel(const TubeRow& row);
// The max user level m against the max level x and the min level v: at most x, at least v.
LevelShown CheckMaxUserLevel(const TubeRow& row);

// Stores the rows into the tube records. False, with nothing stored, when a value does not
// fit its 16-bit field or a level its byte; `refusedTube` then names the row and
// `refusedColumn` the column.
bool StoreTubeRows(CKGImage& image, const std::array<TubeRow, image::kTubeCount>& rows,
                   int* refusedTube = nullptr, int* refusedColumn = nullptr);

} // namespace cambiora
