// The third tab: coin identifiers and enables in four grids of 16 coins, and the totalizer
// properties, over the Qt-free CQV7CoinsModel.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "model/CoinsModel.h"
#include "ui/PageCommand.h"
#include "ui/QV7Page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace uikit {
class CGridCtrl;
}

namespace qv4hd {

class CQV7_CoinsDialog : public CQV7Page {
    Q_OBJECT
public:
    static constexpr int kTemplate = 7006;

    explicit CQV7_CoinsDialog(QWidget* parent = nullptr);
    ~CQV7_CoinsDialog() override;

    bool CollectEdits(CQV7PageModel& model) override;
    void EnableControls(bool enable) override;

    // The identifier as read of coin 1..64 (for the Test page's event cell).
    QString GetCoinId(int coin) const;
    uikit::CGridCtrl* Grid(int index) const { return grids_[std::size_t(index)]; }
    const CoinsValues& Values() const { return values_; }
    QWidget* Control(int id) const;
    bool CommandBusy() const;
    // The coin-ID file commands (the file dialogs ask for the path).
    void SaveCoinIds();
    void LoadCoinIds();

protected:
    void ShowValues(const CQV7PageModel& values) override;
    void ContextChanged() override;
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    void Build();
    void ShowCoinGrids(bool money);
    void EnableCoinGrids(bool enable);
    void EnableTotalizerControls(bool flag);
    void EnableViewChoice(bool enable);
    void GridsToData();
    void ShowMoney();
    // The scaling of the base value as typed (as held while the typed one is refused): the
    // coin value cells judge what is typed in it.
    Scaling TypedScaling() const;
    void ApplySorterPreset();
    void OnOutputSelected(bool credit);
    void RunCounter(bool reset);
    struct CountField {
        QLineEdit* edit;
        std::uint32_t name; // its text id
        std::uint32_t max;
    };
    std::vector<CountField> CountFields() const;
    void RefuseTypedTotalizerValues();
    // A value refused as Write takes the page, named with its page and its range.
    void SayRefusedAtWrite(const QString& field, const QString& range);

    CoinsValues values_;
    bool enabled_ = false;
    std::map<int, QWidget*> byId_;
    std::array<uikit::CGridCtrl*, 4> grids_{};
    std::array<QCheckBox*, 4> allNone_{};
    std::array<QGroupBox*, 4> gridGroups_{};
    QCheckBox* allCoins_ = nullptr;
    std::array<QRadioButton*, 2> view_{};
    QLineEdit* baseValue_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* pulse_ = nullptr;
    QLineEdit* bonusLow_ = nullptr;
    QLineEdit* bonusLowCredits_ = nullptr;
    QLineEdit* bonusHigh_ = nullptr;
    QLineEdit* bonusHighCredits_ = nullptr;
    QSpinBox* bonusTime_ = nullptr;
    QCheckBox* storeCounter_ = nullptr;
    QCheckBox* allowReset_ = nullptr;
    QLineEdit* counter_ = nullptr;
    QComboBox* creditOutput_ = nullptr;
    QComboBox* counterOutput_ = nullptr;
    QComboBox* dutyCycle_ = nullptr;
    int creditIndex_ = 0;
    int counterIndex_ = 0;
    CPageCommand command_;
};

} // namespace qv4hd
