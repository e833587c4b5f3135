/*
 * Builds the channel grid and the measure header grid above it, and moves channel data in and out
 * of them. SetUpChannelGrid and SetUpMeasureHeaderGrid set the rows, columns and cell kinds once.
 * SizeChannelGrids then scales every height and width from the layout's 6 x 13 base units through
 * GridPixelsX/Y, and shrinks the font until "65535" fits a 35-unit column. FillChannelRow and
 * ChannelRowRecord move one channel between a ChannelRecord and a grid row through RowOf and
 * RecordOf. ColourChannelRows paints the data cells by column, so each measure's Inf and Sup
 * columns share one colour from kMeasureColours.
 */
#include "ui/ChannelGrid.h"

#include <algorithm>

#include <QFontMetrics>
#include <QStyle>

#include "model/ChannelsModel.h"
#include "model/ChannelsPageIds.h"
#include "ui/GridCellNumericRange.h"
#include "ui/ValidatorTexts.h"
#include "uikit/grid_ctrl.h"

namespace qv4hd {
namespace {

// Background of each measure's Inf and Sup columns, A to L.
const QColor kMeasureColours[10] = {{91, 156, 201}, {91, 128, 201}, {91, 101, 202}, {108, 91, 201},
                                    {136, 91, 201}, {215, 174, 51}, {215, 133, 51}, {215, 92, 51},
                                    {215, 51, 51},  {141, 173, 126}};

// Height in layout pixels, before scaling. SizeChannelGrids scales it for every row of both grids.
constexpr int kRowHeight = 20;

// Settings both grids share. The default background is the channel cell colour; ColourChannelRows
// later sets each data cell's colour over it.
void CommonSettings(uikit::CGridCtrl& grid) {
    grid.SetListMode(false);
    grid.EnableSelection(false);
    grid.EnableTitleTips(false);
    grid.SetColumnResize(false);
    grid.SetDefaultBkColour(kChannelCellColour);
}

// Right-aligned in five characters, so 42 becomes "   42". CellNumber trims the padding off again
// when the row is read back.
QString Number5(unsigned value) {
    return QString::asprintf("%5u", value);
}

// The cell's text as a decimal number; anything else reads as 0.
std::uint32_t CellNumber(const uikit::CGridCtrl& grid, int row, int col) {
    // toULong fails on an empty text, a sign or a letter, and the cell then reads as 0. A value
    // past 32 bits is held at 0xFFFFFFFF rather than wrapped.
    bool ok = false;
    const unsigned long value = grid.GetItemText(row, col).trimmed().toULong(&ok);
    return ok ? static_cast<std::uint32_t>(std::min<unsigned long>(value, 0xFFFFFFFFul)) : 0;
}

// The dialog's font, or a smaller size of it where its digits are wider than the layout's, so
// that "65535" fits a limit column.
QFont FittedFont(const uikit::CGridCtrl& grid, QFont font, const uikit::DialogBaseUnits& base) {
    // The room is a limit column's 35 layout pixels, scaled, less the focus frame margin plus one
    // pixel on each side, less one more pixel.
    const int room =
        GridPixelsX(base, 35) -
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) - 1;
    const auto tooWide = [room](const QFont& f) {
        return QFontMetrics(f).horizontalAdvance(QStringLiteral("65535")) > room;
    };
    // A font set in pixels shrinks by whole pixels and stops at 8 px. Otherwise the font shrinks
    // by half points and stops at 6 pt, even if "65535" still does not fit.
    if (font.pixelSize() > 0) {
        while (tooWide(font) && font.pixelSize() > 8) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    } else {
        while (tooWide(font) && font.pointSizeF() > 6.0) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
        }
    }
    return font;
}

} // namespace

// Rounds to the nearest pixel. With base.x 8, 35 becomes (280 + 3) / 6 = 47. With the layout's own
// 6, it stays 35. A base of 0 or less leaves the size as given.
int GridPixelsX(const uikit::DialogBaseUnits& base, int pixels) {
    return base.x > 0 ? (pixels * base.x + 3) / 6 : pixels;
}

// Same rounding for heights. With base.y 16, a row of 20 becomes (320 + 6) / 13 = 25.
int GridPixelsY(const uikit::DialogBaseUnits& base, int pixels) {
    return base.y > 0 ? (pixels * base.y + 6) / 13 : pixels;
}

QColor ChannelColumnColour(int col) {
    if (col >= 1 && col <= 20) {
        // Columns 1..20 form pairs that share a colour: columns 3 and 4 take index 1, and columns
        // 19 and 20 take index 9. Column 0 and the coin column fall through to the plain cell
        // colour.
        return kMeasureColours[(col - 1) / 2];
    }
    if (col == kEnabledColumn) {
        return {0, 255, 0};
    }
    if (col == kFakeColumn) {
        return {255, 0, 0};
    }
    return kChannelCellColour;
}

void SetUpChannelGrid(uikit::CGridCtrl& grid, int channelRows) {
    CommonSettings(grid);
    grid.SetEditable(true);
    // One row more than there are channels, for the header row.
    grid.SetRowCount(channelRows + 1);
    grid.SetColumnCount(kChannelGridColumns);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetItemText(0, 0, Text(kIdsChannelHead));
    for (int c = 1; c <= 20; ++c) {
        // Odd columns are Inf and even columns are Sup, so columns 1 and 2 are measure A's pair.
        grid.SetItemText(0, c, Text(c % 2 == 1 ? kIdsInfHead : kIdsSupHead));
    }
    grid.SetItemText(0, kCoinColumn, Text(kIdsChannelCoinHead));
    grid.SetItemText(0, kEnabledColumn, Text(kIdsEnabledHead));
    grid.SetItemText(0, kFakeColumn, Text(kIdsFakeHead));
    for (int r = 1; r <= channelRows; ++r) {
        for (int c = 1; c <= kCoinColumn; ++c) {
            // Columns 1 up to and including kCoinColumn are numeric range cells. Only the coin
            // column takes the smaller coin maximum.
            grid.SetCellType<CGridCellNumericRange>(r, c)->SetRange(
                0, std::int32_t(c == kCoinColumn ? kMaxCoinValue : kMaxLimitValue));
        }
        grid.SetCellType<uikit::CGridCellCheck>(r, kEnabledColumn);
        grid.SetCellType<uikit::CGridCellCheck>(r, kFakeColumn);
    }
}

void SetUpMeasureHeaderGrid(uikit::CGridCtrl& grid, const QStringList& names) {
    CommonSettings(grid);
    grid.SetEditable(false);
    // It only labels the columns below it.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.SetRowCount(1);
    grid.SetColumnCount(10);
    grid.SetFixedRowCount(1);
    // Every column is fixed, so the grid holds only labels and offers no cell to edit.
    grid.SetFixedColumnCount(10);
    for (int c = 0; c < 10; ++c) {
        // QStringList::value returns an empty string past the list's end, so a list shorter than
        // ten leaves the last columns blank.
        grid.SetItemText(0, c, names.value(c));
    }
}

void SizeChannelGrids(uikit::CGridCtrl& channels, uikit::CGridCtrl& header, const QFont& font,
                      const uikit::DialogBaseUnits& base) {
    const QFont fitted = FittedFont(channels, font, base);
    channels.setFont(fitted);
    header.setFont(fitted);
    for (int r = 0; r < channels.GetRowCount(); ++r) {
        channels.SetRowHeight(r, GridPixelsY(base, kRowHeight));
    }
    for (int c = 0; c < channels.GetColumnCount(); ++c) {
        // Column 0 (the channel number) is 25 wide, the "En." column 45, and every other column
        // 35, the coin and "Fake" columns included.
        channels.SetColumnWidth(c, GridPixelsX(base, c == 0 ? 25 : c == kEnabledColumn ? 45 : 35));
    }
    header.SetRowHeight(0, GridPixelsY(base, kRowHeight));
    // Twice a scaled 35 rather than a scaled 70, so each header matches its pair's rounding. With
    // base.x 8 the pair is 2 * 47 = 94, while a scaled 70 would give 93.
    for (int c = 0; c < header.GetColumnCount(); ++c) {
        // As wide as the Inf and Sup columns below it.
        header.SetColumnWidth(c, 2 * GridPixelsX(base, 35));
    }
}

QStringList MeasureLetters() {
    return {QStringLiteral("  A"), QStringLiteral("  B"), QStringLiteral("  C"),
            QStringLiteral(" D"),  QStringLiteral(" E"),  QStringLiteral(" F"),
            QStringLiteral(" G"),  QStringLiteral(" H"),  QStringLiteral(" I"),
            QStringLiteral(" L")};
}

void FillChannelRow(uikit::CGridCtrl& grid, int row, const ChannelRecord& record) {
    // RowOf splits the record into the twenty limits, the coin and the two flags. Limit c - 1 goes
    // to column c.
    const ChannelRow values = RowOf(record);
    for (int c = 1; c <= 20; ++c) {
        grid.SetItemText(row, c, Number5(values.limits[std::size_t(c - 1)]));
    }
    grid.SetItemText(row, kCoinColumn, Number5(values.coin));
    grid.SetCheck(row, kEnabledColumn, values.enabled);
    grid.SetCheck(row, kFakeColumn, values.fake);
}

ChannelRecord ChannelRowRecord(const uikit::CGridCtrl& grid, int row, const ChannelRecord& record) {
    ChannelRow values;
    for (int c = 1; c <= 20; ++c) {
        values.limits[std::size_t(c - 1)] = CellNumber(grid, row, c);
    }
    // Each number is read the same way as the limits: no number reads as 0.
    values.coin = CellNumber(grid, row, kCoinColumn);
    // The two flags come from the check state alone, not from any cell text.
    values.enabled = grid.GetCheck(row, kEnabledColumn);
    values.fake = grid.GetCheck(row, kFakeColumn);
    return RecordOf(values, record);
}

void ColourChannelRows(uikit::CGridCtrl& grid, bool enabled) {
    // Starts at row 1 and column 1, so the header row and the channel number column keep their
    // fixed-cell colours.
    for (int r = 1; r < grid.GetRowCount(); ++r) {
        for (int c = 1; c < kChannelGridColumns; ++c) {
            grid.SetItemBkColour(r, c, enabled ? ChannelColumnColour(c) : kChannelDisabledColour);
        }
    }
}

} // namespace qv4hd
