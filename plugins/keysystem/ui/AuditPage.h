// The "Audit" tab of the reader page: a thin view over CAuditDialogModel. It shows the partial
// and total counters with their reset dates, the bail / pre-charge figures and the happy-hour
// counters, activates the rows the reader's kind and mode have, and runs the four resets (on
// the window's command worker, with the bus token held through the pause and the read-back)
// and "Details", the detailed accounting window.
#pragma once

#include <array>

#include "model/AuditModel.h"
#include "ui/TLNPage.h"

class CSxGroupBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace tolvane {

class CTolvaneNewDialog;

class CTLNReaderTabDialog_AuditDialog : public CTLNPage {
    Q_OBJECT
public:
    explicit CTLNReaderTabDialog_AuditDialog(CAuditDialogModel& model);
    ~CTLNReaderTabDialog_AuditDialog() override;

    CAuditDialogModel& AuditModel() const { return static_cast<CAuditDialogModel&>(*Model()); }

    // ShowCounters.
    bool ShowPage() override;
    void OnSelected() override;
    void DisableControls() override;
    // The poll cycle reads a key: the five buttons grey (false) and follow the page's rules
    // again (true).
    void EnableDeviceButtons(bool enable) override;
    // Shows the model and enables what the reader's kind, mode and bail flag allow.
    bool ShowCounters();

    // Asks for one reset; refused while another waits for the reader or runs.
    void OnReset(AuditReset which);
    bool ResetUnderWay() const { return resetUnderWay_; }
    void OnDetails();

    QPushButton* Button(int id) const;

private:
    QLabel* Label(QWidget* parent, int id);
    static void AddResetDate(QGridLayout* grid, int row, QLabel* caption, QLabel* date);
    void EnableButtons(const AuditEnabling& e);
    // What became of a reset (`what`, as the page names it), said once.
    void SayResetOutcome(CTolvaneNewDialog& window, const CAuditDialogModel::ResetOutcome& outcome,
                         const QString& what);
    void SetEnabled(int id, bool on);

    std::array<CSxGroupBox*, 4> boxes_{};
    QPushButton* resetPartial_;
    QPushButton* resetTotals_;
    QPushButton* resetDeposit_;
    QPushButton* resetHappyHour_;
    QPushButton* details_;
    bool detailsBeforeKey_ = false;
    bool detailsOpen_ = false;
    // From a reset's press until its outcome is shown.
    bool resetUnderWay_ = false;
};

} // namespace tolvane
