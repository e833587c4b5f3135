// The key-system window's side of the poll cycle: the link the worker thread calls, and what
// the window does with each result on its own thread.
#include "ui/PollLink.h"
#include "ui/TolvaneNewDialog.h"

#include <QLabel>
#include <QPointer>

#include "model/ReaderModels.h"
#include "model/ReaderSession.h"
#include "pluginsupport_ui/UnwrittenEdits.h"
#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"

namespace tolvane {

PollLink::PollLink(CTolvaneNewDialog& window, const uikit::CUiBridge& bridge)
    : window_(window), bridge_(bridge) {}

bool PollLink::ReadPages(const ReloadResult& reader) {
    // The models live as long as the window, which stops this thread before it goes.
    window_.models_->SetReader(MakeReaderContext(window_.deviceKind_, reader));
    return window_.models_->ReadAllFromDevice(window_.session_->Manager());
}

CTransponderBanks* PollLink::KeyImage() {
    return &window_.models_->KeyImage();
}

void PollLink::ApplyCurrencyDecimals(std::uint8_t decimals) {
    window_.models_->SetCurrencyDecimals(decimals);
}

void PollLink::ShowPollMode(std::uint16_t mode) {
    bridge_.Post([w = &window_, mode] { w->ApplyPollMode(mode); });
}

void PollLink::ShowPingOk() {
    bridge_.Post([w = &window_] { w->ShowConnection(true); });
}

void PollLink::ShowPingLost() {
    bridge_.Post([w = &window_] { w->ApplyPingLost(); });
}

void PollLink::ShowReload(const ReloadResult& result, CBusToken::CHold token) {
    bridge_.Post([w = &window_, result, token] { w->ApplyReload(result, token); });
}

void PollLink::KeyReadStarting() {
    bridge_.Post([w = &window_] { w->ApplyKeyReadStarting(); });
}

void PollLink::ShowKeyRead(bool ok, CBusToken::CHold token) {
    bridge_.Post([w = &window_, ok, token] { w->ApplyKeyRead(ok, token); });
}

void PollLink::ShowKeyLeft() {
    bridge_.Post([w = &window_] { w->ApplyKeyLeft(); });
}

void PollLink::EnableMdbKeyRead() {
    bridge_.Post([w = &window_] { w->ApplyMdbKeyRead(); });
}

void CTolvaneNewDialog::AskReloadOverEdits(const ReloadResult& result, CBusToken::CHold token) {
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    sizesBeforeQuestion_ = sizes_;
    reloadAskedAbout_ = result;
    // The identity only: the pages keep their controls, built for the sizes they show.
    ApplyIdentity(result, /*initPages=*/false);
    // The token stays taken while the question is open; it goes back once it is answered (the
    // hold outlives a window that went meanwhile).
    OfferDeviceRead([this] {
        // The next cycle reads the pages and shows them, as after any loss.
        poll_->pageEdits = CPollCycle::PageEdits::None;
        SetStatusText(Text(kIdsPleaseWait));
    });
    token.Release();
}

void CTolvaneNewDialog::KeepEditsAsTyped() {
    if (!(sizes_ == sizesBeforeQuestion_) && reloadAskedAbout_) {
        models_->SetReader(MakeReaderContext(deviceKind_, *reloadAskedAbout_));
        ReaderPage()->FollowReaderSizes();
    }
    // The models keep what they held; the pages keep what was typed, for the next write.
    poll_->pagesLoaded = true;
    poll_->pageEdits = CPollCycle::PageEdits::None;
    ReaderPage()->EnablePagesAsShown();
}

void CTolvaneNewDialog::ApplyPollMode(std::uint16_t mode) {
    panes_[kPaneMode]->setText(Text(ModeTextId(deviceKind_, mode, true, priceLineCount_)));
}

void CTolvaneNewDialog::ApplyPingLost() {
    ShowConnection(false);
    DeviceLost();
}

void CTolvaneNewDialog::ShowDeviceLost() {
    // The reader is gone, not the window: Cancel stays usable.
    ReaderPage()->DisablePages();
    // Nothing is read back from a reader that does not answer: "Please wait..." stays only for
    // a command under way or a page waiting to be built.
    if (!CommandRunning() && !ReaderPage()->PageBuildWaiting()) {
        SetStatusText(QString());
    }
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    // Nothing can be typed from here on until the pages are enabled again.
    JudgePageEdits();
}

void CTolvaneNewDialog::JudgePageEdits() {
    poll_->pageEdits =
        HoldsUnwrittenEdits() ? CPollCycle::PageEdits::Held : CPollCycle::PageEdits::None;
}

bool CTolvaneNewDialog::HoldsUnwrittenEdits() const {
    return ReaderPage()->HoldsUnwrittenEdits();
}

void CTolvaneNewDialog::ApplyReload(const ReloadResult& result, CBusToken::CHold token) {
    // Which reader answers is known before its read is offered over the edits.
    SetReaderSerial(result.readerSerial);
    if (result.overEdits) {
        AskReloadOverEdits(result, std::move(token));
        return;
    }
    ApplyIdentity(result);
    if (result.pagesRead) {
        ReaderPage()->ShowPages();
        PagesShowDevice();
    } else {
        ReaderPage()->DisablePages();
    }
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    token.Release();
}

void CTolvaneNewDialog::ApplyKeyReadStarting() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    // A key read is a read: Cancel stays usable and stops it at its next exchange.
    EnableWindowButtons(false);
    ReaderPage()->EnableDeviceButtons(false);
}

void CTolvaneNewDialog::ApplyKeyRead(bool ok, CBusToken::CHold token) {
    CTLNKeyPage* key = KeyPage();
    if (ok && key != nullptr) {
        ShowKeyRead(); // the poll gave the token with the read: the image is the key read
    }
    EnableWindowButtons(true);
    ReaderPage()->EnableDeviceButtons(true);
    token.Release();
}

void CTolvaneNewDialog::ShowKeyRead() {
    CTLNKeyPage* key = KeyPage();
    if (key == nullptr) {
        return;
    }
    const std::uint32_t serial = models_->KeySerial();
    if (outcomeKeySerial_ && *outcomeKeySerial_ != serial) {
        ShowOutcome(QString()); // it told of the key shown before
    }
    keyShownSerial_ = serial;
    key->ShowKey();
}

void CTolvaneNewDialog::ApplyKeyLeft() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->ShowCodes(false);
        key->DisableControls();
    }
}

void CTolvaneNewDialog::ApplyMdbKeyRead() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->EnableMdbKeyRead();
    }
}

} // namespace tolvane
