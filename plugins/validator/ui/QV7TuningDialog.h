// The Tuning page: the device's own teach of a coin channel, and the calibration and verify
// runs on the host, which measure inserted coins every 300 ms, show each quantity against its
// window, log every coin and write the channel's windows at the end.
//
// The page's commands take the window's device lock as the page's holder, run their exchanges
// on the window's command worker and go on from the closure that brings each result back; the
// teach and run workers hold the device lock for each poll and hand what they found to this
// thread through the window's bridge.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "model/TuningModel.h"
#include "model/WorkerHold.h"
#include "pluginsupport/PollWorker.h"
#include "ui/QV7Page.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace uikit {
class CColorEdit;
class CColorStatic;
} // namespace uikit

namespace qv4hd {

class CValidatorLink;

class CQV7_TuningDialog : public CQV7Page {
    Q_OBJECT
public:
    explicit CQV7_TuningDialog(QWidget* parent = nullptr);
    ~CQV7_TuningDialog() override;

    void EnableControls(bool enable) override;
    // A run is stopped without writing; then, unless the device is of class 3, the teach
    // abort is sent (its failure is reported only when a teach was running).
    void StopActivities() override;
    std::function<void()> CloseWork() override;

    // Handlers.
    void OnTeachStart();
    void OnTeachAbort() {
        if (!WindowBusy()) {
            AbortTeach(true);
        }
    }
    void OnStart();
    void OnStop();
    void OnBrowseLog();
    void OnToleranceFromFile();
    void OnAutoFix();
    void OnChannelSpin(int value);
    void OnChannelChanged();

    // For tests.
    CTuningRun::State RunState() const { return run_.GetState(); }
    bool TeachRunning() const { return teachFlag_; }
    bool TeachWorkerRunning() const { return teachWorker_ != nullptr; }
    bool RunWorkerRunning() const { return runWorker_ != nullptr; }
    // A command of the page (teach start or abort, a run's start or stop) has asked for the
    // device and not yet given it back.
    bool CommandBusy() const { return pending_ > 0; }
    std::uint8_t TeachStatus() const { return teachStatus_; }
    // Coins shown so far in the running calibration or verify.
    unsigned CoinsShown() const { return view_.coins; }
    QString Caption(std::size_t quantity) const;
    uikit::CColorEdit* LowerEdit(std::size_t q) const { return quantities_[q].lower; }
    uikit::CColorEdit* UpperEdit(std::size_t q) const { return quantities_[q].upper; }
    uikit::CColorStatic* LowLabel(std::size_t q) const { return quantities_[q].low; }
    uikit::CColorStatic* HighLabel(std::size_t q) const { return quantities_[q].high; }
    QSlider* Slider(std::size_t q) const { return quantities_[q].slider; }
    uikit::CColorStatic* StatusLabel() const { return status_; }
    QLabel* TeachStatusLabel() const { return teachText_; }
    QSpinBox* ChannelSpin() const { return channelSpin_; }
    QSpinBox* TeachSpin() const { return teachSpin_; }

protected:
    void ShowValues(const CQV7PageModel& values) override;
    void ContextChanged() override;

private:
    struct QuantityControls {
        QGroupBox* group = nullptr;
        uikit::CColorEdit* lower = nullptr;
        uikit::CColorEdit* upper = nullptr;
        uikit::CColorStatic* low = nullptr;
        uikit::CColorStatic* high = nullptr;
        QSlider* slider = nullptr;
    };

    void BuildOperationGroup();
    void BuildTeachGroup();
    void BuildLogGroup();
    void BuildOptionsGroup();
    void BuildRunGroup();

    // Controls to members (false: a range message was shown) and back.
    bool CollectValues();
    void PushValues();
    // The page shown again: its rules and its values.
    void Refresh();
    std::uint8_t ModelClass() const { return Context().modelClass; }
    // The operation in force: a class 3 device only verifies, whatever was chosen.
    TuningOperation Operation() const {
        return ModelClass() == 3 ? TuningOperation::Verify : TuningOperation(operation_);
    }

    // The device lock for the page, then `then` on this thread (nothing once the window
    // closes); Unlock gives it back.
    void WithLock(std::function<void()> then);
    void Unlock();
    // With the lock held: `exchange` on the window's line on the command worker, then `then`
    // with its result on this thread.
    void Exchange(std::function<bool(const CValidatorLink& link)> exchange,
                  std::function<void(bool ok)> then);
    void EnableCommandButtons(bool enable);
    // Before a write to the validator: the window's question when its values are for another
    // validator than the one on the line (true: write).
    bool MayWriteToUnitOnLine();
    // A command of the window holds the device (its Write, Reset, Clone or start): the page's
    // buttons wait until it is over.
    bool WindowBusy() const;

    // Teach.
    void StartTeachWorker();
    void StopTeachWorker();
    void TeachPolled(unsigned generation, std::uint8_t position, std::uint8_t status, bool final);
    void AbortTeach(bool reportFailure);
    void ShowTeachStatus();

    // Calibration and verify.
    // The run started once the pending measurement was flushed (the lock held).
    void StartRun();
    // A start that ends without a run: the lock given back, `tell` shows why.
    void EndStartWith(const std::function<void()>& tell);
    // Stops the run; unless `quiet`, asks whether to write the channel and writes it. `then`
    // runs once it is over.
    void StopRun(bool quiet, std::function<void()> then);
    void ResetDisplay();
    void SetBoundsEditable(bool editable);
    void RenderView(const TuningView& view, bool boundTexts);
    void StartRunWorker(bool calibration);
    void StopRunWorker();
    void ApplyTolerance();
    // The typed bounds into the run's windows; false (a message named the bound) when one is
    // not a number from 0 to 65535.
    bool TakeTypedBounds();
    // Uploads the run's windows to `channel`, stamps the database version and re-reads it.
    void WriteChannel(std::uint8_t channel, std::function<void()> then);

    // Members the controls exchange.
    int operation_ = 0;
    std::uint8_t teachChannel_ = 1;
    std::uint8_t channel_ = 1;
    std::uint8_t coinId_ = 1;
    int fake_ = 0;
    int autoFix_ = 0;
    int tolerance_ = 0;
    QString tolerancePath_;
    float factor_ = 3.0f;
    int log_ = 0;
    QString logPath_;

    // Teach state (this thread), the teach flag (shared with the worker).
    std::uint8_t teachStatus_ = kTeachCompleted;
    std::uint8_t teachPosition_ = 0;
    std::atomic<bool> teachFlag_{false};

    // The run: touched under the device lock only; its flag read by the worker under it.
    CTuningRun run_;
    std::atomic<bool> runFlag_{false};
    TuningView view_; // what this thread shows
    int pending_ = 0; // the page's commands asked and not ended
    bool spinMark_ = false;
    bool enabled_ = false;
    std::array<QString, kMeasuredQuantities> captions_;

    std::unique_ptr<pluginsupport::CPollWorker> teachWorker_;
    std::unique_ptr<pluginsupport::CPollWorker> runWorker_;
    // Each worker's own hold on the window's device lock, stopped when the worker is retired.
    std::shared_ptr<CWorkerHold> teachHold_;
    std::shared_ptr<CWorkerHold> runHold_;
    // Results of a worker stopped since are dropped.
    unsigned teachGeneration_ = 0;
    unsigned runGeneration_ = 0;

    QGroupBox* operationGroup_ = nullptr;
    std::array<QRadioButton*, 3> operations_{};
    QGroupBox* teachGroup_ = nullptr;
    QPushButton* teachStart_ = nullptr;
    QPushButton* teachAbort_ = nullptr;
    QLabel* teachText_ = nullptr;
    QLineEdit* teachEdit_ = nullptr;
    QSpinBox* teachSpin_ = nullptr;
    QGroupBox* logGroup_ = nullptr;
    QCheckBox* logBox_ = nullptr;
    QLineEdit* logPathEdit_ = nullptr;
    QPushButton* browse_ = nullptr;
    QGroupBox* runGroup_ = nullptr;
    std::array<QuantityControls, kMeasuredQuantities> quantities_{};
    QGroupBox* optionsGroup_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::array<QRadioButton*, 3> tolerances_{};
    QLabel* channelLabel_ = nullptr;
    QLineEdit* channelEdit_ = nullptr;
    QSpinBox* channelSpin_ = nullptr;
    QLabel* coinIdLabel_ = nullptr;
    QLineEdit* coinIdEdit_ = nullptr;
    QSpinBox* coinIdSpin_ = nullptr;
    QCheckBox* fakeBox_ = nullptr;
    QCheckBox* autoFixBox_ = nullptr;
    QLineEdit* factorEdit_ = nullptr;
    QLabel* factorLabel_ = nullptr;
    uikit::CColorStatic* status_ = nullptr;
};

} // namespace qv4hd
