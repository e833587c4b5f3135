// The Test page: idle sensor values against the references, coin events and counters (each
// group with an auto-update worker), output and solenoid tests, opto lamps, ROM checksum and
// self check.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "model/TestModel.h"
#include "model/WorkerHold.h"
#include "pluginsupport/PollWorker.h"
#include "ui/QV7Page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace uikit {
class CGridCtrl;
}

namespace qv4hd {

class CLedButton;

class CQV7_TestDialog : public CQV7Page {
    Q_OBJECT
public:
    explicit CQV7_TestDialog(QWidget* parent = nullptr);
    ~CQV7_TestDialog() override;

    bool CollectEdits(CQV7PageModel& model) override;
    void EnableControls(bool enable) override;
    void StopActivities() override { StopAutoUpdates(); }
    std::function<void()> CloseWork() override;
    // Unticks both auto updates and ends their workers (joined).
    void StopAutoUpdates();

    // Where coin identifiers come from (the Coins page); until set every one is six blanks.
    void SetCoinIdSource(std::function<QString(int channel)> source);

    // For tests.
    const CTestModel& Values() const { return values_; }
    uikit::CGridCtrl* IdleGrid() const { return idleGrid_; }
    uikit::CGridCtrl* EventsGrid() const { return eventsGrid_; }
    uikit::CGridCtrl* CountersGrid() const { return countersGrid_; }
    QCheckBox* IdleAutoBox() const { return idleAuto_; }
    QCheckBox* EventsAutoBox() const { return eventsAuto_; }
    QLineEdit* PeriodEdit() const { return period_; }
    CLedButton* Led(int id) const;
    QLabel* SelfCheckLabel() const { return selfCheckText_; }
    QLabel* FletcherLabel() const { return fletcher_; }
    QLabel* CrcLabel() const { return crc_; }
    bool IdleWorkerRunning() const { return idleWorker_ != nullptr; }
    bool EventsWorkerRunning() const { return eventsWorker_ != nullptr; }
    // True while a button's command is out on the wire.
    bool CommandBusy() const { return commandPending_; }

protected:
    void ShowValues(const CQV7PageModel& values) override;
    void ContextChanged() override;

private:
    void BuildIdleGroup(QGroupBox* box);
    void BuildEventsGroup(QGroupBox* box);
    void BuildOutputsGroup(QGroupBox* box);
    void BuildSolenoidsGroup(QGroupBox* box);
    QGroupBox* BuildLampGroup(int groupId, std::initializer_list<int> buttonIds,
                              std::initializer_list<int> ledIds);

    void RefreshIdleGrid(bool enable);
    void RefreshEventGrids();
    void RefreshLamps(bool enable);
    void ShowSelfCheckResult(bool enable);

    // A button's command on the command worker with the device lock held by the page; `frame`:
    // the page is cleared before and shown after; `message`: "Error executing Command" when
    // it fails. `change`: whether the command changes the validator, and which one it is then
    // sent to only.
    enum class Change {
        None,
        OnLine,       // carries none of the window's values: the one on the line at the click
        WindowValues, // sends values the window holds: the one they are for
    };
    using Command = std::function<bool(CTestModel& values, const PageContext& context)>;
    void RunCommand(Command command, bool frame, bool message, Change change = Change::None);
    // The same once the device lock is this page's; `unit`: the guard of a change, if any.
    void RunLocked(Command command, bool frame, bool message, std::shared_ptr<CUnitGuard> unit,
                   CQV7MainDialog* window);
    PageContext DeviceContext() const;

    void OnUpdateRefs();
    void OnUpdateEvents();
    void OnUpdateCounters();
    void OnStore();
    void OnTestOutputs();
    void OnTestSolenoids();
    void OnAllNone(bool checked);
    void OnIdleAuto(bool checked);
    void OnEventsAuto(bool checked);

    // The workers: each poll holds the device lock; its result comes back to this thread.
    void StartIdleWorker();
    void StartEventsWorker(int periodMs);
    void StopIdleWorker();
    void StopEventsWorker();

    CTestModel values_;
    bool enabled_ = false;
    bool commandPending_ = false;
    bool dropResult_ = false;
    std::unique_ptr<pluginsupport::CPollWorker> idleWorker_;
    std::unique_ptr<pluginsupport::CPollWorker> eventsWorker_;
    // Each worker's own hold on the window's device lock, stopped when the worker is retired.
    std::shared_ptr<CWorkerHold> idleHold_;
    std::shared_ptr<CWorkerHold> eventsHold_;
    // A result of an earlier worker (one stopped since) is dropped.
    unsigned idleGeneration_ = 0;
    unsigned eventsGeneration_ = 0;
    std::function<QString(int)> coinId_;

    uikit::CGridCtrl* idleGrid_ = nullptr;
    uikit::CGridCtrl* eventsGrid_ = nullptr;
    uikit::CGridCtrl* countersGrid_ = nullptr;
    QPushButton* updateRefs_ = nullptr;
    QCheckBox* idleAuto_ = nullptr;
    QCheckBox* eventsAuto_ = nullptr;
    QLineEdit* period_ = nullptr;
    QLabel* periodUnit_ = nullptr;
    QPushButton* eventsUpdate_ = nullptr;
    QPushButton* countersUpdate_ = nullptr;
    QPushButton* store_ = nullptr;
    QGroupBox* idleGroup_ = nullptr;
    QGroupBox* eventsGroup_ = nullptr;
    QGroupBox* outputsGroup_ = nullptr;
    QGroupBox* modeGroup_ = nullptr;
    QRadioButton* pulse_ = nullptr;
    QRadioButton* latch_ = nullptr;
    std::array<QCheckBox*, 8> lines_{};
    QCheckBox* allNone_ = nullptr;
    QPushButton* testOutputs_ = nullptr;
    QGroupBox* solenoidsGroup_ = nullptr;
    std::array<QRadioButton*, 5> solenoids_{};
    QPushButton* testSolenoids_ = nullptr;
    std::array<QGroupBox*, 3> lampGroups_{};
    std::array<QPushButton*, 3> lampButtons_{};
    std::array<CLedButton*, 4> leds_{}; // opto high, opto low, checksum, self check
    QLabel* fletcher_ = nullptr;
    QLabel* crc_ = nullptr;
    std::array<QLabel*, 2> checksumCaptions_{};
    QLabel* selfCheckText_ = nullptr;
};

} // namespace qv4hd
