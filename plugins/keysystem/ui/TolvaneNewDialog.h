// The key-system plug-in's device window: one reader on one serial port, inside the host's MDI
// area. It owns the protocol manager and its transport, the open port and the worker thread
// that polls the reader; it shows the reader's identity and the connection state in a status
// bar; it hosts the transponder-key page and the reader page; and it shares the reader between
// the poll cycle and the pages' buttons through the bus token.
//
// Threads: widgets are touched on the user-interface thread only. The worker thread (the poll
// cycle) hands what it found to this thread through a CUiBridge and never waits for it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/plugin_interface.h"
#include "pluginsupport/BusToken.h"
#include "model/PollCycle.h"
#include "model/ReaderInfo.h"
#include "ui/TLNPage.h"
#include "uikit/mdi_child.h"
#include "uikit/ui_bridge.h"

class CRS232Handler;
class CTransponderBanks;
class QLabel;
class QMainWindow;
class QPushButton;
class QStatusBar;

namespace tolvane {

class CModBus;
class CProtocolManager;
class CVGLegacy;
class CTLNReaderTabDialog;
class CTLNTabCtrl;
class IPluginSettings;
class PollLink;

class CTolvaneNewDialog : public uikit::CMdiChild {
    Q_OBJECT
public:
    // Status bar panes.
    enum Pane { kPaneType, kPaneMode, kPaneFirmware, kPaneDate, kPaneHardware, kPaneConnection };
    static constexpr int kPaneCount = 6;

    // A window for a reader of `deviceKind` (1 ModBus, anything else legacy) with the manager
    // and transport of that kind and the pages of `pages`. `timing` is the poll cycle's rest.
    explicit CTolvaneNewDialog(std::uint8_t deviceKind, const CTLNPageSet& pages = LandedPages(),
                               PollTiming timing = PollTiming{});
    // Stops the worker thread first; a window that was shown then releases its port, calls the
    // release callback once and frees the manager.
    ~CTolvaneNewDialog() override;

    // ---- set by the plug-in's start before ShowModeless ----
    QMainWindow* hostFrame = nullptr;
    std::uint32_t instanceNumber = 0;
    ReleaseCallback releaseCallback = nullptr;
    void* releaseArg = nullptr;
    // Hands over the open port; the window owns it from now on.
    void SetPortHandler(CRS232Handler* portHandler);
    // The plug-in's settings (not owned); without them Configuration does nothing and Init
    // Device knows no mass production.
    void SetPluginSettings(IPluginSettings* settings) { settings_ = settings; }

    // Initialises the window (identifies the reader, starts the poll thread), puts it into the
    // host's MDI area at the place of its instance number and shows it. When the reader cannot
    // be identified it says so and closes itself once shown. False when the host frame has no
    // MDI area (nothing is shown).
    bool ShowModeless();

    void SetStatusText(const QString& text);
    // Identifies the reader (on this thread) and fills the status bar's first five panes.
    bool ReadDeviceInfo();
    // Decides the price-line and black-list sizes (asking an extended legacy reader) and hands
    // the reader data to every page.
    void DistributeDeviceInfo();
    // DistributeDeviceInfo, then the price, black-list and audit pages rebuild their controls.
    void RefreshPages();
    // Waits for the bus token, going on with the window's events (but no user input) meanwhile.
    void TakeBus();
    void ReleaseBus();
    // A mode of operation into the price, audit and validator pages.
    void SetPagesMode(std::uint16_t mode);

    // Cancel and Configuration.
    void EnableWindowButtons(bool enable);
    void EnableCancel(bool enable);

    std::uint8_t DeviceKind() const { return deviceKind_; }
    CProtocolManager* Manager() const { return manager_.get(); }
    CRS232Handler* PortHandler() const { return portHandler_.get(); }
    IPluginSettings* PluginSettings() const { return settings_; }
    const ReaderIdentity& Identity() const { return identity_; }
    bool ExtendedReader() const { return extendedReader_; }
    std::uint8_t PriceLineCount() const { return priceLineCount_; }
    const ReaderSizes& Sizes() const { return sizes_; }
    CPollCycle& Poll() { return *poll_; }
    bool IsPolling() const;

    CTLNTabCtrl* PageTab() const { return pageTab_; }
    CTLNReaderTabDialog* ReaderPage() const;
    CTLNKeyPage* KeyPage() const;
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ConfigurationButton() const { return configuration_; }
    QLabel* StatusTextLabel() const { return statusText_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    QLabel* StatusPane(int pane) const { return panes_.at(static_cast<std::size_t>(pane)); }

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    friend class PollLink;

    // The window's initialisation; false when the reader could not be identified.
    bool InitDialog();
    void CreateStatusBar();
    void ShowIdentity();
    void ApplyDeviceInfo(const ReaderSizes& sizes);
    void RefreshPages(const ReaderSizes& sizes);
    // The price, black-list and audit pages rebuild their controls for the sizes handed over.
    void InitResizedPages();
    void ShowConnection(bool ok);
    void StopPolling();
    void OnConfiguration();

    // The poll cycle's results, on this thread.
    void ApplyReload(const ReloadResult& result);
    void ApplyCurrencyDecimals(std::uint8_t decimals);
    void ApplyPollMode(std::uint16_t mode);
    void ApplyPingLost();
    void ApplyKeyReadStarting();
    void ApplyKeyRead(bool ok);
    void ApplyKeyLeft();
    void ApplyMdbKeyRead();

    const std::uint8_t deviceKind_;
    // The transport of the reader's kind (the other stays empty).
    std::unique_ptr<CModBus> modbus_;
    std::unique_ptr<CVGLegacy> legacy_;
    std::unique_ptr<CProtocolManager> manager_;
    std::unique_ptr<CRS232Handler> portHandler_;
    IPluginSettings* settings_ = nullptr;
    bool modeless_ = false;
    bool released_ = false;

    ReaderIdentity identity_;
    bool extendedReader_ = false;
    std::uint8_t priceLineCount_ = 0;
    ReaderSizes sizes_;

    CTLNTabCtrl* pageTab_ = nullptr;
    QLabel* statusText_ = nullptr;
    QPushButton* configuration_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::array<QLabel*, kPaneCount> panes_{};
    // Where a key is read to when the plug-in has no key page.
    std::unique_ptr<CTransponderBanks> spareKeyImage_;

    CBusToken busToken_;
    uikit::CUiBridge bridge_;
    std::unique_ptr<PollLink> pollLink_;
    std::unique_ptr<CPollCycle> poll_;
    PollTiming timing_;
    std::unique_ptr<CPollWorker> worker_;
};

} // namespace tolvane
