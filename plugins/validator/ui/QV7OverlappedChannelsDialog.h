// "Overlapped channels": two channels of different coins whose windows overlap in all ten
// measures, side by side in the channel grid's layout, to be edited; OK hands the edited
// records back, Cancel leaves them.
#pragma once

#include <cstdint>

#include "files/ChannelRecord.h"
#include "uikit/dialog.h"

class QPushButton;

namespace uikit {
class CGridCtrl;
}

namespace qv4hd {

class CQV7_OverlappedChannelsDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CQV7_OverlappedChannelsDialog(QWidget* parent = nullptr);

    // The pair to show (before each run); their records come back from Record after OK.
    void SetChannels(std::uint8_t first, const ChannelRecord& a, std::uint8_t second,
                     const ChannelRecord& b);
    const ChannelRecord& Record(int index) const { return records_[index]; }
    std::uint8_t ChannelNumber(int index) const { return numbers_[index]; }
    // The two records to the grid (true) or the grid back into them (false).
    void ExchangeChannels(bool toGrid);

    uikit::CGridCtrl* ChannelGrid() const { return channelGrid_; }
    uikit::CGridCtrl* HeaderGrid() const { return headerGrid_; }

protected:
    void OnOK() override;
    // The grids follow the dialog's font.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    uikit::CGridCtrl* headerGrid_ = nullptr;
    uikit::CGridCtrl* channelGrid_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ChannelRecord records_[2];
    std::uint8_t numbers_[2] = {0, 0};
};

} // namespace qv4hd
