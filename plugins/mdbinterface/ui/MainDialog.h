// The MDB interface's device window: one interface on one serial port, inside the host's MDI
// area. It owns the ccTalk session on the port, a worker that polls the interface every second
// and reads its configuration when that is due, and a command worker for Write and Re Read;
// it shows the configuration block and edits, writes, re-reads, resets, saves and loads it.
//
// Threads: widgets and the working copy are touched on the user-interface thread only, which
// never waits on the wire or for the device lock: it takes the lock only when it is free (else
// it tries again a moment later, the window's events going on) and hands every exchange to a
// worker. Workers hand their results back through a CUiBridge and never wait for this thread.
// The start fields, the workers, the device lock and the close path are the device-window
// base's (pluginsupport_ui/DeviceWindow.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/ConfigBlock.h"
#include "model/DeviceLink.h"
#include "model/MoneyRules.h"
#include "pluginsupport_ui/DeviceWindow.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace uikit {
class CGridCtrl;
}

namespace tq3mdb {

class CHexEdit;
class CPollCycle;
class PollLink;

class CTQ3MDB_MainDialog : public pluginsupport::CDeviceWindow {
    Q_OBJECT
public:
    enum Pane { kPaneDevice, kPaneRevision, kPaneBlank, kPanePing };
    static constexpr int kPaneCount = 4;
    static inline const QColor kCellBack{255, 255, 224};
    static inline const QColor kLockedBack{255, 0, 0};
    static inline const QColor kDisabledBack{236, 233, 216};

    CTQ3MDB_MainDialog();
    // Ends the workers first (they use the window), then the session; the base then calls the
    // release callback of a window that was shown.
    ~CTQ3MDB_MainDialog() override;

    // ShowModeless (the base's) starts the session and identifies the interface on the
    // command worker; once that succeeded the poll worker starts, else the window says "Error
    // connecting to device" and closes itself.

    // The buttons' operations.
    void OnWrite();
    void OnReRead();
    void OnDefaults();
    void OnSave();
    void OnLoad();

    // ---- for the worker's results (user-interface thread) ----
    void ApplyPollFailed();
    void ApplyIdentity(const std::optional<std::string>& productCode);
    void ApplyConfiguration(const DeviceImage& image);
    // The worker's read after the interface answered again: over edits not written, asked
    // first (the base's flow); else shown as ApplyConfiguration.
    void ApplyReadBack(const DeviceImage& image);
    void DisableControls();

    // ---- what the window shows and holds ----
    const TQ3ConfigBlock& WorkingCopy() const { return block_; }
    QLabel* StatusPane(int pane) const { return panes_.at(static_cast<std::size_t>(pane)); }
    QStatusBar* Bar() const { return statusBar_; }
    QLineEdit* SerialEdit() const { return serial_; }
    QLineEdit* BaseValueEdit() const { return baseValue_; }
    CHexEdit* CurrencyEdit() const { return currency_; }
    QRadioButton* ParallelButton() const { return parallel_; }
    QRadioButton* BinaryButton() const { return binary_; }
    uikit::CGridCtrl* Grid() const { return grid_; }
    QPushButton* Button(int id) const;

protected:
    void BeforeShow() override;
    void OnShown() override;
    void OnClosing(bool writing) override;
    // Ends the session, on the close's helper thread once the workers have ended.
    void EndLine() override;
    // A lost interface greys the controls (keeping what they show); No to the question over
    // unwritten edits enables them as typed.
    void ShowDeviceLost() override;
    void KeepEditsAsTyped() override;
    // The interface's serial number as the last configuration read from it holds it.
    QString UnitOnLine() const override;

private:
    void BuildControls();
    void CreateStatusBar();
    void SetUpGrid();
    void StartSessionOnWorker();
    void ShowConfiguration();
    void FitGroupTitles();
    void EnableControls(bool enable);
    void EnableGrid(bool enable);
    void SetPingState(bool ok);
    // The fields of `block` outside the interface's ranges, one line each; empty when none.
    QString RangeProblemsText(const TQ3ConfigBlock& block) const;
    // The controls as a record (the working copy with the user's edits); nothing, after the
    // message, when the base value, the currency code or a coin value is refused.
    std::optional<TQ3ConfigBlock> ControlsToBlock();
    // The coin cells' texts, coin 1 first.
    std::array<std::string, kCoinCount> CoinTexts() const;
    // True when Write or Save (`action`, the question's last line) may take `block`: no coin
    // value shown changes under its base value, or the user said Yes to the question naming
    // each that does (and the page stayed as asked).
    bool CoinChangesAccepted(const TQ3ConfigBlock& block, std::uint32_t action);
    // A coin cell the user left: its value as Write would send it (whole base values).
    void ShowCoinAsWritten(int row);
    // A write found another interface than the one it was for on the line, or none, and sent
    // nothing more: the user is told `said`.
    void EndWriteToOtherUnit(const TQ3ConfigBlock& block, const QString& said);
    // What the user hears of such a write: the interface it was for, the one on the line (or
    // none), and whether the first may hold what was sent.
    static QString UnitLostText(const UnitWrite& end);
    static void OnCoinEdited(void* window, int row, int col);

    TQ3ConfigBlock block_;
    std::optional<std::uint32_t> serialOnLine_; // of the last configuration read
    BaseValue base_;
    int modeIndex_ = 0; // 0 Parallel, 1 Binary, -1 none checked: as last shown
    std::atomic<std::uint8_t> session_{255};
    std::atomic<bool> sessionTried_{false};

    QLineEdit* serial_ = nullptr;
    QLineEdit* baseValue_ = nullptr;
    CHexEdit* currency_ = nullptr;
    QRadioButton* parallel_ = nullptr;
    QRadioButton* binary_ = nullptr;
    uikit::CGridCtrl* grid_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::vector<QLabel*> panes_;

    std::unique_ptr<PollLink> link_;
    std::unique_ptr<CPollCycle> cycle_;
};

} // namespace tq3mdb
