// The "Reader" page of the key-system window: a second tab control with the reader's mode,
// price, black-list, validator and audit pages, the operations that disable and show all of
// them at once (used by the window's poll cycle), and the buttons that act on the reader as a
// whole: "Write M / P / V", "Synch Time" and "Init Device". The buttons' work runs on the
// window's command worker (model/ReaderOperations.h); this page only starts it and shows how
// it ended. A reader page is built when its tab is first shown; the operations here reach the
// pages built so far, and a page built later is handed the state they left (see OnPageBuilt),
// while a write takes a page never built from its model, which holds what it would show.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/TLNPage.h"

class QPushButton;

namespace tolvane {

class CReaderModels;
class CTLNReaderTabCtrl;
class CTolvaneNewDialog;
struct OperationOutcome;
struct DecimalsChange;
struct WriteAllResult;

class CTLNReaderTabDialog : public CTLNPage {
    Q_OBJECT
public:
    CTLNReaderTabDialog(CTolvaneNewDialog& window, const CTLNPageSet& pages, CReaderModels& models);
    ~CTLNReaderTabDialog() override;

    CTLNReaderTabCtrl* Tabs() const { return tabs_; }

    // Disables the window's Configuration button, this page's buttons and every reader page
    // (Cancel stays usable).
    void DisablePages();
    // Shows the pages in order, stopping at the first that fails, then enables the buttons
    // again and clears the window's status text.
    void ShowPages();
    // Enables the pages and the buttons again as ShowPages does, keeping what every page shows.
    void EnablePagesAsShown();
    // True when a page the poll cycle reads back holds edits not yet written.
    bool HoldsUnwrittenEdits() const;
    // A page shown before it could be built waits for the bus ("Please wait..." stands for it).
    bool PageBuildWaiting() const { return pagesWaiting_ > 0; }
    // Every page follows the sizes its model now holds.
    void FollowReaderSizes();
    // Disables (false) or enables (true) the buttons that act on the reader while the poll cycle
    // reads a key: this page's buttons and the black-list and audit pages' device buttons.
    void EnableDeviceButtons(bool enable) override;
    // Every reader page builds its controls again for the sizes now in its model.
    void InitPages();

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
    // A reader page just built: what the operations above did to the pages built before it.
    void OnPageBuilt(PageSlot slot, CTLNPage& page);
    // The pageSlots of the pages among `pageSlots` whose edits were taken into their models.
    std::vector<PageSlot> CollectEdits(std::initializer_list<PageSlot> pageSlots);
    // As CollectEdits, but stops at the first page that refused an entry: that page is shown
    // with the refused field focused, and nothing (an empty list) is returned.
    std::optional<std::vector<PageSlot>> CollectAllEdits(std::initializer_list<PageSlot> pageSlots);
    // Shows `page` (a reader page) with the control that last took the focus on it focused.
    void ShowRefusingPage(CTLNPage* page);
    // A value the reader cannot take: its page in front, the message naming the page, the
    // field and the range, and the field focused.
    void ShowRefusal(const FieldRefusal& refusal);
    // The question before a write that changes the currency's decimals: whether the amounts
    // `changed` (the other pages', which the new decimals round) keep their value, or which
    // do not.
    QString DecimalsQuestion(const DecimalsChange& change,
                             const std::vector<AmountChange>& changed);
    // The lines that name the amounts `changed`, each with its page and field.
    QString ChangeLines(const std::vector<AmountChange>& changed);
    // A write that did not start: the token goes back, everything typed stays; a closing
    // window says that `what` was not sent.
    void AbandonWrite(const QString& what);
    // Init Device once confirmed, with the token taken for it.
    void RunInitDevice();
    void ShowInitDeviceOutcome(const OperationOutcome& outcome);
    // The status bar's line after Write M / P / V, naming the pages by their tabs.
    void ShowWriteOutcome(const WriteAllResult& result);
    QString PageNames(const std::vector<PageSlot>& pageSlots) const;

    CTolvaneNewDialog& window_;
    CReaderModels& models_;
    CTLNReaderTabCtrl* tabs_;
    QPushButton* initDevice_;
    QPushButton* synchTime_;
    QPushButton* firmwareUpdate_;
    QPushButton* writeAll_;

    // What the pages were last told, for a page built later.
    bool pagesInitialised_ = false;     // InitPages ran: built for the reader's sizes
    bool pagesShown_ = false;           // ShowPages ran last (else DisablePages or none)
    std::optional<bool> deviceButtons_; // EnableDeviceButtons since then
    int pagesWaiting_ = 0;              // pages shown, to be built once the bus is free
};

} // namespace tolvane
