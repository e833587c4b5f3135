// The configuration-key path of the transponder-key page's "Write on Key!": the warning, the
// selection dialog, the builder, then one key after the other: the user is asked to put key k
// into the field, and key k's turn reads the key in the field and writes its header and records
// onto it as one write, which a close carries out to its end. A key holding money is written
// only once the user agrees, and then only onto that key. The bus token is held from the first
// key request to the last; each turn runs on the command worker, each question on this thread,
// so the window keeps painting throughout. A closing window asks for no further key: the run
// ends and says how many keys were written.
#include "ui/KeyPage.h"

#include <memory>

#include <QLabel>
#include <QPushButton>

#include "model/KeyCommands.h"
#include "model/KeySystemTextIds.h"
#include "ui/ConfigKeyDialog.h"
#include "ui/KeySystemTexts.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"

namespace tolvane {

void CTLNKeyTabDialog::RunConfigurationPath(const KeyEdits& edits, std::uint32_t serial) {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    if (uikit::MessageBox(this, KeySystemResources(), kIdsConfigKeyWarning,
                          uikit::MsgButtons::OkCancel, uikit::MsgIcon::Warning) != uikit::IDOK) {
        return;
    }
    window->WhenBusTaken([this, window, edits, serial] {
        // The codes were typed for the key shown when "Write on Key!" was pressed.
        if (const std::uint32_t refused = KeyAskedAboutRefusal(Key(), serial); refused != 0) {
            window->ReleaseBus();
            SayNotAskedKey(refused, serial);
            return;
        }
        Key().RememberConfigCodes(edits);
        const auto run = std::make_shared<CConfigKeyRun>(window->Models(), Key());
        window->ReleaseBus();

        CTLNKeyTabDialog_ConfigurationKeyDialog dialog(this, run->Reader(), run->Sources());
        selection_ = &dialog;
        const int answer = dialog.DoModal();
        selection_ = nullptr;
        if (answer != uikit::IDOK || dialog.RequiredKeys() == 0 || window->IsClosing()) {
            return;
        }
        status_->setText(Text(kIdsPleaseWait));
        window->ShowOutcome(QString());
        DisableControls();
        run->Build(dialog.Selection());
        // Chosen: a close that begins while the run waits for the reader says how it ended.
        window->WhenBusTakenForChange(write_->text(),
                                      [this, run] { AskForConfigurationKey(run, 1); });
    });
}

void CTLNKeyTabDialog::AskForConfigurationKey(const std::shared_ptr<CConfigKeyRun>& run, int k) {
    const CTolvaneNewDialog* window = Window();
    const auto ask = [&] {
        const QString prompt =
            QStringLiteral("%1 %2 / %3").arg(Text(kIdsInsertConfigKey)).arg(k).arg(run->Count());
        return uikit::MessageBox(this, prompt, uikit::MsgButtons::OkCancel,
                                 uikit::MsgIcon::Information) == uikit::IDOK;
    };
    // A closing window asks for no key: nobody would put it in.
    if (window->IsClosing() || !ask() || window->IsClosing()) {
        EndConfigurationWrite(kIdsConfigKeyCancelled, *run);
        return;
    }
    WriteConfigurationKey(run, k, std::nullopt);
}

void CTLNKeyTabDialog::WriteConfigurationKey(const std::shared_ptr<CConfigKeyRun>& run, int k,
                                             std::optional<std::uint32_t> overwrite) {
    CKeyPageModel* key = &Key();
    CTolvaneNewDialog* window = Window();
    // The key's read is part of its write: a close lets both end.
    window->RunOnReaderHoldingBus(
        [this, window, run, k, key, overwrite](CProtocolManager& m) {
            const CConfigKeyRun::Turn turn = run->WriteFieldKey(m, *key, k, overwrite);
            if (turn.end == CConfigKeyRun::Turn::End::Written) {
                window->ChangeCompleted();
            }
            return CTolvaneNewDialog::Continuation([this, run, k, overwrite, turn] {
                AfterConfigurationKey(run, k, overwrite, turn);
            });
        },
        CTolvaneNewDialog::Exchange::Write);
}

void CTLNKeyTabDialog::AfterConfigurationKey(const std::shared_ptr<CConfigKeyRun>& run, int k,
                                             std::optional<std::uint32_t> overwrite,
                                             const CConfigKeyRun::Turn& turn) {
    using End = CConfigKeyRun::Turn::End;
    const CTolvaneNewDialog* window = Window();
    switch (turn.end) {
    case End::ReadError:
        EndConfigurationWrite(kIdsConfigKeyReadError, *run);
        return;
    case End::WriteError:
        EndConfigurationWrite(kIdsConfigKeyWriteError, *run);
        return;
    case End::Unconfirmed:
        EndConfigurationWrite(kIdsKeyWriteUnconfirmed, *run, turn.serial);
        return;
    case End::OtherKey:
        // The key asked for: the one the overwrite was agreed for, or else the one read.
        EndConfigurationWrite(kIdsKeyNotInField, *run, overwrite.value_or(turn.serial));
        return;
    case End::KeyLeft:
        // A key seen in its place may have been written: it is named.
        EndConfigurationWrite(turn.other ? kIdsKeyOtherMayBeWritten : kIdsKeyLeftDuringWrite, *run,
                              turn.serial, turn.other);
        return;
    case End::AskOverwrite: {
        if (window->IsClosing()) {
            EndConfigurationWrite(kIdsConfigKeyCancelled, *run);
            return;
        }
        const QString question =
            Text(kIdsConfigKeyOverwriteMoney)
                .arg(Text(kIdsPrivilegeFirst + static_cast<std::uint32_t>(turn.privilege)));
        if (uikit::MessageBox(this, question, uikit::MsgButtons::YesNo, uikit::MsgIcon::Question) !=
                uikit::IDYES ||
            window->IsClosing()) {
            EndConfigurationWrite(kIdsConfigKeyCancelled, *run);
            return;
        }
        // The answer was about this key: the write goes onto it, or nowhere.
        WriteConfigurationKey(run, k, turn.serial);
        return;
    }
    case End::Written:
        if (k == run->Count()) {
            EndConfigurationWrite(kIdsConfigKeyDone, *run);
        } else {
            AskForConfigurationKey(run, k + 1);
        }
        return;
    }
}

void CTLNKeyTabDialog::EndConfigurationWrite(std::uint32_t messageId, const CConfigKeyRun& run,
                                             std::uint32_t serial,
                                             std::optional<std::uint32_t> other) {
    CTolvaneNewDialog* window = Window();
    QString text = Text(messageId);
    if (messageId == kIdsConfigKeyCancelled) {
        text = text.arg(run.Written()).arg(run.Count());
    } else if (messageId == kIdsKeyNotInField || messageId == kIdsKeyLeftDuringWrite ||
               messageId == kIdsKeyWriteUnconfirmed) {
        text = text.arg(serial);
    } else if (messageId == kIdsKeyOtherMayBeWritten && other) {
        text = text.arg(serial).arg(*other);
    }
    const bool ended = messageId == kIdsConfigKeyDone || messageId == kIdsConfigKeyCancelled;
    uikit::MessageBox(SayOver(), text, uikit::MsgButtons::Ok,
                      ended ? uikit::MsgIcon::Information : uikit::MsgIcon::Warning);
    EndKeyOperation(); // touches the model: before the token goes
    window->ReleaseBus();
}

} // namespace tolvane
