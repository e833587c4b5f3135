// The first tab: the validator's operating options and the settings around them, over the
// Qt-free CQV7StatusModel. The settings other pages follow go out through the window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QList>

#include "model/StatusModel.h"
#include "ui/PageCommand.h"
#include "ui/QV7Page.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv4hd {

class CQV7_StatusDialog : public CQV7Page {
    Q_OBJECT
public:
    static constexpr int kTemplate = 7002;

    explicit CQV7_StatusDialog(QWidget* parent = nullptr);
    ~CQV7_StatusDialog() override;

    bool CollectEdits(CQV7PageModel& model) override;
    void EnableControls(bool enable) override;

    // Puts the revision into the caption of the communication group and the counters into
    // their texts, and enables that group's controls or not.
    void ShowCommsStatus(bool enable);

    // A number the user types: its edit, the control whose text names it and the largest value
    // the validator holds in it. Write refuses what is outside 0..max.
    struct NumberField {
        QLineEdit* edit;
        int caption;
        std::uint32_t max;
    };
    std::vector<NumberField> NumberFields() const;

    const StatusValues& Values() const { return values_; }
    QCheckBox* Box(StatusBox b) const { return boxes_[std::size_t(b)]; }
    QRadioButton* ModeButton(int mode) const { return modes_[std::size_t(mode)]; }
    QComboBox* SorterList() const { return sorter_; }
    // The page's own device commands run on its worker; true while one runs.
    bool CommandBusy() const;

protected:
    void ShowValues(const CQV7PageModel& values) override;
    void DoDataExchange(uikit::CDataExchange& dx) override;

private:
    void Build();
    // Takes the controls' values, runs `change`, shows the page again.
    void Handle(const std::function<void()>& change);
    void Refresh(); // forced values, the choices' controls, enabling
    void ExchangeChoices(uikit::CDataExchange& dx);
    void ExchangeNumbers(uikit::CDataExchange& dx);
    bool RefusedAtWrite();
    void ApplyEnabling();
    void OnSorterSelected(int entry);
    void OnKeyChange();
    // Runs `command` on a copy of the page's values as the page's device command; `done`
    // takes what it read. `change` names a command that changes the validator (empty: a read).
    void RunDeviceCommand(std::function<bool(CQV7StatusModel&, std::uint8_t)> command,
                          std::function<void(const StatusValues&)> done, QString change = {});

    StatusValues values_;
    bool enabled_ = false;

    std::array<QCheckBox*, kStatusBoxCount> boxes_{};
    std::array<QRadioButton*, 5> modes_{};
    std::array<QRadioButton*, 3> parallel_{};
    std::array<QRadioButton*, 3> keyModes_{};
    std::array<QRadioButton*, 2> watchdogFreq_{};
    std::array<QRadioButton*, 2> checksum_{};
    QCheckBox* encryption_ = nullptr;
    QComboBox* sorter_ = nullptr;
    QLineEdit* cosTime_ = nullptr;
    QLineEdit* alarm_ = nullptr;
    QLineEdit* parallelTime_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* polling_ = nullptr;
    QLineEdit* cashTime_ = nullptr;
    QLineEdit* enabledCoin_ = nullptr;
    QLineEdit* deckCredit_ = nullptr;
    QSpinBox* watchdogChannel_ = nullptr;
    std::array<QLineEdit*, 3> counters_{};
    QLineEdit* statusText_ = nullptr;
    QList<QWidget*> all_; // every control that can be enabled
    std::map<int, QWidget*> byId_;
    QGroupBox* commsGroup_ = nullptr;
    CPageCommand command_;
};

} // namespace qv4hd
