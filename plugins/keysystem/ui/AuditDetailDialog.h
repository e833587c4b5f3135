// "Detailed Accounting": the audit page's detail window. It shows the income by coin and by
// note and the sales by price line for cash and for keys in four grids with their totals, and
// resets each of those three counter groups on the reader; "EVA DTS" writes the figures as an
// EVA-DTS audit file and "HTML" as a report that the user's browser opens. Its reads run on a
// worker of its own, which takes the window's bus token for each of them (at most 30 s waited
// for; a poll cycle's key probe must not fall between two of their requests). A reset is a
// change of the reader: it waits for the reader and runs as the window's writes do, so that a
// close of the window carries it out or says it was not sent, and its outcome is said
// whatever close comes; only figures read back whole replace those shown. Meanwhile the window
// greys its controls and keeps painting. "Back", Escape and Enter close it without touching
// the reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/AuditDetailModel.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport/WorkerStops.h"
#include "uikit/dialog.h"
#include "uikit/ui_bridge.h"

class QLineEdit;
class QPushButton;

namespace uikit {
class CGridCtrl;
}

namespace tolvane {

class CTolvaneNewDialog;

class CTLNReaderTabDialog_AuditDialog_DetailDialog : public uikit::CDialog {
    Q_OBJECT
public:
    CTLNReaderTabDialog_AuditDialog_DetailDialog(const AuditDetailHandOver& handOver,
                                                 CTolvaneNewDialog& window,
                                                 QWidget* parent = nullptr);
    // Waits for a read still running before what it uses goes.
    ~CTLNReaderTabDialog_AuditDialog_DetailDialog() override;

    CAuditDetailModel& DetailModel() { return model_; }
    // The mode page's identification, taken with the hand-over, for the exports.
    void SetIdentification(const AuditIdentification& identification) {
        identification_ = identification;
    }
    // The program that opens the report (found through PATH unless it holds a slash).
    void SetReportOpener(std::string program) { reportOpener_ = std::move(program); }
    // Fills the grids, totals and reset dates from the model.
    void ShowValues();
    void EnableControls(bool enable);
    void OnReset(DetailReset which);
    void OnEvaDts();
    void OnHtml();

    // Reads and resets that have ended (and were shown) since the window opened.
    std::uint32_t OperationsDone() const { return operationsDone_; }
    bool Busy() const { return busy_; }
    uikit::CGridCtrl* Grid(int id) const;
    QString FieldText(int id) const;

protected:
    void showEvent(QShowEvent* event) override;
    void OnOK() override;
    void OnCancel() override;

private:
    QLineEdit* DateEdit(QWidget* parent, int id);
    uikit::CGridCtrl* MakeGrid(int id, int rows, const int (&widths)[4]);
    void RunOnWorker(std::function<bool(CAuditDetailModel&, CProtocolManager&)> work);
    // A reset has ended: `figures` read back whole (`read`) are shown.
    void EndReset(const CAuditDetailModel& figures, bool read);
    // What the exports take besides the figures, at this moment.
    AuditExportContext ExportContext() const;

    CAuditDetailModel model_;
    AuditIdentification identification_;
    std::string reportOpener_ = "xdg-open";
    CTolvaneNewDialog& window_;
    uikit::CUiBridge bridge_;
    pluginsupport::CCommandWorker worker_;
    // The window's close stops and joins worker_ before it frees the manager the reads use.
    pluginsupport::CWorkerStops::Registration workerStop_;
    bool busy_ = false;
    bool started_ = false;
    // The last read (the first, or a reset's read back) succeeded: the figures are shown and
    // may be exported.
    bool figuresRead_ = false;
    std::uint32_t operationsDone_ = 0;
};

} // namespace tolvane
