// The configuration-key path of the transponder-key page's "Write on Key!": the warning, the
// selection dialog, the builder, then one key after the other: the user is asked to put key k
// into the field, the key is read, its header and records are put in, and it is written. The
// bus token is held from the first key request to the last; each request runs on the command
// worker, each question on this thread, so the window keeps painting throughout.
#include "ui/KeyPage.h"

#include <memory>

#include <QLabel>

#include <pluginsupport/TransponderBanks.h>

#include "model/ConfigKeyPages.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderModels.h"
#include "protocol/ProtocolManager.h"
#include "ui/ConfigKeyDialog.h"
#include "ui/KeySystemTexts.h"
#include "ui/TolvaneNewDialog.h"
#include "uikit/message_box.h"

namespace tolvane {
namespace {

constexpr ReaderWait kWaitConfigKey{2500, 100};

} // namespace

// One run of the writer: the built keys and their header; it lives in the steps'
// continuations.
struct ConfigKeyRun {
    CConfigKeyData data{false};
    ConfigKeyHeader header;
    bool modBus = false;
    int count = 0;
};

void CTLNKeyTabDialog::RunConfigurationPath(const KeyEdits& edits) {
    CTolvaneNewDialog* window = Window();
    if (window == nullptr) {
        return;
    }
    if (uikit::MessageBox(this, KeySystemResources(), kIdsConfigKeyWarning,
                          uikit::MsgButtons::OkCancel, uikit::MsgIcon::Warning) != uikit::IDOK) {
        return;
    }
    Key().RememberConfigCodes(edits);
    window->WhenBusTaken([this, window] {
        const auto pages =
            std::make_shared<ConfigKeyPages>(SnapshotConfigKeyPages(window->Models()));
        const ReaderContext& rc = Key().Reader();
        ConfigKeyReader reader;
        reader.deviceKind = rc.deviceKind;
        reader.mode = rc.operatingMode;
        reader.extendedReader = rc.extendedReader;
        reader.priceLines = rc.priceLines;
        reader.blackListSize = rc.keyBlackListSize;
        reader.decimals = rc.currencyDecimals;
        ConfigKeyHeader header;
        header.keyType = Key().ConfigKeyType();
        header.operatorCode = Key().ConfigOperator();
        header.locationCode = Key().ConfigLocation();
        header.machineCode = Key().ConfigMachine();
        window->ReleaseBus();

        CTLNKeyTabDialog_ConfigurationKeyDialog dialog(this, reader, pages->Sources());
        selection_ = &dialog;
        const int answer = dialog.DoModal();
        selection_ = nullptr;
        if (answer != uikit::IDOK || dialog.RequiredKeys() == 0) {
            return;
        }
        status_->setText(Text(kIdsPleaseWait));
        DisableControls();
        auto run = std::make_shared<ConfigKeyRun>();
        run->data = BuildConfigurationData(reader, dialog.Selection(), pages->Sources());
        run->header = header;
        run->modBus = reader.IsModBus();
        run->count = run->data.Keys();
        window->WhenBusTaken([this, run] { WriteConfigurationKey(run, 1, 0); });
    });
}

void CTLNKeyTabDialog::WriteConfigurationKey(std::shared_ptr<ConfigKeyRun> run, int k,
                                             int written) {
    CTolvaneNewDialog* window = Window();
    const QString prompt =
        QStringLiteral("%1 %2 / %3").arg(Text(kIdsInsertConfigKey)).arg(k).arg(run->count);
    if (uikit::MessageBox(this, prompt, uikit::MsgButtons::OkCancel, uikit::MsgIcon::Information) !=
        uikit::IDOK) {
        EndConfigurationWrite(kIdsConfigKeyCancelled, written, run->count);
        return;
    }
    CTransponderBanks* image = &Key().KeyImage();
    window->RunOnReaderHoldingBus([this, window, run, k, written, image](CProtocolManager& m) {
        const bool read =
            m.ReadConfigurationKey(kWaitConfigKey.timeoutMs, kWaitConfigKey.stepMs, image) != 0;
        return CTolvaneNewDialog::Continuation([this, window, run, k, written, image, read] {
            if (!read) {
                EndConfigurationWrite(kIdsConfigKeyReadError, written, run->count);
                return;
            }
            const FieldKey field = InspectFieldKey(*image, run->modBus);
            if (field.holdsMoney) {
                const Privilege p = DescribeKeyType(field.type, Key().ReaderKind()).privilege;
                const QString question =
                    Text(kIdsConfigKeyOverwriteMoney)
                        .arg(Text(kIdsPrivilegeFirst + static_cast<std::uint32_t>(p)));
                if (uikit::MessageBox(this, question, uikit::MsgButtons::YesNo,
                                      uikit::MsgIcon::Question) != uikit::IDYES) {
                    EndConfigurationWrite(kIdsConfigKeyCancelled, written, run->count);
                    return;
                }
            }
            PrepareConfigurationKey(*image, run->data, k - 1, run->header, run->modBus);
            window->RunOnReaderHoldingBus([this, run, k, written, image](CProtocolManager& m) {
                const bool ok = m.WriteConfigurationKey(kWaitConfigKey.timeoutMs,
                                                        kWaitConfigKey.stepMs, image) != 0;
                return CTolvaneNewDialog::Continuation([this, run, k, written, ok] {
                    if (!ok) {
                        EndConfigurationWrite(kIdsConfigKeyWriteError, written, run->count);
                    } else if (k == run->count) {
                        EndConfigurationWrite(kIdsConfigKeyDone, written + 1, run->count);
                    } else {
                        WriteConfigurationKey(run, k + 1, written + 1);
                    }
                });
            });
        });
    });
}

void CTLNKeyTabDialog::EndConfigurationWrite(std::uint32_t messageId, int written, int count) {
    CTolvaneNewDialog* window = Window();
    if (messageId == kIdsConfigKeyCancelled) {
        uikit::MessageBox(this, Text(kIdsConfigKeyCancelled).arg(written).arg(count),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Information);
    } else {
        uikit::MessageBox(this, KeySystemResources(), messageId, uikit::MsgButtons::Ok,
                          messageId == kIdsConfigKeyDone ? uikit::MsgIcon::Information
                                                         : uikit::MsgIcon::Warning);
    }
    window->ReleaseBus();
    EndKeyOperation();
}

} // namespace tolvane
