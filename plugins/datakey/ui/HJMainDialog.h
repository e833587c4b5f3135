// The data key's device window: one key on one serial port, inside the host's MDI area. It owns
// the key's link (model/KeyLink.h: port and protocol), a worker that reads the key information
// every second (reopening the port after a failure), a command worker for Write Settings, Download
// Audit and Reset Key, and the list of audit records that its grid shows.
//
// Threads: widgets, the key values and the records are touched on the user-interface thread
// only, which never waits on the wire. The idle token (the device window's bus token) makes the
// worker and the commands exclusive: a command clicked while the cycle holds it waits its turn
// (a close meanwhile carries a write out first, or says it was not sent; it drops a download),
// a cycle that finds it taken skips. Both hand their results
// back through the window's bridge. Closing, the workers and the release callback are the device
// window base's (pluginsupport_ui).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/plugin_interface.h"
#include "model/AuditRecord.h"
#include "model/KeyLink.h"
#include "pluginsupport_ui/DeviceWindow.h"

class CSxGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QStatusBar;

namespace uikit {
class CGridCell;
}

namespace tallivon {

class CGridCtrlDblClick;
class CPollCycle;
class KeyStatusLink;

// The grid's compare function: records' audit moments for the date column, else the texts as
// unsigned decimal numbers. -1, 0 or 1.
int CompareAuditCells(const uikit::CGridCell& a, const uikit::CGridCell& b);

// The grid's double-click callback: `window` is the CHJMainDialog.
void ShowAuditReport(void* window, int row, int col);

class CHJMainDialog : public pluginsupport::CDeviceWindow {
    Q_OBJECT
public:
    enum Pane { kPaneType, kPaneDate, kPaneConnection };
    static inline const QColor kCellBack{255, 255, 224};

    // `link` holds the key's port, reserved and open.
    explicit CHJMainDialog(std::unique_ptr<CKeyLink> link);
    // Stops both workers first, then gives the link (and its port) back and, for a window that was
    // shown, calls the release callback once.
    ~CHJMainDialog() override;

    // ---- set by Device_StartDialog before ShowModeless (with SetStart) ----
    std::string currencyFile;
    std::string reportTemplate;
    // Opens a written report; the shell's "open" unless a test records it.
    std::function<void(const std::string&)> openReport;

    // ShowModeless (the base's) puts the window into the host's MDI area and reads the key
    // once on the command worker: then the poll worker starts, or "Error reading from device!"
    // and the window closes itself. False when the host frame has no MDI area (nothing shown).

    // The buttons.
    void OnWriteSettings();
    void OnDownloadAudit();
    void OnResetKey();
    void OnExportAudit();
    void OnExportAll();
    void OnConfiguration();
    void OnOperatorCodeKillFocus();
    // The report of the record in grid row `row` (from 1), written and opened.
    void ShowAuditReport(int row);

    // ---- the worker's results (user-interface thread) ----
    void ApplyKeyAnswered(const HJKeyInfo& info);
    void ApplyKeyLost();

    // ---- what the window shows and holds ----
    QLabel* StatusPane(int pane) const { return panes_.at(static_cast<std::size_t>(pane)); }
    QStatusBar* Bar() const { return statusBar_; }
    QLineEdit* SerialEdit() const { return serial_; }
    QLineEdit* OperatorEdit() const { return operator_; }
    QLabel* Progress() const { return progress_; }
    CGridCtrlDblClick* Grid() const { return grid_; }
    CSxGroupBox* Group(int id) const;
    QPushButton* Button(int id) const;
    std::size_t RecordCount() const { return records_.size(); }
    const HJKeyInfo& KeyValues() const { return key_; }
    bool OperatorRevealed() const { return revealed_; }
    pluginsupport::CBusToken& IdleToken() { return BusToken(); }

protected:
    void DoDataExchange(uikit::CDataExchange& dx) override;
    void BeforeShow() override;
    void OnShown() override;
    void OnClosing(bool writing) override;
    void StopExchanges() override;
    void EndLine() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A key that goes and comes back (the base's flow): the controls greyed keeping what they
    // show; an operator code typed and not written is asked about before the key's is shown.
    void ShowDeviceLost() override;
    void KeepEditsAsTyped() override;
    bool HoldsUnwrittenEdits() const override;
    void RememberShownValues() override;
    // The serial of the key the window last identified: a code typed for one key is asked
    // about before it is shown over, or written to, another.
    QString UnitOnLine() const override;

private:
    struct DownloadResult;

    void BuildControls();
    void FitAboveStatusBar();
    void ShowProgress(const QString& text);
    void SetUpGrid();
    void StartOnWorker();
    void ShowKeyStatus(bool answered);
    void ShowKeyFields(bool on);
    void EnableAuditControls(bool on);
    void EnableAll();
    void DisableAll();
    void MaskOperatorCode(bool masked);
    void FillGrid();
    void FreeAuditRecords();
    void SaveRawDump(const std::vector<std::uint8_t>& image);
    // Exports the record of grid row `row` (from 1), or every record, to a folder the user
    // chooses.
    void ExportToChosenFolder(bool all, int row);
    // Takes the bus token for a command; false (nothing to do) while the poll or a command
    // holds it, or the window is closing.
    bool BeginCommand();
    // A command asked for: the controls grey and the window counts the command as running
    // from the click until it has the key.
    void HoldForCommand();
    // Download Audit, asked for key `asked`, once it has the key.
    void Download(std::uint32_t asked);
    // The outcome texts of a write that reached the key it was asked for.
    struct WriteTexts {
        std::uint32_t confirmed;
        std::uint32_t unconfirmed;
        std::uint32_t notDone;
    };
    // Says what a write that button `button` asked for key `asked` came to: another key or none
    // found before a frame went out is said as such, else the outcome of the frames sent.
    void SayKeyWrite(int button, std::uint32_t asked, const KeyWrite& write,
                     const WriteTexts& texts);
    // The audit group names the key whose audits the grid shows.
    void ShowAuditOwner();
    // The key the records were collected by (the key shown, before any download).
    const HJKeyInfo& AuditKey() const;

    std::unique_ptr<CKeyLink> link_;

    HJKeyInfo key_;        // from the last successful read
    bool keyRead_ = false; // key_ holds a key's values
    // The key whose audit memory the records came from (none before a download).
    std::optional<HJKeyInfo> auditKey_;
    // Field values exchanged with the controls.
    std::uint32_t serialField_ = 0;
    std::uint32_t operatorField_ = 0;
    std::uint32_t keyCodeField_ = 0;
    bool controlsEnabled_ = false;
    bool maskCodes_ = true; // the "PwdFields" setting when the window opened
    bool revealed_ = false;
    // The user typed into the operator code since it was last masked.
    bool operatorEdited_ = false;
    // The operator code's field as it last showed the key's values.
    std::optional<QString> operatorShown_;
    std::vector<std::unique_ptr<HJAuditRecord>> records_;

    CSxGroupBox* serialGroup_ = nullptr;
    QLineEdit* serial_ = nullptr;
    QLineEdit* operator_ = nullptr;
    QLineEdit* keyCode_ = nullptr;
    QLabel* progress_ = nullptr;
    CGridCtrlDblClick* grid_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::vector<QLabel*> panes_;

    std::unique_ptr<KeyStatusLink> statusLink_;
    std::unique_ptr<CPollCycle> cycle_;
};

} // namespace tallivon
