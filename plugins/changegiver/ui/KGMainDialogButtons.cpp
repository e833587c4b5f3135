// The change-giver window's buttons: write, read, save as, load from and the audit report.
#include <filesystem>

#include "files/AuditReport.h"
#include "files/DeviceDisk.h"
#include "files/EvaDtsAuditFile.h"
#include "platform/path_text.h"
#include "ui/KGMainDialog.h"
#include "ui/KGResources.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/report_open.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

uikit::FileDialogRequest ImageFileRequest(QWidget* owner) {
    uikit::FileDialogRequest request;
    request.owner = owner;
    request.filter = Text(kIdsImageFileFilter);
    request.defaultExtension = QStringLiteral("kg6");
    return request;
}

} // namespace

void CKGMainDialog::OnWrite() {
    // A refused value stops the write: a file with half of the user's edits is worse than none.
    if (!PagesToImage()) {
        return;
    }
    if (link_.AsksBeforeWriting() && !Confirm(kIdsAskModifyConnectedDevice)) {
        return;
    }
    WriteAndShow();
}

void CKGMainDialog::WriteAndShow() {
    const FileOutcome outcome = file_.WriteConfiguration();
    if (outcome.ok) {
        FileInSync();
    }
    if (outcome.ok && !link_.OpenedFromDevice()) {
        // A window on a file says which file it wrote.
        uikit::MessageBox(MessageOwner(),
                          Text(kIdsSavedConfigurationTo).arg(QString::fromStdString(file_.Path())),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Information);
    } else {
        Report(outcome);
    }
    UpdateStatusBar();
    ImageToPages();
}

void CKGMainDialog::OnRead() {
    // Nothing to lose right after a read or a write: no question then.
    if (HoldsUnsavedChanges() && !Confirm(kIdsAskChangesLost)) {
        return;
    }
    if (ReadConfiguration()) {
        UpdateStatusBar();
        ImageToPages();
    }
}

void CKGMainDialog::OnSaveAs() {
    if (!PagesToImage()) {
        return;
    }
    uikit::FileDialogRequest request = ImageFileRequest(this);
    request.confirmOverwrite = false;
    const std::optional<QString> chosen = uikit::GetSaveFileName(request);
    if (!chosen) {
        return;
    }
    const std::string path = chosen->toStdString();
    if (const CKGMainDialog* other = windowOnFile != nullptr ? windowOnFile(path) : nullptr;
        other != nullptr && other != this) {
        uikit::MessageBox(MessageOwner(), Text(kIdsFileShownByAnotherWindow).arg(*chosen),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        return; // nothing written; the window keeps its file
    }
    // The image now lives in that file: a window that keeps writing there is no longer the
    // device's, and must neither ask about the device nor say it was reconnected.
    if (!SameFile(path, file_.Path())) {
        link_.BecomeFileWindow();
    }
    file_.SetPath(path, link_.OpenedFromDevice() ? platform::LinkRule::Refuse
                                                 : platform::LinkRule::Follow);
    ShowTarget();
    WriteAndShow();
}

void CKGMainDialog::OnLoadFrom() {
    if (!Confirm(kIdsAskChangesReplaced)) {
        return;
    }
    const std::optional<QString> chosen = uikit::GetOpenFileName(ImageFileRequest(this));
    if (!chosen) {
        return;
    }
    const FileOutcome outcome = file_.LoadFromFile(chosen->toStdString(), Asker());
    Report(outcome);
    if (outcome.ok) {
        UpdateStatusBar();
        ImageToPages();
    }
}

void CKGMainDialog::OnAudit() {
    uikit::FileDialogRequest request;
    request.owner = this;
    request.filter = Text(kIdsAuditFileFilter);
    request.defaultExtension = QStringLiteral("txt");
    request.maxBytes = kMaxAuditFileBytes;
    if (file_.Path().find('/') != std::string::npos) {
        request.initialFolder = QString::fromStdString(platform::DirectoryOf(file_.Path()));
    }
    const std::optional<QString> chosen = uikit::GetOpenFileName(request);
    if (!chosen) {
        return;
    }
    AuditReportOptions options;
    options.pluginFolder = platform::DirectoryOf(pluginPath);
    options.texts = ResourceLookup();
    const AuditReportOutcome outcome = BuildAuditReport(chosen->toStdString(), options);
    if (outcome.fileErrorCause) {
        uikit::MessageBox(this, QString::fromStdString(
                                    FileErrorCauseText(*outcome.fileErrorCause, options.texts)));
    }
    if (outcome.message) {
        uikit::MessageBox(this, KGResources(), *outcome.message);
    }
    if (!outcome.reportPath.empty()) {
        uikit::OpenWrittenReport(this, QString::fromStdString(outcome.reportPath));
    }
}

} // namespace cambiora
