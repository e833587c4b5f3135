// The "Price" tab of the reader page: a thin view over CPriceDialogModel. It shows the price
// lines in a grid with their happy-hour flags, the discount of the key class chosen, the two
// happy hours and the bonus of the bonus class chosen; enables what the reader's kind and mode
// allow (the rules are the model's); takes the user's edits into the model, refusing amounts
// the reader cannot hold; and saves and loads price settings files. It never talks to the
// reader: the window's poll cycle and commands read and write the model on their workers.
#pragma once

#include <array>

#include "model/PriceModel.h"
#include "ui/TLNPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CSxGroupBox;

namespace uikit {
class CGridCtrl;
}

namespace tolvane {

class CTLNReaderTabDialog_PriceDialog : public CTLNPage {
    Q_OBJECT
public:
    explicit CTLNReaderTabDialog_PriceDialog(CPriceDialogModel& model);
    ~CTLNReaderTabDialog_PriceDialog() override;

    CPriceDialogModel& PriceModel() const { return static_cast<CPriceDialogModel&>(*Model()); }

    // Rebuilds the class lists and the grid for the reader's price lines.
    void InitPage() override;
    bool ShowPage() override;
    bool CollectEdits() override;
    void DisableControls() override;
    void EnableAsShown() override { EnableControls(true); }
    void FollowReaderSizes() override;
    QString FieldName(const FieldPlace& place) const override;
    void FocusField(const FieldRefusal& refusal) override;
    void EnableControls(bool enable);

    uikit::CGridCtrl& Grid() const { return *grid_; }

    // The page's buttons and handlers.
    void SavePriceFile();
    void OnLoad();
    void OnApply();
    void OnAll(int period);
    void OnDiscountClass();
    void OnDiscountType(std::uint32_t type);
    void OnHappyEnabled(int period);
    void OnHappyType(int period, std::uint32_t type);
    void OnBonusClass();
    void OnCumulate();

private:
    // The controls as `x` allows, over the first `lines` lines of the grid.
    void ApplyEnabling(const PriceEnabling& x, int lines);
    // Shows the model: grid, the selected classes, happy hours.
    void ShowModel();
    void ShowDiscountClass();
    void ShowBonusClass();
    void ShowGrid();
    // The grid's rows for the model's price lines, empty.
    void BuildGrid();
    // Controls into the model; false (after the range message) when an amount was refused.
    bool TakeDiscountClass();
    bool TakeBonusClass();
    bool TakeHappyHours();
    bool TakeGrid();
    // Every control, then the amounts against their fields.
    bool TakeAll();
    // `line`: the discount or bonus class the edit shows (0 for a happy hour).
    bool TakeAmount(QLineEdit* edit, PriceAmount kind, int line, std::uint32_t& units);
    void ClampPercentage(QLineEdit* edit, std::uint32_t maximum);
    void ShowValidation(const PriceValidation& result);

    // The range message for `text` typed into a price cell; empty when it fits.
    QString GridRefusal(int row, int col, const QString& text) const;

    std::uint8_t shownDecimals_ = 0;    // the decimals the grid shows
    std::uint32_t shownPriceLimit_ = 0; // and the largest price in reader units
    int discountClass_ = kAllKeys;      // the class shown
    int bonusClass_ = kBonusAllKeys;

    CSxGroupBox* discountBox_;
    QComboBox* discountCombo_;
    QCheckBox* discountEnabled_;
    QRadioButton* fixed_;
    QRadioButton* percent_;
    QRadioButton* manual_;
    QLineEdit* fixedValue_;
    QLineEdit* percentValue_;
    QPushButton* apply_;
    std::array<CSxGroupBox*, 2> happyBox_{};
    std::array<QCheckBox*, 2> happyEnabled_{};
    std::array<QLineEdit*, 2> happyStart_{};
    std::array<QLineEdit*, 2> happyEnd_{};
    std::array<QRadioButton*, 2> happyFixed_{};
    std::array<QRadioButton*, 2> happyPercent_{};
    std::array<QLineEdit*, 2> happyFixedValue_{};
    std::array<QLineEdit*, 2> happyPercentValue_{};
    std::array<QCheckBox*, 2> happyKeyOnly_{};
    std::array<QLabel*, 4> happyLabels_{};
    CSxGroupBox* bonusBox_;
    QComboBox* bonusCombo_;
    QCheckBox* cumulate_;
    QLabel* bonusValueLabel_;
    QLineEdit* bonusValue_;
    QLabel* bonusMaxLabel_;
    QLineEdit* bonusMax_;
    std::array<QRadioButton*, 3> enabling_{};
    std::array<QRadioButton*, 3> frequency_{};
    uikit::CGridCtrl* grid_;
    std::array<QPushButton*, 2> all_{};
    QPushButton* save_;
    QPushButton* load_;
};

} // namespace tolvane
