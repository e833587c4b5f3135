// The change-giver window: construction, placement, status bar, pages, the device's comings
// and goings, and destruction. The buttons are in KGMainDialogButtons.cpp.
#include "ui/KGMainDialog.h"

#include <algorithm>
#include <filesystem>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "files/DeviceDisk.h"
#include "model/ImageAmounts.h"
#include "model/StatusPanes.h"
#include "platform/volumes.h"
#include "ui/KGResources.h"
#include "ui/KGTabCtrl.h"
#include "ui/KGTextIds.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace cambiora {
namespace {

constexpr int kPaneWidths[kStatusPaneCount] = {120, 100, 100, 0};
constexpr std::uint32_t kPaneIndicators[kStatusPaneCount] = {
    kIdsIndicatorDevice, kIdsIndicatorSerial, kIdsIndicatorFirmware, kIdsIndicatorPath};

// The window's size in dialog units.
constexpr int kTemplateWidth = 616;
constexpr int kTemplateHeight = 378;

} // namespace

CKGMainDialog::CKGMainDialog(const CKGPageSet& pages) {
    auto* layout = new QVBoxLayout(this);
    tab_ = new CKGTabCtrl(*this, pages);
    layout->addWidget(tab_, 1);
    auto* buttons = new QHBoxLayout;
    const auto addButton = [this, buttons](int id, void (CKGMainDialog::*handler)()) {
        auto* button = new QPushButton(this);
        uikit::SetControlId(button, id);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    addButton(kWindowAudit, &CKGMainDialog::OnAudit);
    addButton(kWindowLoadFrom, &CKGMainDialog::OnLoadFrom);
    addButton(kWindowSaveAs, &CKGMainDialog::OnSaveAs);
    buttons->addStretch(1);
    addButton(kWindowRead, &CKGMainDialog::OnRead);
    addButton(kWindowWrite, &CKGMainDialog::OnWrite);
    addButton(kWindowCancel, &CKGMainDialog::OnCancel);
    layout->addLayout(buttons);
    // Only the window's own controls carry texts of this template; the pages have their own.
    KGResources().ApplyDialogTexts(this, kWindowTemplate);
    CreateStatusBar();
    SetStatusBar(statusBar_);
    tab_->SetOnKGPageBuilt([this](CKGPage& page) { OnPageBuilt(page); });
    tab_->InsertPages();
    SetTemplateSize(kTemplateWidth, kTemplateHeight);
}

CKGMainDialog::~CKGMainDialog() {
    EndWorkers(); // the watcher posts to this window
    LeaveList();
    watcher_.reset();
}

void CKGMainDialog::SetFile(const std::string& path, bool onDevice) {
    file_.SetPath(path, onDevice ? platform::LinkRule::Refuse : platform::LinkRule::Follow);
    link_ = CKGDeviceLink(onDevice, 0);
    ShowTarget();
}

void CKGMainDialog::SetMissing(bool missing) {
    missing_ = missing;
    ShowTarget();
}

void CKGMainDialog::ShowTarget() {
    const QString name = KGResources().DialogText(kWindowTemplate, 0);
    QPushButton* write = Button(kWindowWrite);
    QPushButton* read = Button(kWindowRead);
    if (link_.OpenedFromDevice()) {
        setWindowTitle(missing_ ? Text(kIdsCaptionDeviceMissing).arg(name) : name);
        write->setText(KGResources().DialogText(kWindowTemplate, kWindowWrite));
        read->setText(KGResources().DialogText(kWindowTemplate, kWindowRead));
        write->setToolTip({});
        read->setToolTip({});
    } else {
        const QString path = QString::fromStdString(file_.Path());
        setWindowTitle(
            Text(kIdsCaptionOnFile)
                .arg(name, QString::fromStdString(std::filesystem::path(file_.Path()).filename())));
        write->setText(Text(kIdsWriteToFile));
        read->setText(Text(kIdsReadFromFile));
        write->setToolTip(path);
        read->setToolTip(path);
    }
    // While the disk is away there is nothing to write to, and a read would only offer to
    // create a new file where the disk was.
    write->setEnabled(!missing_);
    read->setEnabled(!missing_);
}

void CKGMainDialog::CreateStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    for (std::size_t i = 0; i < kStatusPaneCount; ++i) {
        auto* pane = new QLabel(Text(kPaneIndicators[i]), statusBar_);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        if (kPaneWidths[i] > 0) {
            pane->setMinimumWidth(kPaneWidths[i]);
            statusBar_->addWidget(pane);
        } else {
            statusBar_->addWidget(pane, 1);
        }
        panes_[i] = pane;
    }
}

void CKGMainDialog::BeforeShow() {
    const uikit::CUiBridge bridge = Bridge();
    watcher_ = std::make_unique<platform::CVolumeWatcher>(
        [this, bridge](platform::VolumeEvent event, const platform::RemovableVolume&) {
            // Runs on the watcher's thread: only the window's thread touches the window, and
            // nothing posted reaches a window that is gone.
            bridge.Post([this, event] { OnVolumeEvent(event); });
        },
        watchInterval_);
    if (watcher_->Start()) {
        // Stopped and joined on the close path's helper thread.
        AddWorker([watcher = watcher_.get()] { watcher->Stop(); });
    } else {
        watcher_.reset();
        uikit::MessageBox(HostFrame(), KGResources(), kIdsCannotRegisterNotifications,
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
    UpdateStatusBar();
    ImageToPages();
    ShowTarget();
}

bool CKGMainDialog::WatchingVolumes() const {
    // Once closing, the helper thread stops the watcher: it is not looked at any more here.
    return !IsClosing() && watcher_ && watcher_->IsRunning();
}

CKGPage* CKGMainDialog::Page(KGPageSlot slot) const {
    return tab_->Page(slot);
}

CKGPage* CKGMainDialog::BuiltPage(KGPageSlot slot) const {
    return tab_->BuiltPage(slot);
}

void CKGMainDialog::OnPageBuilt(CKGPage& page) {
    page.SetMainWindow(this);
    // A page built after the pages were filled shows the image as the others do; the image
    // holds what it would have shown since, as every rule that rewrites another page's
    // fields writes them into the image too.
    if (pagesFilled_) {
        page.ImageToControls();
        page.RememberShownValues();
    }
}

QPushButton* CKGMainDialog::Button(int controlId) const {
    return qobject_cast<QPushButton*>(uikit::FindControl(this, controlId));
}

bool CKGMainDialog::PagesToImage() {
    // Every page shows its amounts at the decimals the image holds now and stores them at
    // those the Status page, stored first, put in: a changed Decimals keeps each amount's value.
    const unsigned shownAt = Image().Decimals();
    const std::uint64_t fills = fills_;
    CKGPage* refused = nullptr;
    for (KGPageSlot slot : kKGPageOrder) {
        CKGPage* page = tab_->BuiltPage(slot);
        if (page == nullptr) {
            page = StoreUnbuiltPage(slot, shownAt);
            if (page == nullptr) {
                continue;
            }
        }
        // The other pages are stored all the same: what they took is in the image.
        if (page->ControlsToImage()) {
            page->RememberShownValues();
        } else if (refused == nullptr) {
            refused = page;
        }
        if (fills_ != fills) {
            // The configuration was read again while a refusal was up: the image and the pages
            // hold the file's values now, at its decimals, and nothing of this store is left
            // to carry over. Storing the pages after it would carry their amounts again.
            return false;
        }
    }
    if (refused != nullptr) {
        tab_->SelectPage(refused);
        return false;
    }
    return true;
}

CKGPage* CKGMainDialog::StoreUnbuiltPage(KGPageSlot slot, unsigned shownAt) {
    // A page never built holds no edits: the image holds what it would show, and what its
    // store would make of that is worked out on the image without building it.
    if (cambiora::StoreUnbuiltPage(Image(), slot, shownAt) || !tab_->HasPage(slot)) {
        return nullptr;
    }
    // One of its amounts no longer fits its field at the new decimals: the page is built
    // showing the amounts as they were shown until now, and its own store refuses the one
    // that does not fit, as it refuses a typed one, so the user sees it and corrects it there.
    const std::uint8_t decimals = Image().Decimals();
    Image().SetU8(image::kDecimals, static_cast<std::uint8_t>(shownAt));
    CKGPage* page = tab_->Page(slot);
    if (page != nullptr && !pagesFilled_) {
        page->ImageToControls();
        page->RememberShownValues();
    }
    Image().SetU8(image::kDecimals, decimals);
    return page;
}

void CKGMainDialog::ImageToPages() {
    pagesFilled_ = true;
    ++fills_;
    for (CKGPage* page : tab_->BuiltPages()) {
        page->ImageToControls();
        page->RememberShownValues();
        page->update();
    }
}

void CKGMainDialog::UpdateStatusBar() {
    const auto texts = StatusPaneTexts(Image(), link_.Connected(), file_.Path(), ResourceLookup());
    for (std::size_t i = 0; i < kStatusPaneCount; ++i) {
        panes_[i]->setText(QString::fromStdString(texts[i]));
    }
    statusBar_->update();
}

bool CKGMainDialog::HoldsUnsavedChanges() const {
    for (const CKGPage* page : tab_->BuiltPages()) {
        if (page->HoldsChanges()) {
            return true;
        }
    }
    return !(Image() == inFile_);
}

bool CKGMainDialog::ReadConfiguration() {
    const FileOutcome outcome = file_.ReadConfiguration(Asker());
    Report(outcome);
    if (outcome.ok) {
        FileInSync();
        if (link_.Connected()) {
            link_.SetDeviceSerial(file_.RememberedSerial());
        }
    }
    return outcome.ok;
}

bool CKGMainDialog::FileExists() const {
    std::error_code ec;
    return std::filesystem::exists(file_.Path(), ec);
}

FileProbe CKGMainDialog::ProbeFile() const {
    FileProbe probe;
    probe.readable = CanOpenFile(file_.Path());
    if (probe.readable) {
        probe.serial = ReadFileSerial(file_.Path());
    }
    return probe;
}

std::optional<std::uint32_t> CKGMainDialog::ArrivalMessage(const FileProbe& probe) {
    if (!link_.OpenedFromDevice()) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> message = link_.OnArrival(probe);
    // The window's watcher may have heard of the arrival first: it reconnected the device
    // and kept its message for this question.
    if (!message && link_.Connected()) {
        return kIdsDeviceReconnected;
    }
    return message;
}

bool CKGMainDialog::AskRereadOverChanges() {
    // One box about the device that came back: what came back, and that reading it again
    // loses the changes. The window's own arrival message is not shown on top of it.
    askingAfterArrival_ = true;
    bool reread = false;
    for (;;) {
        const FileProbe asked = ProbeFile();
        if (const auto arrived = ArrivalMessage(asked)) {
            const QString question = Text(kIdsArrivalAskChangesLost).arg(Text(*arrived));
            reread = uikit::MessageBox(MessageOwner(), question, uikit::MsgButtons::YesNo,
                                       uikit::MsgIcon::Warning) == uikit::IDYES;
        } else {
            reread = Confirm(kIdsAskChangesLost);
        }
        // The answer is for the file the question named. A device window whose disk holds
        // another configuration by now (swapped while the box was up) asks what matches it.
        const FileProbe now = ProbeFile();
        const bool sameFile = now.readable == asked.readable && now.serial == asked.serial;
        if (IsClosing() || missing_ || !FileExists() || !link_.OpenedFromDevice() || sameFile) {
            break;
        }
    }
    askingAfterArrival_ = false;
    // Every return of the file told while the question was up is answered by it.
    std::erase_if(diskNotices_,
                  [](const DiskNotice& n) { return n.kind == DiskNotice::Kind::FileBack; });
    return reread;
}

CKGMainDialog::Reread CKGMainDialog::RereadAfterArrival() {
    // A window closed while it asked (the host's exit sweep) reads nothing more: it is going. A
    // file that went again while it asked is not read either (a read would only offer to
    // create a new one where the disk was): its removal is told.
    if (HoldsUnsavedChanges() &&
        (!AskRereadOverChanges() || IsClosing() || missing_ || !FileExists())) {
        UpdateStatusBar(); // the question may have found the device gone or another one
        return Reread::Kept;
    }
    if (!ReadConfiguration()) {
        return Reread::Failed;
    }
    UpdateStatusBar();
    ImageToPages();
    return Reread::Done;
}

void CKGMainDialog::OnVolumeEvent(platform::VolumeEvent event) {
    if (IsClosing() || !link_.OpenedFromDevice()) {
        return; // a window on a chosen file shows no device messages
    }
    const FileProbe probe = ProbeFile();
    std::optional<std::uint32_t> message;
    if (event == platform::VolumeEvent::Removal) {
        message = link_.OnRemoval(probe);
        if (!FileExists()) {
            SetMissing(true);
        }
    } else {
        message = link_.OnArrival(probe);
        // With unsaved changes the file's return is told by the question whether to read it
        // again (on screen, or waiting for its turn); a second box says nothing new.
        if (askingAfterArrival_ || ((missing_ || FileBackWaiting()) && HoldsUnsavedChanges())) {
            message.reset();
        }
    }
    UpdateStatusBar(); // the device may have gone or come back
    if (message) {
        TellDisk({DiskNotice::Kind::Message, *message});
    }
}

void CKGMainDialog::OnFileBack() {
    TellDisk({DiskNotice::Kind::FileBack});
}

void CKGMainDialog::TellDisk(DiskNotice notice) {
    // One return of the file waiting is enough: its turn reads the file as it is then.
    if (notice.kind == DiskNotice::Kind::FileBack && FileBackWaiting()) {
        return;
    }
    diskNotices_.push_back(notice);
    if (tellingDisk_) {
        return; // its turn comes once the box up now has been answered
    }
    tellingDisk_ = true;
    std::optional<std::uint32_t> told;
    // The window is never freed inside a box's loop; once it is closing it tells nothing more.
    while (!diskNotices_.empty() && !IsClosing()) {
        const DiskNotice next = diskNotices_.front();
        diskNotices_.pop_front();
        TellInTurn(next, told);
    }
    diskNotices_.clear();
    tellingDisk_ = false;
}

void CKGMainDialog::TellInTurn(const DiskNotice& notice, std::optional<std::uint32_t>& told) {
    if (notice.kind == DiskNotice::Kind::FileBack) {
        if (missing_ || !FileExists()) {
            return; // gone again meanwhile: its removal is told, nothing is read
        }
        told.reset();
        if (RereadAfterArrival() == Reread::Failed) {
            CloseWindow();
        }
        return;
    }
    if (told == notice.message || !link_.StillHolds(notice.message, ProbeFile())) {
        return;
    }
    told = notice.message;
    uikit::MessageBox(this, KGResources(), notice.message, uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Information);
}

bool CKGMainDialog::FileBackWaiting() const {
    return std::any_of(diskNotices_.begin(), diskNotices_.end(),
                       [](const DiskNotice& n) { return n.kind == DiskNotice::Kind::FileBack; });
}

bool CKGMainDialog::MayClose() {
    // Unsaved edits are not dropped without a word. A window that began to close while it
    // asked (a disk event run inside the question) closes all the same.
    return IsClosing() || !HoldsUnsavedChanges() || Confirm(kIdsAskChangesLost) || IsClosing();
}

void CKGMainDialog::OnOK() {
    OnCancel();
}

void CKGMainDialog::OnCancel() {
    if (MayClose()) {
        CloseWindow();
    }
}

bool CKGMainDialog::RequestClose() {
    if (!MayClose()) {
        return false;
    }
    CloseWindow();
    return true;
}

void CKGMainDialog::OnClosing(bool /*writing*/) {
    // Nothing here writes on a worker: the window only stops answering the device's events.
    LeaveList();
}

void CKGMainDialog::LeaveList() {
    if (leftList_ || !WasShown()) {
        return;
    }
    leftList_ = true;
    if (closeHook != nullptr) {
        closeHook(this);
    }
}

QWidget* CKGMainDialog::MessageOwner() {
    return WasShown() && isVisible() ? static_cast<QWidget*>(this) : HostFrame();
}

AskFn CKGMainDialog::Asker() {
    return [this](std::uint32_t question) { return Confirm(question); };
}

bool CKGMainDialog::Confirm(std::uint32_t questionId) {
    const bool ok =
        uikit::MessageBox(MessageOwner(), KGResources(), questionId, uikit::MsgButtons::OkCancel,
                          uikit::MsgIcon::Warning) == uikit::IDOK;
    // The window may have begun to close while the question was up: it then does nothing more
    // of what it asked about.
    return ok && !IsClosing();
}

void CKGMainDialog::Report(const FileOutcome& outcome) {
    if (outcome.message) {
        uikit::MessageBox(MessageOwner(), KGResources(), *outcome.message, uikit::MsgButtons::Ok,
                          outcome.ok ? uikit::MsgIcon::Information : uikit::MsgIcon::Warning);
    }
}

void CKGMainDialog::FileInSync() {
    inFile_ = Image();
}

std::uint32_t CKGMainDialog::OwnSerial() const {
    return link_.OpenedFromDevice() ? link_.DeviceSerial() : file_.RememberedSerial();
}

} // namespace cambiora
