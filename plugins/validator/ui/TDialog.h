// The T variants' timed services: two prices with running times, the warning signal and the
// minimum add, edited on a copy of the Coins page's T-parameter block.
#pragma once

#include <array>
#include <map>

#include "model/CoinsModel.h"
#include "uikit/dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qv4hd {

class CQV7_TDialog : public uikit::CDialog {
    Q_OBJECT
public:
    explicit CQV7_TDialog(QWidget* parent = nullptr);

    // Set before the run; after OK `block` holds the edits.
    TParameters block;
    Scaling scaling;
    std::uint8_t modelClass = 3;

    QWidget* Control(int id) const { return byId_.at(id); }

    void BlockToDisplay();
    // False (with a message naming the field) for a price that is no amount or above 65535
    // units, or a time too large for its field; the block then keeps its values.
    bool DisplayToBlock();
    bool CheckTimers();

protected:
    void showEvent(QShowEvent* event) override;
    void OnOK() override;

private:
    void OnOptionChanged();
    void OnTimeInMinutes();
    void EnableOptions();

    std::map<int, QWidget*> byId_;
    QLineEdit* price1_ = nullptr;
    QLineEdit* time1_ = nullptr;
    QLineEdit* price2_ = nullptr;
    QLineEdit* time2_ = nullptr;
    QLineEdit* minimumAdd_ = nullptr;
    QLineEdit* warningTime_ = nullptr;
    QCheckBox* warning_ = nullptr;
    QCheckBox* minutes_ = nullptr;
    QCheckBox* external_ = nullptr;
    std::array<QLabel*, 3> timeLabels_{};
};

} // namespace qv4hd
