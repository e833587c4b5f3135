// The "Reader" page of the key-system window: a second tab control with the reader's mode,
// price, black-list, validator and audit pages, the operations that disable, read and show all
// of them at once (used by the window's poll cycle), and the buttons that act on the reader as
// a whole: "Write M / P / V", "Synch Time" and "Init Device".
#pragma once

#include <cstdint>

#include "ui/TLNPage.h"

class QPushButton;

namespace tolvane {

class CTLNReaderTabCtrl;
class CTolvaneNewDialog;

class CTLNReaderTabDialog : public CTLNPage {
    Q_OBJECT
public:
    CTLNReaderTabDialog(CTolvaneNewDialog& window, const CTLNPageSet& pages,
                        std::uint8_t deviceKind);
    ~CTLNReaderTabDialog() override;

    CTLNReaderTabCtrl* Tabs() const { return tabs_; }

    // Disables the window's Configuration button (and its Cancel button unless `keepCancel`),
    // this page's buttons and every reader page.
    void DisablePages(bool keepCancel = false);
    // Worker thread, bus token held: the mode, price, validator and audit pages read from the
    // reader, always all four; true when all succeeded. The black list is read on demand only.
    bool ReadAllFromDevice(const CTLNDeviceData& reader);
    // Shows the pages in order, stopping at the first that fails, then enables the buttons
    // again and clears the window's status text.
    void ShowPages();
    // Disables (false) or enables (true) the buttons that act on the reader while the poll cycle
    // reads a key: this page's buttons and the black-list and audit pages' device buttons.
    void EnableDeviceButtons(bool enable) override;

    // The buttons.
    void OnWriteAll();
    void OnSynchTime();
    void OnInitDevice();

    QPushButton* WriteAllButton() const { return writeAll_; }
    QPushButton* SynchTimeButton() const { return synchTime_; }
    QPushButton* InitDeviceButton() const { return initDevice_; }
    QPushButton* FirmwareUpdateButton() const { return firmwareUpdate_; }

private:
    void EnableButtons(bool enable);
    // Init Device: the mass-production part; false when it ended early (after its message).
    bool RunProductionSequence();
    bool LoadProductionFile(CTLNPage* page, const QString& path, std::uint32_t failureText);
    // A failed Init Device step ends here: the status text is cleared, the pages are read back
    // by the next poll cycle and the token is given back.
    void EndInitDevice();

    CTolvaneNewDialog& window_;
    CTLNReaderTabCtrl* tabs_;
    QPushButton* initDevice_;
    QPushButton* synchTime_;
    QPushButton* firmwareUpdate_;
    QPushButton* writeAll_;
};

} // namespace tolvane
