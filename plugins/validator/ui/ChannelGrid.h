// The channel grid that the Channels page and the overlapped channels dialog share: a header
// row and one row per channel (number, ten Inf/Sup pairs, coin, "En.", "Fake"), the measure
// header grid above it, the measures' column colours, and the moves between a row and its
// channel record.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include "files/ChannelRecord.h"
#include "uikit/dialog_units.h"

namespace uikit {
class CGridCtrl;
}

namespace qv4hd {

inline constexpr int kChannelGridColumns = 24;
inline constexpr int kCoinColumn = 21;
inline constexpr int kEnabledColumn = 22;
inline constexpr int kFakeColumn = 23;

// The colour of a data cell in column `col` (1..23) while enabled, and of every data cell
// while disabled.
QColor ChannelColumnColour(int col);
inline const QColor kChannelCellColour(255, 255, 224);
inline const QColor kChannelDisabledColour(236, 233, 216);

// The grids' sizes are pixels of the dialog font the layout was made for (base units 6 x 13);
// a dialog in another font scales them as its dialog units scale, so that five digits fit a
// column and the measure headers stay above their columns.
int GridPixelsX(const uikit::DialogBaseUnits& base, int pixels);
int GridPixelsY(const uikit::DialogBaseUnits& base, int pixels);

// Header row, `channelRows` channel rows, cell kinds (limits take 0..65535, the coin 0..127),
// settings; every data cell empty.
void SetUpChannelGrid(uikit::CGridCtrl& grid, int channelRows);
// One fixed row of ten fixed columns with `names`.
void SetUpMeasureHeaderGrid(uikit::CGridCtrl& grid, const QStringList& names);
// Row heights and column widths of both grids for a dialog in `font` with base units `base`
// (each measure header as wide as its Inf/Sup pair), and the grids' font: `font`, smaller
// where five digits would not fit a column. Again whenever the dialog's font changes.
void SizeChannelGrids(uikit::CGridCtrl& channels, uikit::CGridCtrl& header, const QFont& font,
                      const uikit::DialogBaseUnits& base);
// The header texts of the measures A to L on the Channels page.
QStringList MeasureLetters();

// Limits and coin with "%5u", "En." checked for an enabled channel, "Fake" for a fake.
void FillChannelRow(uikit::CGridCtrl& grid, int row, const ChannelRecord& record);
// The row read back into `record` (its other option bits kept). A cell that holds no number
// reads as 0.
ChannelRecord ChannelRowRecord(const uikit::CGridCtrl& grid, int row, const ChannelRecord& record);
// Colours rows 1..rows-1 as enabled or grey.
void ColourChannelRows(uikit::CGridCtrl& grid, bool enabled);

} // namespace qv4hd
