// The change-giver window's buttons: write, read, save as, load from and the audit report.
#include <filesystem>

#include "files/AuditReport.h"
#include "files/DeviceDisk.h"
#include "files/EvaDtsAuditFile.h"
#include "platform/path_text.h"
#include "ui/KGMainDialog.h"
#include "ui/KGResources.h"
#include "ui/KGTabCtrl.h"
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
    const BeforeStore before = BeforeStoring();
    // A refused value stops the write: a file with half of the user's edits is worse than none.
    if (!PagesToImage() || (link_.AsksBeforeWriting() && !Confirm(kIdsAskModifyConnectedDevice)) ||
        !WriteAndShow()) {
        PutBack(before);
    }
}

bool CKGMainDialog::WriteAndShow() {
    FileOutcome outcome;
    if (!WriteAsked(file_, outcome)) {
        return false;
    }
    if (!outcome.ok) {
        // Nothing (or nothing whole) reached the file: the image goes back as No puts it back,
        // so that amounts carried to other decimals are not carried a second time.
        Report(outcome);
        return false;
    }
    ShowWritten(outcome);
    return true;
}

CKGMainDialog::BeforeStore CKGMainDialog::BeforeStoring() const {
    BeforeStore before{Image(), {}, fills_};
    for (CKGPage* page : tab_->BuiltPages()) {
        before.remembered.emplace_back(page, page->RememberedValues());
    }
    return before;
}

void CKGMainDialog::PutBack(const BeforeStore& before) {
    // The pages' controls still show what the user left in them; the image goes back to what
    // they were shown from, so that the next store takes each amount from where it was.
    if (fills_ != before.fills) {
        return;
    }
    Image() = before.image;
    for (const auto& [page, remembered] : before.remembered) {
        page->PutBackRemembered(remembered);
    }
    for (CKGPage* page : tab_->BuiltPages()) {
        page->ImagePutBack();
    }
}

bool CKGMainDialog::WriteAsked(CKGConfigFile& target, FileOutcome& outcome) {
    // Whatever the window believes of its disk (connected or not, a device or a file window),
    // the file is looked at as it is written: another device's configuration is never written
    // over without a Yes.
    outcome = target.WriteConfiguration(SerialInFile{OwnSerial()});
    while (outcome.otherDevice) {
        if (!AskWriteOtherDevice(target.Path(), *outcome.otherDevice)) {
            return false;
        }
        // Yes is for the configuration asked about: another one found now is asked about anew.
        outcome = target.WriteConfiguration(outcome.otherDevice);
    }
    return true;
}

bool CKGMainDialog::AskWriteOtherDevice(const std::string& path, const SerialInFile& found) {
    const QString theirs = found.serial ? QString::number(*found.serial) : Text(kIdsSerialUnknown);
    const QString question =
        Text(kIdsAskWriteOtherDevice)
            .arg(theirs, QString::number(OwnSerial()), QString::fromStdString(path));
    const bool yes = uikit::MessageBox(MessageOwner(), question, uikit::MsgButtons::YesNo,
                                       uikit::MsgIcon::Warning) == uikit::IDYES;
    return yes && !IsClosing();
}

void CKGMainDialog::ShowWritten(const FileOutcome& outcome) {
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
    const BeforeStore before = BeforeStoring();
    if (!PagesToImage()) {
        PutBack(before);
        return;
    }
    uikit::FileDialogRequest request = ImageFileRequest(this);
    request.confirmOverwrite = false;
    const std::optional<QString> chosen = uikit::GetSaveFileName(request);
    if (!chosen) {
        PutBack(before);
        return;
    }
    const std::string path = chosen->toStdString();
    if (const CKGMainDialog* other = windowOnFile != nullptr ? windowOnFile(path) : nullptr;
        other != nullptr && other != this) {
        uikit::MessageBox(MessageOwner(), Text(kIdsFileShownByAnotherWindow).arg(*chosen),
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        PutBack(before);
        return; // nothing written; the window keeps its file
    }
    // Onto its own file: a write, asked about as Write asks.
    if (SameFile(path, file_.Path())) {
        if ((link_.AsksBeforeWriting() && !Confirm(kIdsAskModifyConnectedDevice)) ||
            !WriteAndShow()) {
            PutBack(before);
        }
        return;
    }
    // Written first as a copy on that path: while a question about it is up, the disk's events
    // still look at the window's own file, which the window keeps when nothing is written.
    CKGConfigFile target = file_;
    target.SetPath(path, platform::LinkRule::Follow);
    FileOutcome outcome;
    if (!WriteAsked(target, outcome)) {
        PutBack(before);
        return;
    }
    if (!outcome.ok) {
        // Nothing (or nothing whole) was written there: the window stays on its own file, which
        // still holds what it held, and the pages keep their values.
        Report(outcome);
        PutBack(before);
        return;
    }
    // The image now lives in that file: a window that keeps writing there is no longer the
    // device's, and must neither ask about the device nor say it was reconnected.
    file_ = target;
    link_.BecomeFileWindow();
    ShowTarget();
    ShowWritten(outcome);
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
