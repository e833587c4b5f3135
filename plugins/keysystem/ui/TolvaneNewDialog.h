// The key-system plug-in's device window: one reader on one serial port, inside the host's MDI
// area. It owns the reader session (port, transport, protocol manager and bus token) handed
// over by the plug-in's start, the page models, the worker thread that polls the reader and
// the worker that runs the buttons' commands; it shows the reader's identity and the
// connection state in a status bar and hosts the transponder-key page and the reader page.
//
// Threads: widgets are touched on the user-interface thread only, which never waits on the
// wire: it takes the bus token only when it is free (else it tries again a moment later) and
// hands every device operation to a worker. Workers hand their results back through a
// CUiBridge and never wait for this thread. The start fields, the workers, the token and the
// close path are the device-window base's (pluginsupport_ui/DeviceWindow.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/PollCycle.h"
#include "model/ReaderInfo.h"
#include "pluginsupport_ui/DeviceWindow.h"
#include "ui/TLNPage.h"

class QAbstractButton;
class QLabel;
class QMainWindow;
class QPushButton;
class QStatusBar;

namespace tolvane {

class CProtocolManager;
class CReaderModels;
class CReaderSession;
class CTLNReaderTabDialog;
class CTLNTabCtrl;
class IPluginSettings;
class PollLink;

class CTolvaneNewDialog : public pluginsupport::CDeviceWindow {
    Q_OBJECT
public:
    // Status bar panes.
    enum Pane { kPaneType, kPaneMode, kPaneFirmware, kPaneDate, kPaneHardware, kPaneConnection };
    static constexpr int kPaneCount = 6;

    // A command's work on the reader, run on the command worker with the bus token held.
    using ReaderWork = std::function<Continuation(CProtocolManager&)>;

    // A window on the reader of `session` (owned from now on) with the pages of `pages`.
    // `timing` is the poll cycle's rest.
    explicit CTolvaneNewDialog(std::unique_ptr<CReaderSession> session,
                               const CTLNPageSet& pages = LandedPages(),
                               PollTiming timing = PollTiming{});
    // Ends the workers first; the session then closes the port, and the base calls the
    // release callback of a window that was shown.
    ~CTolvaneNewDialog() override;

    // The plug-in's settings (not owned); without them Configuration does nothing and Init
    // Device knows no mass production.
    void SetPluginSettings(IPluginSettings* settings) { settings_ = settings; }

    // ShowModeless (the base's) shows the window with "Please wait..." and identifies the
    // reader on a worker; once identified the poll thread starts. When the reader cannot be
    // identified it says so and closes itself.

    void SetStatusText(const QString& text);
    // The line between the buttons saying how the last operation ended (what was written, or what
    // failed); it stays until the next one.
    void ShowOutcome(const QString& line);
    // A write of the window's own (Write M / P / V, Init Device) gave the reader `serial` as its
    // own, and the reader confirmed it: the window names the reader by it from now on, and the
    // pages' values stay this reader's. Called with the token held.
    void ReaderSerialWritten(std::uint32_t serial);
    // A key read shows the key now in the image (the poll's, or "Read Key (MDB)"): the outcome
    // line drops what it said of another key. Called with the token held.
    void ShowKeyRead();
    QLabel* OutcomeLabel() const { return outcome_; }
    // With the token taken (WhenBusTaken): runs `work` on the command worker, then its continuation
    // on this thread, then gives the token back. The pages are read back by the next poll cycle
    // unless `keepPages`. Work that only reads says so (Exchange::Read): a close stops it at its
    // next exchange instead of waiting for it.
    void RunOnReader(ReaderWork work, bool keepPages = false, Exchange kind = Exchange::Write);
    // As RunOnReader with the pages kept, but the token stays taken after the continuation,
    // which passes it to the next step (another command) or gives it back (ReleaseBus): a
    // sequence that asks the user between its requests holds the token from first to last.
    void RunOnReaderHoldingBus(ReaderWork work, Exchange kind = Exchange::Write);
    // The reader's protocol manager, for work that takes no bus token (each of its operations
    // holds the port lock): on a worker only, and never after this window is gone.
    CProtocolManager& Manager();

    // A reader identified anew: the status bar and sizes follow it, and with `initPages` the
    // pages rebuild their controls for the new sizes.
    void ApplyIdentity(const ReloadResult& reader, bool initPages = true);

    // Configuration. Cancel stays usable until the close begins, whatever runs: a close then
    // stops a read and waits for a write (a click on a grey Cancel would be lost).
    void EnableWindowButtons(bool enable);
    // How a command ended: in the outcome line, and also in a box when it is short of a plain
    // success, or when the window is closing (the line goes with it).
    void SayOutcome(const QString& text, bool plainSuccess);
    // A change whose success the pages show without a word: said in a box when the window is
    // closing, as it goes with the pages. `what` names it as the user asked for it.
    void SayCarriedOutAtClose(const QString& what);
    // A change the closing window did not send (it would have needed a question, or a value
    // was refused): said by name.
    void SayNotCarriedOut(const QString& what);
    // Tells the poll cycle whether the reader pages hold edits not yet written (with the bus
    // token held, or with the pages disabled).
    void JudgePageEdits();

    std::uint8_t DeviceKind() const { return deviceKind_; }
    IPluginSettings* PluginSettings() const { return settings_; }
    const ReaderIdentity& Identity() const { return identity_; }
    bool ExtendedReader() const { return extendedReader_; }
    std::uint8_t PriceLineCount() const { return priceLineCount_; }
    const ReaderSizes& Sizes() const { return sizes_; }
    CPollCycle& Poll() { return *poll_; }
    CReaderModels& Models() { return *models_; }

    CTLNTabCtrl* PageTab() const { return pageTab_; }
    CTLNReaderTabDialog* ReaderPage() const;
    CTLNKeyPage* KeyPage() const;
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ConfigurationButton() const { return configuration_; }
    QLabel* StatusTextLabel() const { return statusText_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    QLabel* StatusPane(int pane) const { return panes_.at(static_cast<std::size_t>(pane)); }

protected:
    void BeforeShow() override;
    void OnShown() override;
    void OnClosing(bool writing) override;
    void StopExchanges() override;
    void EndLine() override;
    // A lost reader and its return (the base's flow): the pages and the key page greyed,
    // keeping what they show, and the edits judged for the poll cycle; No to the question
    // enables the pages as typed.
    void ShowDeviceLost() override;
    void KeepEditsAsTyped() override;
    bool HoldsUnwrittenEdits() const override;
    // Each page remembers what it shows of the reader as it shows it.
    void RememberShownValues() override {}
    // The reader's serial as the last reload read it (empty while unknown).
    QString UnitOnLine() const override;

private:
    friend class PollLink;

    void CreateStatusBar();
    void StartIdentification();
    void ShowIdentity();
    void ApplySizes(const ReaderSizes& sizes, bool initPages);
    void ShowConnection(bool ok);
    void RunReaderCommand(ReaderWork work, bool keepPages, bool releaseAfter,
                          Exchange kind = Exchange::Write);
    void OnConfiguration();
    // The plug-in settings the models follow, as they stand now.
    void HandSettingsToModels();

    // The poll cycle's results, on this thread.
    void ApplyReload(const ReloadResult& result, CBusToken::CHold token);
    // The reader answers again (or is to be read back) while the pages hold edits not written:
    // the base's question; Yes leaves the pages to the next cycle's read, No keeps the edits on
    // enabled pages (KeepEditsAsTyped). The bus token came with the call and goes back here.
    void AskReloadOverEdits(const ReloadResult& result, CBusToken::CHold token);
    void ApplyPollMode(std::uint16_t mode);
    void ApplyPingLost();
    void ApplyKeyReadStarting();
    void ApplyKeyRead(bool ok, CBusToken::CHold token);
    void ApplyKeyLeft();
    void ApplyMdbKeyRead();

    const std::uint8_t deviceKind_;
    std::unique_ptr<CReaderSession> session_;
    std::unique_ptr<CReaderModels> models_;
    IPluginSettings* settings_ = nullptr;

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
    QLabel* outcome_ = nullptr;

    std::unique_ptr<PollLink> pollLink_;
    std::unique_ptr<CPollCycle> poll_;
    PollTiming timing_;
    // The reload the open question is about, and the sizes the pages were built for then.
    std::optional<ReloadResult> reloadAskedAbout_;
    ReaderSizes sizesBeforeQuestion_;
    // The reader's own serial, as the last reload read it; the mode page's model is told it
    // (a write keeps it unless the user typed another). With the token held.
    void SetReaderSerial(std::optional<std::uint32_t> serial);
    std::optional<std::uint32_t> readerSerial_;
    // The serial of the key the key page last showed, and that of the key the outcome line
    // tells of (none: it tells of no key).
    std::optional<std::uint32_t> keyShownSerial_;
    std::optional<std::uint32_t> outcomeKeySerial_;
};

} // namespace tolvane
