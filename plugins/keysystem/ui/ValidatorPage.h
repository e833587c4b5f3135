// The "Validators" tab of the reader page: a thin view over CValidatorDialogModel. It shows
// how the reader drives the coin validator and the notes reader and the value of each coin and
// note channel, enables the sides the reader's kind and mode use, takes the user's edits into
// the model (refusing channel values the reader cannot hold), and saves and loads validator
// settings files. It never talks to the reader.
#pragma once

#include <array>

#include "model/ValidatorModel.h"
#include "ui/TLNPage.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class CSxGroupBox;

namespace uikit {
class CGridCtrl;
}

namespace tolvane {

class CTLNReaderTabDialog_ValidatorDialog : public CTLNPage {
    Q_OBJECT
public:
    explicit CTLNReaderTabDialog_ValidatorDialog(CValidatorDialogModel& model);
    ~CTLNReaderTabDialog_ValidatorDialog() override;

    CValidatorDialogModel& ValidatorModel() const {
        return static_cast<CValidatorDialogModel&>(*Model());
    }

    bool ShowPage() override;
    bool CollectEdits() override;
    void DisableControls() override;
    void EnableAsShown() override { EnableControls(true); }
    QString FieldName(const FieldPlace& place) const override;
    void FocusField(const FieldRefusal& refusal) override;
    void EnableControls(bool enable);

    uikit::CGridCtrl& CoinGrid() const { return *coinGrid_; }
    uikit::CGridCtrl& NoteGrid() const { return *noteGrid_; }

    void SaveValidatorFile();
    void OnLoad();
    // The range message for `text` typed into channel `row` of grid `grid`; empty when it fits.
    QString ChannelRefusal(int grid, int row, const QString& text) const;

private:
    void ApplyEnabling(bool coins, bool notes);
    std::uint8_t shownDecimals_ = 0; // the decimals the grids show
    void ShowModel();
    // The controls into the model; false (after the range message) for a refused value.
    bool TakeEdits();

    std::array<CSxGroupBox*, 6> boxes_{}; // coin, its output and enable; notes likewise
    std::array<QRadioButton*, 4> coinOutput_{};
    std::array<QRadioButton*, 2> coinEnable_{};
    std::array<QRadioButton*, 3> noteOutput_{};
    std::array<QRadioButton*, 2> noteEnable_{};
    QCheckBox* keyRequired_;
    uikit::CGridCtrl* coinGrid_;
    uikit::CGridCtrl* noteGrid_;
    QPushButton* save_;
    QPushButton* load_;
};

} // namespace tolvane
