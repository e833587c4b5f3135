// The clone dialog: copies a validator's whole configuration into a clone file and from a
// clone file into a validator. It runs modally while the window holds the device lock; every
// exchange runs on the dialog's own worker, so the dialog's thread never waits on the wire.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "model/CloneTransfer.h"
#include "model/UnitGuard.h"
#include "uikit/dialog.h"
#include "uikit/ui_bridge.h"

class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace pluginsupport {
class CCommandWorker;
}

namespace qv4hd {

class CQV7_CloneDialog : public uikit::CDialog {
    Q_OBJECT
public:
    // `guarded`: each Clone From File is for the validator it finds on the line as the user
    // gives it (a guard of its own looks before the receiver is read), and sends nothing once
    // another validator, or none, is found there after its last question or an unanswered
    // exchange.
    CQV7_CloneDialog(std::uint8_t session, std::uint8_t modelClass, std::uint16_t baseYear,
                     QWidget* parent = nullptr, bool guarded = false);
    ~CQV7_CloneDialog() override;

    // For the window's close, on this thread: no transfer starts any more; what is handed back
    // waits (off this thread) until the transfer in flight has ended, so that the session it
    // runs on stays open until then.
    std::function<void()> CloseWork();

    void UpdateButtons();
    void OnBrowse();
    void BeginTransfer();
    void AdvanceProgress(unsigned count);
    void OnCloneToFile();
    void OnCloneFromFile();

    // True from the start of a transfer until the dialog is idle again.
    bool Transferring() const { return transferring_; }
    // For the reset the window sends once the dialog has ended.
    const CloneOutcome& Outcome() const { return outcome_; }
    unsigned ProgressCount() const { return progressCount_; }

protected:
    void OnCancel() override; // "Back"; nothing while a transfer runs

private:
    void RunOnWorker(std::function<void()> work);
    // Clone From File's steps once the window closes: true after saying that nothing was
    // written into the device.
    bool StoppedByClose();
    // Shows `message` (none for 0) and returns to idle.
    void EndTransfer(std::uint32_t message);
    void CheckFileAndWrite(const CloneReceiver& receiver, std::shared_ptr<CUnitGuard> unit);
    bool Ask(std::uint32_t question);
    CloneProgress ProgressPoster();

    std::uint8_t session_;
    std::uint8_t modelClass_;
    std::uint16_t baseYear_;
    bool guarded_;
    CloneOutcome outcome_;
    unsigned progressCount_ = 0;
    bool transferring_ = false;
    bool closing_ = false; // the window closes
    QGroupBox* group_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* toFile_ = nullptr;
    QPushButton* fromFile_ = nullptr;
    QPushButton* back_ = nullptr;
    QProgressBar* progress_ = nullptr;
    uikit::CUiBridge bridge_;
    // Shared with the window's close, which may wait for it after the dialog has gone.
    std::shared_ptr<pluginsupport::CCommandWorker> worker_;
};

} // namespace qv4hd
