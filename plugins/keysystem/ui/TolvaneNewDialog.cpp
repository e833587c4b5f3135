// The key-system window: construction, placement, status bar, bus token, commands and
// destruction. The poll cycle's side is in TolvaneNewDialogPoll.cpp.
#include "ui/TolvaneNewDialog.h"

#include <chrono>

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "model/PollCycle.h"
#include "model/ReaderModels.h"
#include "model/ReaderSession.h"
#include "pluginsupport_ui/PingDisplay.h"
#include "pluginsupport_ui/SupportTexts.h"
#include "ui/KeySystemTexts.h"
#include "ui/PluginSettings.h"
#include "ui/PollLink.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

constexpr std::uint32_t kPaneIndicators[CTolvaneNewDialog::kPaneCount] = {
    kIdsPaneType,        kIdsPaneMode,     kIdsPaneFirmware,
    kIdsPaneReleaseDate, kIdsPaneHardware, kIdsPaneConnection};

} // namespace

CTolvaneNewDialog::CTolvaneNewDialog(std::unique_ptr<CReaderSession> session,
                                     const CTLNPageSet& pages, PollTiming timing)
    : deviceKind_(session->DeviceKind()), session_(std::move(session)),
      models_(std::make_unique<CReaderModels>()), timing_(timing) {
    for (const auto& [slot, factory] : pages.pages) {
        if (factory.model) {
            models_->Add(factory.model());
        }
    }
    ReaderContext reader;
    reader.deviceKind = deviceKind_;
    models_->SetReader(reader);

    auto* layout = new QVBoxLayout(this);
    pageTab_ = new CTLNTabCtrl(*this, pages, *models_);
    layout->addWidget(pageTab_, 1);
    statusText_ = new QLabel(this);
    uikit::SetControlId(statusText_, kWindowStatusText);
    statusText_->setMinimumHeight(44);
    layout->addWidget(statusText_);
    auto* buttons = new QHBoxLayout;
    configuration_ = new QPushButton(this);
    uikit::SetControlId(configuration_, kWindowConfiguration);
    cancel_ = new QPushButton(this);
    uikit::SetControlId(cancel_, kWindowCancel);
    // The outcome of the last write stands between the buttons, where a line naming every page
    // written and every page not written has the window's width; the status bar beside the
    // reader's identity has too little room for it in some languages.
    outcome_ = new QLabel(this);
    outcome_->setFrameShape(QFrame::Panel);
    outcome_->setFrameShadow(QFrame::Sunken);
    outcome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(configuration_);
    buttons->addWidget(outcome_, 1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // Only the window's own controls exist yet: the pages' hidden buttons share these ids.
    KeySystemResources().ApplyDialogTexts(this, kWindowTemplate);
    connect(cancel_, &QPushButton::clicked, this, [this] { CloseWindow(); });
    connect(configuration_, &QPushButton::clicked, this, &CTolvaneNewDialog::OnConfiguration);
    CreateStatusBar();
    SetStatusBar(statusBar_);
    pageTab_->InsertPages();
    SetTemplateSize(440, 336);

    SetCloseLimit(kKeyWindowCloseLimit);
    pollLink_ = std::make_unique<PollLink>(*this, Bridge());
    poll_ = std::make_unique<CPollCycle>(deviceKind_, session_->Manager(), BusToken(), *pollLink_);
}

CTolvaneNewDialog::~CTolvaneNewDialog() {
    // The workers must be gone before anything they use is freed; the port closed with them
    // (EndLine), and the session goes with the members, before the base gives the connection
    // back.
    EndWorkers();
}

CTLNReaderTabDialog* CTolvaneNewDialog::ReaderPage() const {
    return pageTab_->ReaderPage();
}

CTLNKeyPage* CTolvaneNewDialog::KeyPage() const {
    return pageTab_->KeyPage();
}

void CTolvaneNewDialog::BeforeShow() {
    if (CTLNKeyPage* key = KeyPage()) {
        key->InitPage(); // its currency list, once, as the window comes up
        key->DisableControls();
    }
    // Until the reader answers, Cancel stays usable: a window whose reader never answers must
    // still be closed.
    ReaderPage()->DisablePages();
    QFont font(QStringLiteral("KervFont"));
    font.setPixelSize(36);
    font.setWeight(QFont::ExtraBold);
    statusText_->setFont(font);
    SetStatusText(Text(kIdsPleaseWait));
    SetCloseBox(false);
}

void CTolvaneNewDialog::OnShown() {
    setWindowTitle(Text(IsModBus(deviceKind_) ? kIdsCaptionModBus : kIdsCaptionLegacy));
    HandSettingsToModels();
    StartIdentification();
}

void CTolvaneNewDialog::StartIdentification() {
    WhenBusTaken([this] {
        const std::uint8_t kind = deviceKind_;
        CReaderModels* models = models_.get();
        RunReaderCommand(
            [this, kind, models](CProtocolManager& manager) {
                ReloadResult reader;
                reader.identityOk = ReadReaderIdentity(manager, reader.identity);
                reader.extendedReader =
                    IsExtendedReader(kind, reader.identity.firmware, reader.identity.bugfix);
                if (reader.identityOk) {
                    reader.sizes = DecideReaderSizes(kind, reader.extendedReader,
                                                     reader.identity.operatingMode, manager);
                    models->SetReader(MakeReaderContext(kind, reader));
                }
                return Continuation([this, reader] {
                    // The first reload of the pages builds their controls.
                    ApplyIdentity(reader, /*initPages=*/false);
                    if (!reader.identityOk) {
                        uikit::MessageBox(HostFrame(), KeySystemResources(), kIdsErrorReadingDevice,
                                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
                        // Its destruction gives the port back and calls the release callback.
                        CloseWindow();
                        return;
                    }
                    StartPolling([this] {
                        poll_->RunOnce();
                        return poll_->Pause(timing_);
                    });
                });
            },
            /*keepPages=*/false, /*releaseAfter=*/true, Exchange::Read);
    });
}

void CTolvaneNewDialog::CreateStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setAutoFillBackground(true);
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new QLabel(Text(kPaneIndicators[i]), statusBar_);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // A pane is as wide as its text in the font in use: a width in pixels cuts a release
        // date to "21/1/200" under a wider font, and wastes room the outcome of a write needs
        // under a narrower one.
        pane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        statusBar_->addWidget(pane);
        panes_[static_cast<std::size_t>(i)] = pane;
    }
}

void CTolvaneNewDialog::ShowOutcome(const QString& line) {
    outcome_->setText(line);
    outcome_->setToolTip(line);
    // What is said on the key page while it shows a key (a write's or erase's outcome, a wrong
    // code) tells of that key, and goes once another key is shown.
    const bool ofKey = !line.isEmpty() && pageTab_ != nullptr && KeyPage() != nullptr &&
                       pageTab_->currentWidget() == KeyPage() && poll_ != nullptr &&
                       poll_->keyPresent;
    outcomeKeySerial_ = ofKey ? keyShownSerial_ : std::nullopt;
}

void CTolvaneNewDialog::ReaderSerialWritten(std::uint32_t serial) {
    const QString before = UnitOnLine();
    SetReaderSerial(serial);
    UnitRenamed(before);
}

void CTolvaneNewDialog::SetReaderSerial(std::optional<std::uint32_t> serial) {
    readerSerial_ = serial;
    if (CModeModel* mode = models_->Mode()) {
        mode->SetSerialOnLine(serial);
    }
}

QString CTolvaneNewDialog::UnitOnLine() const {
    return readerSerial_ ? QString::number(*readerSerial_) : QString();
}

void CTolvaneNewDialog::SetStatusText(const QString& text) {
    statusText_->setText(text);
}

void CTolvaneNewDialog::ApplyIdentity(const ReloadResult& reader, bool initPages) {
    identity_ = reader.identity;
    ShowIdentity();
    if (reader.identityOk) {
        poll_->SetOperatingMode(identity_.operatingMode);
        ApplySizes(reader.sizes, initPages);
    }
}

void CTolvaneNewDialog::ShowIdentity() {
    const bool modbus = IsModBus(deviceKind_);
    const int port = session_->PortNumber();
    panes_[kPaneType]->setText(
        FormatNumbers(Text(modbus ? kIdsTypeModBus : kIdsTypeLegacy), {port}));
    const ReleaseDate date = UnpackReleaseDate(identity_.releaseDate);
    panes_[kPaneDate]->setText(
        FormatNumbers(Text(kIdsReleaseDate), {date.day, date.month, date.year}));
    if (modbus) {
        panes_[kPaneFirmware]->setText(Text(kIdsFirmwarePrefix) +
                                       QString::fromStdString(DottedVersion(identity_.firmware)));
        panes_[kPaneHardware]->setText(Text(kIdsBugfixPrefix) +
                                       QString::fromStdString(DottedVersion(identity_.bugfix)));
    } else {
        panes_[kPaneFirmware]->setText(
            FormatNumbers(Text(kIdsFirmwareNumber), {identity_.firmware}));
        panes_[kPaneHardware]->setText(FormatNumbers(Text(kIdsBugfixNumber), {identity_.bugfix}));
    }
    extendedReader_ = IsExtendedReader(deviceKind_, identity_.firmware, identity_.bugfix);
    panes_[kPaneMode]->setText(
        Text(ModeTextId(deviceKind_, identity_.operatingMode, false, priceLineCount_)));
    statusBar_->update();
}

void CTolvaneNewDialog::ApplySizes(const ReaderSizes& sizes, bool initPages) {
    sizes_ = sizes;
    priceLineCount_ = static_cast<std::uint8_t>(sizes.priceLines);
    if (initPages) {
        ReaderPage()->InitPages();
    }
}

void CTolvaneNewDialog::RunOnReader(ReaderWork work, bool keepPages, Exchange kind) {
    RunReaderCommand(std::move(work), keepPages, /*releaseAfter=*/true, kind);
}

void CTolvaneNewDialog::RunOnReaderHoldingBus(ReaderWork work, Exchange kind) {
    RunReaderCommand(std::move(work), /*keepPages=*/true, /*releaseAfter=*/false, kind);
}

void CTolvaneNewDialog::RunReaderCommand(ReaderWork work, bool keepPages, bool releaseAfter,
                                         Exchange kind) {
    CProtocolManager* manager = &session_->Manager();
    RunCommand(
        [this, manager, keepPages, work = std::move(work)] {
            Continuation next = work(*manager);
            return Continuation([this, keepPages, next = std::move(next)] {
                if (IsClosing()) {
                    // The write the close waited for has ended: the window goes, and reads
                    // nothing back.
                    SetStatusText(QString());
                }
                if (!keepPages) {
                    poll_->pagesLoaded = false;
                    // A write's outcome judges the edits it did not send.
                    poll_->pageEdits = CPollCycle::PageEdits::None;
                }
                if (next) {
                    next();
                }
            });
        },
        kind, releaseAfter);
}

CProtocolManager& CTolvaneNewDialog::Manager() {
    return session_->Manager();
}

void CTolvaneNewDialog::EnableWindowButtons(bool enable) {
    configuration_->setEnabled(enable);
}

void CTolvaneNewDialog::SayOutcome(const QString& text, bool plainSuccess) {
    ShowOutcome(text);
    // One short of a plain success (not taken, not confirmed, may have happened) is said whole
    // in a box, which the line, one line wide, cuts.
    if (!plainSuccess || IsClosing()) {
        // Nothing runs under the box; the pages' read-back, if any, comes after it.
        SetStatusText(QString());
        uikit::MessageBox(BoxParent(), text, uikit::MsgButtons::Ok,
                          plainSuccess ? uikit::MsgIcon::Information : uikit::MsgIcon::Warning);
    }
}

void CTolvaneNewDialog::SayCarriedOutAtClose(const QString& what) {
    if (IsClosing()) {
        uikit::MessageBox(BoxParent(), Text(kIdsChangeCarriedOut).arg(what), uikit::MsgButtons::Ok,
                          uikit::MsgIcon::Information);
    }
}

void CTolvaneNewDialog::SayNotCarriedOut(const QString& what) {
    uikit::MessageBox(
        BoxParent(),
        pluginsupport::SupportString(pluginsupport::SupportText::ChangeNotCarriedOut).arg(what),
        uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

void CTolvaneNewDialog::ShowConnection(bool ok) {
    pluginsupport::ShowPing(statusBar_, panes_[kPaneConnection], ok,
                            {Text(kIdsPingOk), Text(kIdsPingKo)});
}

void CTolvaneNewDialog::OnClosing(bool writing) {
    cancel_->setEnabled(false);
    ReaderPage()->DisablePages();
    ReaderPage()->EnableDeviceButtons(false);
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    // A write in flight ends first: the window goes once the reader holds all of it.
    if (writing) {
        SetStatusText(Text(kIdsPleaseWait));
    }
}

void CTolvaneNewDialog::StopExchanges() {
    session_->RefuseExchanges();
}

void CTolvaneNewDialog::EndLine() {
    session_->ClosePort();
}

void CTolvaneNewDialog::OnConfiguration() {
    if (settings_ != nullptr) {
        settings_->RunSettingsDialog(this);
        HandSettingsToModels();
    }
}

void CTolvaneNewDialog::HandSettingsToModels() {
    if (settings_ == nullptr) {
        return;
    }
    const bool limitRecharge = settings_->LimitRechargeKey();
    WhenBusTaken([this, limitRecharge] {
        if (CKeyModel* key = models_->Key()) {
            key->SetLimitRechargeKey(limitRecharge);
        }
        ReleaseBus();
    });
}

} // namespace tolvane
