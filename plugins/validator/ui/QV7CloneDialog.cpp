/*
 * Builds the clone dialog and runs its transfers as steps that alternate between the dialog's
 * thread and its own command worker. BeginTransfer greys the controls. RunOnWorker runs a step's
 * exchanges on worker_, which posts its result back through bridge_. EndTransfer then shows a
 * message and restores the idle controls through UpdateButtons. Clone From File takes three steps:
 * it reads the receiver on the worker, then reads, decodes and questions the file on this thread,
 * then writes on the worker again. Once CloseWork has set closing_, a step about to start stops
 * instead.
 */
#include "ui/QV7CloneDialog.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "files/FileIo.h"
#include "model/PageTextIds.h"
#include "pluginsupport/CommandWorker.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "ui/PageCommand.h"
#include "ui/QV7MainDialog.h"
#include "ui/ValidatorTexts.h"
#include "uikit/data_exchange.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace qv4hd {
namespace {

// The largest clone file: every configuration length the field can state.
constexpr std::size_t kCloneFileLimit = kCloneFixedSize + 0xFFFF;

// Runs once during static initialisation and installs the runner that the window's Clone button
// calls.
const bool kRunnerSet = [] {
    SetCloneDialogRunner([](QWidget* parent, std::uint8_t session, std::uint8_t modelClass,
                            std::uint16_t baseYear, bool guarded) {
        // A dialog of the window: the window's close ends it before the window goes.
        CQV7_CloneDialog dialog(session, modelClass, baseYear, parent, guarded);
        // DoModal blocks until the dialog ends, so Outcome is read only after the last transfer
        // has posted its result.
        dialog.DoModal();
        return dialog.Outcome();
    });
    return true;
}();

} // namespace

// Only the path, Browse and Back start enabled; both file buttons wait until UpdateButtons finds a
// path.
CQV7_CloneDialog::CQV7_CloneDialog(std::uint8_t session, std::uint8_t modelClass,
                                   std::uint16_t baseYear, QWidget* parent, bool guarded)
    : uikit::CDialog(parent), session_(session), modelClass_(modelClass), baseYear_(baseYear),
      guarded_(guarded), bridge_(this), worker_(std::make_shared<pluginsupport::CCommandWorker>()) {
    (void)kRunnerSet;
    group_ = new QGroupBox(this);
    uikit::SetControlId(group_, kIdCloneGroup);
    PlaceControl(group_, QRect(7, 7, 246, 32));
    path_ = new QLineEdit(this);
    uikit::SetControlId(path_, kIdClonePath);
    PlaceControl(path_, QRect(14, 19, 200, 14));
    browse_ = new QPushButton(this);
    uikit::SetControlId(browse_, kIdCloneBrowse);
    PlaceControl(browse_, QRect(218, 19, 28, 14));
    progress_ = new QProgressBar(this);
    uikit::SetControlId(progress_, kIdCloneProgress);
    progress_->setTextVisible(false);
    PlaceControl(progress_, QRect(7, 46, 246, 10));
    toFile_ = new QPushButton(this);
    uikit::SetControlId(toFile_, kIdCloneToFile);
    PlaceControl(toFile_, QRect(7, 63, 64, 14));
    fromFile_ = new QPushButton(this);
    uikit::SetControlId(fromFile_, kIdCloneFromFile);
    PlaceControl(fromFile_, QRect(78, 63, 64, 14));
    back_ = new QPushButton(this);
    uikit::SetControlId(back_, kIdCloneBack);
    PlaceControl(back_, QRect(189, 63, 64, 14));
    ValidatorResources().ApplyDialogTexts(this, kCloneTemplate);
    SetTemplateSize(260, 84);

    connect(path_, &QLineEdit::textEdited, this, [this] { UpdateButtons(); });
    connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(toFile_, &QPushButton::clicked, this, [this] { OnCloneToFile(); });
    connect(fromFile_, &QPushButton::clicked, this, [this] { OnCloneFromFile(); });
    connect(back_, &QPushButton::clicked, this, [this] { OnCancel(); });

    group_->setEnabled(true);
    path_->setEnabled(true);
    browse_->setEnabled(true);
    back_->setEnabled(true);
    toFile_->setEnabled(false);
    fromFile_->setEnabled(false);
    progress_->setEnabled(false);
}

// The bridge is detached before the worker is joined.
CQV7_CloneDialog::~CQV7_CloneDialog() {
    bridge_.Detach();
    worker_->Join();
}

// Clone To File needs only a non-empty path, because it may create the file; Clone From File also
// needs an existing regular file. For example, a directory's path enables To File and leaves From
// File off. The progress bar is zeroed and greyed so that the next transfer starts empty.
void CQV7_CloneDialog::UpdateButtons() {
    const QString path = path_->text();
    toFile_->setEnabled(!path.isEmpty());
    fromFile_->setEnabled(!path.isEmpty() && QFileInfo(path).isFile());
    group_->setEnabled(true);
    path_->setEnabled(true);
    browse_->setEnabled(true);
    back_->setEnabled(true);
    progress_->setRange(0, static_cast<int>(kCloneProgressRange));
    progress_->setValue(0);
    progress_->setEnabled(false);
}

void CQV7_CloneDialog::OnBrowse() {
    uikit::FileDialogRequest request;
    request.owner = this;
    request.filter = Text(kIdsCloneFilter);
    request.defaultExtension = QStringLiteral("qvd");
    request.confirmOverwrite = false;
    // The file need not exist yet: it may be the one Clone To File is about to write.
    const std::optional<QString> chosen = uikit::GetSaveFileName(request);
    if (chosen) {
        path_->setText(*chosen);
        UpdateButtons();
    }
}

void CQV7_CloneDialog::BeginTransfer() {
    transferring_ = true;
    group_->setEnabled(false);
    path_->setEnabled(false);
    browse_->setEnabled(false);
    toFile_->setEnabled(false);
    fromFile_->setEnabled(false);
    back_->setEnabled(false);
    progress_->setEnabled(true);
    progress_->setRange(0, static_cast<int>(kCloneProgressRange));
    progress_->setValue(0);
    progressCount_ = 0;
}

// Counts accumulate past the range, but the bar is clamped. With a range of 100, two posts of 60
// leave progressCount_ at 120 and the bar at 100.
void CQV7_CloneDialog::AdvanceProgress(unsigned count) {
    progressCount_ += count;
    progress_->setValue(static_cast<int>(std::min(progressCount_, kCloneProgressRange)));
}

// Back does nothing mid-transfer, so the dialog cannot end while a step still owns the session.
void CQV7_CloneDialog::OnCancel() {
    if (!transferring_) {
        uikit::CDialog::OnCancel();
    }
}

// The closure holds its own shared_ptr to the worker, so the window's close can still join it
// after the dialog has been destroyed.
std::function<void()> CQV7_CloneDialog::CloseWork() {
    closing_ = true;
    return [worker = worker_] { worker->Join(); };
}

void CQV7_CloneDialog::RunOnWorker(std::function<void()> work) {
    // After the close began, no new step starts; the transfer just returns to idle without a
    // message.
    if (closing_) {
        EndTransfer(0); // the session ends with the window
        return;
    }
    // Joining first keeps one step on the worker at a time, in the order they were asked.
    worker_->Join(); // the previous step has posted its result already
    worker_->Run(std::move(work));
}

// The callback runs on the worker. Each count is posted to the dialog's thread, which is the only
// place the bar is touched.
CloneProgress CQV7_CloneDialog::ProgressPoster() {
    const uikit::CUiBridge bridge = bridge_;
    return
        [this, bridge](unsigned count) { bridge.Post([this, count] { AdvanceProgress(count); }); };
}

void CQV7_CloneDialog::EndTransfer(std::uint32_t message) {
    if (message != 0) {
        uikit::MessageBox(this, ValidatorResources(), message);
    }
    transferring_ = false;
    UpdateButtons();
}

bool CQV7_CloneDialog::Ask(std::uint32_t question) {
    return uikit::MessageBox(this, ValidatorResources(), question, uikit::MsgButtons::OkCancel) ==
           uikit::IDOK;
}

// The path and source are copied into the step, so later edits to the line edit cannot reach the
// worker.
void CQV7_CloneDialog::OnCloneToFile() {
    const std::string path = path_->text().toStdString();
    if (path.empty() || transferring_) {
        return;
    }
    BeginTransfer();
    const CloneSource source{session_, modelClass_};
    const CloneProgress progress = ProgressPoster();
    const uikit::CUiBridge bridge = bridge_;
    RunOnWorker([this, source, path, progress, bridge] {
        const std::uint32_t message = CloneToFile(source, path, progress);
        bridge.Post([this, message] { EndTransfer(message); });
    });
}

// The guard is built on this thread, but it looks at the line only on the worker, inside Admits.
void CQV7_CloneDialog::OnCloneFromFile() {
    if (path_->text().isEmpty() || transferring_) {
        return;
    }
    BeginTransfer();
    const std::uint8_t session = session_;
    const uikit::CUiBridge bridge = bridge_;
    // This clone's own guard: its first look finds the validator on the line now, the one the
    // file is for, whatever an earlier clone of this dialog met.
    const std::shared_ptr<CUnitGuard> unit =
        guarded_ ? std::make_shared<CUnitGuard>(session_, baseYear_, std::nullopt) : nullptr;
    // A null unit means an unguarded dialog. read is false when the guard refuses or the receiver
    // cannot be read, and both end with the same error.
    RunOnWorker([this, session, bridge, unit] {
        auto receiver = std::make_shared<CloneReceiver>();
        // No validator answering the look is a receiver that cannot be read.
        const bool read = (!unit || unit->Admits()) && ReadCloneReceiver(session, *receiver);
        bridge.Post([this, read, receiver, unit] {
            // Recorded before any question, so Outcome names the validator this clone was for even
            // if it goes no further.
            outcome_ = {unit ? unit->ForSerial() : std::nullopt, false};
            if (!read) {
                EndTransfer(kIdsErrorExecuting);
            } else {
                CheckFileAndWrite(*receiver, unit);
            }
        });
    });
}

// Checked at the start of the file step and again after the questions, because a modal question
// can be up while the close begins.
bool CQV7_CloneDialog::StoppedByClose() {
    if (!closing_) {
        return false;
    }
    // The window closes between the steps: no question over it, and the user hears that
    // nothing of the file was written into the device.
    uikit::MessageBox(this,
                      pluginsupport::SupportString(pluginsupport::SupportText::ChangeNotCarriedOut)
                          .arg(CommandName(fromFile_)),
                      uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    EndTransfer(0);
    return true;
}

void CQV7_CloneDialog::CheckFileAndWrite(const CloneReceiver& receiver,
                                         std::shared_ptr<CUnitGuard> unit) {
    if (StoppedByClose()) {
        return;
    }
    // The read asks for at most one byte more than the largest clone file can be.
    const auto bytes = ReadFileBytes(path_->text().toStdString(), kCloneFileLimit + 1);
    if (!bytes) {
        EndTransfer(kIdsErrorOpeningFile);
        return;
    }
    // The whole file is checked before anything is written into the device.
    auto file = std::make_shared<DecodedClone>();
    if (auto decoded = DecodeCloneFile(*bytes)) {
        *file = std::move(*decoded);
    } else {
        EndTransfer(kIdsErrorReadingFile);
        return;
    }
    // The channel-type question comes before the checksum check, and a mismatched checksum ends
    // with its own message. The remaining questions short-circuit: the first Cancel ends the
    // transfer silently and skips the rest.
    const CloneQuestions questions = QuestionsFor(*file, receiver);
    if (questions.otherChannelType && !Ask(kIdsOtherChannelType)) {
        EndTransfer(0);
        return;
    }
    if (!file->SumMatches()) {
        EndTransfer(kIdsWrongChecksum);
        return;
    }
    if ((questions.otherFirmware && !Ask(kIdsOtherFirmware)) ||
        (questions.otherProduct && !Ask(kIdsOtherProduct)) ||
        (questions.otherLength && !Ask(kIdsOtherLength))) {
        EndTransfer(0);
        return;
    }
    if (StoppedByClose()) {
        return; // closed while a question was up
    }
    const std::uint8_t session = session_;
    const std::uint16_t baseYear = baseYear_;
    const CloneProgress progress = ProgressPoster();
    const uikit::CUiBridge bridge = bridge_;
    if (unit) {
        unit->RequireCheck(); // the validator may have been swapped while a question was up
    }
    // The decoded file and the receiver travel as shared copies, so the worker keeps them valid
    // after this step returns.
    RunOnWorker([this, session, baseYear, file, receiver, progress, bridge, unit] {
        const std::uint32_t message =
            WriteCloneFile(session, baseYear, *file, receiver, progress, unit.get());
        bridge.Post([this, message, unit] {
            // A refusal replaces the write's own message. lastRefused tells the window's OnClone
            // to read the line again instead of sending its reset.
            if (unit && unit->Refused()) {
                outcome_.lastRefused = true;
                uikit::MessageBox(this, CQV7MainDialog::UnitRefusedText(*unit),
                                  uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
                EndTransfer(0);
                return;
            }
            EndTransfer(message);
        });
    });
}

} // namespace qv4hd
