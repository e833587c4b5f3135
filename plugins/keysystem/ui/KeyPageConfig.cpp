// The configuration-key path of the transponder-key page's "Write on Key!": the warning, the
// selection dialog, the builder, then one key after the other: the user is asked to put key k
// into the field, the key is read, its header and records are put in, and it is written. The
// bus token is held from the first key request to the last; each request runs on the command
// worker, each question on this thread, so the window keeps painting throughout.
#include "ui/KeyPage.h"

#include <memory>

#include <QLabel>

#include "model/KeyCommands.h"
#include "model/KeySystemTextIds.h"
#include "ui/ConfigKeyDialog.h"
#include "ui/KeySystemTexts.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"

namespace tolvane {

void CTLNKeyTabDialog::RunConfigurationPath(const KeyEdits& edits) {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    if (uikit::MessageBox(this, KeySystemResources(), kIdsConfigKeyWarning,
                          uikit::MsgButtons::OkCancel, uikit::MsgIcon::Warning) != uikit::IDOK) {
        return;
    }
    window->WhenBusTaken([this, window, edits] {
        Key().RememberConfigCodes(edits);
        const auto run = std::make_shared<CConfigKeyRun>(window->Models(), Key());
        window->ReleaseBus();

        CTLNKeyTabDialog_ConfigurationKeyDialog dialog(this, run->Reader(), run->Sources());
        selection_ = &dialog;
        const int answer = dialog.DoModal();
        selection_ = nullptr;
        if (answer != uikit::IDOK || dialog.RequiredKeys() == 0) {
            return;
        }
        status_->setText(Text(kIdsPleaseWait));
        window->ShowOutcome(QString());
        DisableControls();
        run->Build(dialog.Selection());
        window->WhenBusTaken([this, run] { WriteConfigurationKey(run, 1); });
    });
}

void CTLNKeyTabDialog::WriteConfigurationKey(std::shared_ptr<CConfigKeyRun> run, int k) {
    CTolvaneNewDialog* window = Window();
    const QString prompt =
        QStringLiteral("%1 %2 / %3").arg(Text(kIdsInsertConfigKey)).arg(k).arg(run->Count());
    if (uikit::MessageBox(this, prompt, uikit::MsgButtons::OkCancel, uikit::MsgIcon::Information) !=
        uikit::IDOK) {
        EndConfigurationWrite(kIdsConfigKeyCancelled, *run);
        return;
    }
    CKeyPageModel* key = &Key();
    // Reading the key in the field only reads: a close stops it.
    window->RunOnReaderHoldingBus(
        [this, window, run, k, key](CProtocolManager& m) {
            const ConfigFieldRead read = run->ReadFieldKey(m, *key);
            return CTolvaneNewDialog::Continuation([this, window, run, k, key, read] {
                if (!read.ok) {
                    EndConfigurationWrite(kIdsConfigKeyReadError, *run);
                    return;
                }
                if (read.field.holdsMoney) {
                    const QString question =
                        Text(kIdsConfigKeyOverwriteMoney)
                            .arg(Text(kIdsPrivilegeFirst +
                                      static_cast<std::uint32_t>(read.privilege)));
                    if (uikit::MessageBox(this, question, uikit::MsgButtons::YesNo,
                                          uikit::MsgIcon::Question) != uikit::IDYES) {
                        EndConfigurationWrite(kIdsConfigKeyCancelled, *run);
                        return;
                    }
                }
                window->RunOnReaderHoldingBus([this, run, k, key](CProtocolManager& m) {
                    const bool ok = run->WriteKey(m, *key, k);
                    return CTolvaneNewDialog::Continuation([this, run, k, ok] {
                        if (!ok) {
                            EndConfigurationWrite(kIdsConfigKeyWriteError, *run);
                        } else if (k == run->Count()) {
                            EndConfigurationWrite(kIdsConfigKeyDone, *run);
                        } else {
                            WriteConfigurationKey(run, k + 1);
                        }
                    });
                });
            });
        },
        CTolvaneNewDialog::Exchange::Read);
}

void CTLNKeyTabDialog::EndConfigurationWrite(std::uint32_t messageId, const CConfigKeyRun& run) {
    CTolvaneNewDialog* window = Window();
    if (messageId == kIdsConfigKeyCancelled) {
        uikit::MessageBox(this, Text(kIdsConfigKeyCancelled).arg(run.Written()).arg(run.Count()),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Information);
    } else {
        uikit::MessageBox(this, KeySystemResources(), messageId, uikit::MsgButtons::Ok,
                          messageId == kIdsConfigKeyDone ? uikit::MsgIcon::Information
                                                         : uikit::MsgIcon::Warning);
    }
    EndKeyOperation(); // touches the model: before the token goes
    window->ReleaseBus();
}

} // namespace tolvane
