// The key-system window: construction, initialisation, placement, status bar, bus token and
// destruction. The poll cycle's side is in TolvaneNewDialogPoll.cpp.
#include "ui/TolvaneNewDialog.h"

#include <chrono>

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "protocol/ModBus.h"
#include "protocol/ModBusManager.h"
#include "protocol/VGLegacy.h"
#include "protocol/VGLegacyManagerTL.h"
#include "ui/KeySystemTexts.h"
#include "ui/PluginSettings.h"
#include "ui/PollLink.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

#include <pluginsupport/RS232Handler.h>
#include <pluginsupport/TransponderBanks.h>

namespace tolvane {
namespace {

constexpr int kPaneWidths[CTolvaneNewDialog::kPaneCount] = {150, 150, 100, 100, 100, 0};
constexpr std::uint32_t kPaneIndicators[CTolvaneNewDialog::kPaneCount] = {
    kIdsPaneType,        kIdsPaneMode,     kIdsPaneFirmware,
    kIdsPaneReleaseDate, kIdsPaneHardware, kIdsPaneConnection};

// How long TakeBus waits for the token between two rounds of events.
constexpr std::chrono::milliseconds kTokenWaitSlice{10};

} // namespace

CTolvaneNewDialog::CTolvaneNewDialog(std::uint8_t deviceKind, const CTLNPageSet& pages,
                                     PollTiming timing)
    : deviceKind_(IsModBus(deviceKind) ? kDeviceModBus : kDeviceLegacy),
      spareKeyImage_(std::make_unique<CTransponderBanks>()), bridge_(this), timing_(timing) {
    if (IsModBus(deviceKind_)) {
        modbus_ = std::make_unique<CModBus>();
        manager_ = std::make_unique<CModBusManager>();
    } else {
        legacy_ = std::make_unique<CVGLegacy>();
        manager_ = std::make_unique<CVGLegacyManagerTL>();
    }

    auto* layout = new QVBoxLayout(this);
    pageTab_ = new CTLNTabCtrl(*this, pages, deviceKind_);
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
    buttons->addWidget(configuration_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // Only the window's own controls exist yet: the pages' hidden buttons share these ids.
    KeySystemResources().ApplyDialogTexts(this, kWindowTemplate);
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(configuration_, &QPushButton::clicked, this, &CTolvaneNewDialog::OnConfiguration);
    CreateStatusBar();
    layout->addWidget(statusBar_);
    pageTab_->InsertPages();
    resize(780, 640);

    pollLink_ = std::make_unique<PollLink>(*this, bridge_);
    poll_ = std::make_unique<CPollCycle>(deviceKind_, *manager_, busToken_, *pollLink_);
    worker_ = std::make_unique<CPollWorker>(*poll_, timing_);
}

CTolvaneNewDialog::~CTolvaneNewDialog() {
    // Nothing the worker hands over may arrive any more, and the worker must be gone before
    // anything it uses is freed.
    StopPolling();
    if (!modeless_) {
        return;
    }
    if (portHandler_) {
        portHandler_->Release();
    }
    if (releaseCallback != nullptr && !released_) {
        released_ = true;
        releaseCallback(releaseArg);
    }
    manager_.reset();
}

void CTolvaneNewDialog::SetPortHandler(CRS232Handler* portHandler) {
    portHandler_.reset(portHandler);
}

CTLNReaderTabDialog* CTolvaneNewDialog::ReaderPage() const {
    return pageTab_->ReaderPage();
}

CTLNKeyPage* CTolvaneNewDialog::KeyPage() const {
    return pageTab_->KeyPage();
}

bool CTolvaneNewDialog::IsPolling() const {
    return worker_ && worker_->IsRunning();
}

bool CTolvaneNewDialog::ShowModeless() {
    QMdiArea* area = uikit::MdiAreaOf(hostFrame);
    if (area == nullptr) {
        return false;
    }
    modeless_ = true;
    const bool identified = InitDialog();
    SetCloseBox(false);
    ShowInMdiArea(area, instanceNumber);
    setWindowTitle(Text(IsModBus(deviceKind_) ? kIdsCaptionModBus : kIdsCaptionLegacy));
    if (!identified) {
        // The window goes as soon as its creation is complete; its destruction releases the
        // port and calls the release callback.
        QTimer::singleShot(0, this, [this] { DestroyWindow(); });
    }
    return true;
}

bool CTolvaneNewDialog::InitDialog() {
    if (modbus_) {
        static_cast<CModBusManager&>(*manager_).Init(modbus_.get(), portHandler_.get());
    } else {
        static_cast<CVGLegacyManagerTL&>(*manager_).Init(legacy_.get(), portHandler_.get());
    }
    const bool identified = ReadDeviceInfo();
    if (!identified) {
        uikit::MessageBox(hostFrame, KeySystemResources(), kIdsErrorReadingDevice,
                          uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
    }
    DistributeDeviceInfo();
    if (CTLNKeyPage* key = KeyPage()) {
        key->DisableControls();
    }
    // Until the reader answers, Cancel stays usable: a window whose reader never answers must
    // still be closed.
    ReaderPage()->DisablePages(true);

    QFont font(QStringLiteral("KervFont"));
    font.setPixelSize(36);
    font.setWeight(QFont::ExtraBold);
    statusText_->setFont(font);
    SetStatusText(Text(kIdsPleaseWait));

    if (identified) {
        worker_->Start();
    }
    return identified;
}

void CTolvaneNewDialog::CreateStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    statusBar_->setAutoFillBackground(true);
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new QLabel(Text(kPaneIndicators[i]), statusBar_);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        if (kPaneWidths[i] > 0) {
            // The widths were chosen for a narrower system font: a pane grows to show its
            // whole text (a release date cut to "21/1/200" reads as another year).
            pane->setMinimumWidth(kPaneWidths[i]);
            statusBar_->addWidget(pane);
        } else {
            statusBar_->addWidget(pane, 1);
        }
        panes_[static_cast<std::size_t>(i)] = pane;
    }
}

void CTolvaneNewDialog::SetStatusText(const QString& text) {
    statusText_->setText(text);
}

bool CTolvaneNewDialog::ReadDeviceInfo() {
    const bool ok = ReadReaderIdentity(*manager_, identity_);
    ShowIdentity();
    poll_->SetOperatingMode(identity_.operatingMode);
    return ok;
}

void CTolvaneNewDialog::ShowIdentity() {
    const bool modbus = IsModBus(deviceKind_);
    const int port = portHandler_ ? portHandler_->portIndex + 1 : 0;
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

void CTolvaneNewDialog::DistributeDeviceInfo() {
    ApplyDeviceInfo(
        DecideReaderSizes(deviceKind_, extendedReader_, identity_.operatingMode, *manager_));
}

void CTolvaneNewDialog::ApplyDeviceInfo(const ReaderSizes& sizes) {
    sizes_ = sizes;
    priceLineCount_ = static_cast<std::uint8_t>(sizes.priceLines);
    CTLNDeviceData data;
    data.manager = manager_.get();
    data.deviceKind = deviceKind_;
    data.firmware = identity_.firmware;
    data.releaseDate = identity_.releaseDate;
    data.bugfix = identity_.bugfix;
    data.operatingMode = identity_.operatingMode;
    data.window = this;
    data.extendedReader = extendedReader_ ? 1 : 0;
    data.currencyDecimals = identity_.currencyDecimals;
    data.priceLines = sizes.priceLines;
    data.blackListColumns = sizes.blackListColumns;
    data.keyBlackListSize = sizes.keyBlackListSize;
    data.portHandler = portHandler_.get();
    if (CTLNKeyPage* key = KeyPage()) {
        key->SetDeviceData(data);
    }
    ReaderPage()->SetDeviceData(data);
    for (CTLNPage* page : ReaderPage()->Tabs()->Pages()) {
        page->SetDeviceData(data);
    }
}

void CTolvaneNewDialog::RefreshPages() {
    DistributeDeviceInfo();
    InitResizedPages();
}

void CTolvaneNewDialog::RefreshPages(const ReaderSizes& sizes) {
    ApplyDeviceInfo(sizes);
    InitResizedPages();
}

void CTolvaneNewDialog::InitResizedPages() {
    const CTLNReaderTabCtrl* tabs = ReaderPage()->Tabs();
    for (CTLNPage* page : {static_cast<CTLNPage*>(tabs->PricePage()), tabs->BlackListPage(),
                           static_cast<CTLNPage*>(tabs->AuditPage())}) {
        if (page != nullptr) {
            page->InitPage();
        }
    }
}

void CTolvaneNewDialog::TakeBus() {
    // The poll cycle may hold the token while its results wait in this thread's queue; they
    // are let through (user input is not, so no second operation can start meanwhile).
    while (!busToken_.TryTake()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (busToken_.TakeWithin(kTokenWaitSlice)) {
            return;
        }
    }
}

void CTolvaneNewDialog::ReleaseBus() {
    busToken_.Release();
}

void CTolvaneNewDialog::SetPagesMode(std::uint16_t mode) {
    const CTLNReaderTabCtrl* tabs = ReaderPage()->Tabs();
    for (CTLNPage* page : {static_cast<CTLNPage*>(tabs->PricePage()),
                           static_cast<CTLNPage*>(tabs->AuditPage()), tabs->ValidatorPage()}) {
        if (page != nullptr) {
            page->SetOperatingMode(mode);
        }
    }
}

void CTolvaneNewDialog::EnableWindowButtons(bool enable) {
    cancel_->setEnabled(enable);
    configuration_->setEnabled(enable);
}

void CTolvaneNewDialog::EnableCancel(bool enable) {
    cancel_->setEnabled(enable);
}

void CTolvaneNewDialog::ShowConnection(bool ok) {
    QPalette palette = statusBar_->palette();
    palette.setColor(QPalette::Window, ok ? QColor(190, 190, 190) : QColor(255, 0, 0));
    statusBar_->setPalette(palette);
    panes_[kPaneConnection]->setText(Text(ok ? kIdsPingOk : kIdsPingKo));
}

void CTolvaneNewDialog::StopPolling() {
    bridge_.Detach();
    if (worker_) {
        worker_->Stop();
    }
}

void CTolvaneNewDialog::OnOK() {
    // Enter never reaches here; a window shown in the host destroys itself, as Cancel does.
    OnCancel();
}

void CTolvaneNewDialog::OnCancel() {
    StopPolling();
    DestroyWindow();
}

void CTolvaneNewDialog::OnConfiguration() {
    if (settings_ != nullptr) {
        settings_->RunSettingsDialog(this);
    }
}

} // namespace tolvane
