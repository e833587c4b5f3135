// A cell of the Test page's events grid: one byte of a buffered coin event, explained in its
// tooltip (the coin credited, the exit it took or the error event).
#pragma once

#include <functional>

#include <QString>

#include "uikit/grid_cell.h"

namespace qv4hd {

class CGridCellNumericCCTEventWithStringTooltip : public uikit::CGridCellNumeric {
public:
    // The identifier of coin channel 1..64 (six characters), as the Coins page has it.
    using CoinIdSource = std::function<QString(int channel)>;

    void SetCoinIdSource(CoinIdSource source) { coinId_ = std::move(source); }
    void SetCoords(int row, int col) override;
    QString GetTipText(int row, int col) const override;

private:
    int row_ = -1;
    int col_ = -1;
    CoinIdSource coinId_;
};

// Six blanks: the identifier of every coin before the Coins page has read one.
QString UnreadCoinId(int channel);

} // namespace qv4hd
