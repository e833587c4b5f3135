/*
 * Explains one byte of a buffered coin event in the events grid's tooltip. The header row gets no
 * tip. A column 2 cell is read together with the byte in column 1 of its row, and any other cell
 * is read alone. EventTip builds the text from the texts table and a coin-identifier source.
 */
#include "ui/EventCell.h"

#include "model/EventTips.h"
#include "ui/ValidatorTexts.h"
#include "uikit/grid_ctrl.h"

namespace qv4hd {
namespace {

constexpr std::uint32_t kIdsCellNotFound = 213;

std::uint8_t CellByte(const QString& text) {
    // A value over 255 keeps only its low byte (300 gives 44).
    return std::uint8_t(text.trimmed().toUInt()); // no number reads as 0
}

} // namespace

QString UnreadCoinId(int channel) {
    return channel >= 1 && channel <= 64 ? QString(6, QLatin1Char(' ')) : QString();
}

void CGridCellNumericCCTEventWithStringTooltip::SetCoords(int row, int col) {
    CGridCellNumeric::SetCoords(row, col);
    row_ = row;
    col_ = col;
}

QString CGridCellNumericCCTEventWithStringTooltip::GetTipText(int row, int col) const {
    if (row == 0) {
        return {};
    }
    const std::uint8_t own = CellByte(GetText());
    std::uint8_t a = own;
    if (col == 2) {
        const uikit::CGridCell* coin = GetGrid() != nullptr ? GetGrid()->GetCell(row, 1) : nullptr;
        if (coin == nullptr) {
            return Text(kIdsCellNotFound);
        }
        a = CellByte(coin->GetText());
    }
    // Without a set source, every coin channel reads as six blanks.
    const CoinIdSource& source = coinId_ ? coinId_ : CoinIdSource(&UnreadCoinId);
    return QString::fromStdString(EventTip(
        col, a, own, [](std::uint32_t id) { return Text(id).toStdString(); },
        [&](int channel) { return source(channel).toStdString(); }));
}

} // namespace qv4hd
