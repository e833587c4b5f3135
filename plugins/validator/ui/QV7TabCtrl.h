// The validator window's tab control: the six tabs in tab order, inserted once the device was
// identified at the start. A page's controls are built when its tab is first shown, or when
// something asks for the page itself (Page); until then the tab control keeps what the window
// handed to the page (its values, cleared or shown, the window's settings, busy) and gives it
// to the page when it is built, so a page shows the same whenever it was built. A slot without
// a page shows an empty tab. Building on showing is the deferred tab control's.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "model/PageModel.h"
#include "pluginsupport_ui/DeferredTabs.h"
#include "pluginsupport_ui/UnwrittenEdits.h"

namespace qv4hd {

class CQV7MainDialog;
class CQV7Page;

class CQV7TabCtrl : public pluginsupport::CDeferredTabs {
    Q_OBJECT
public:
    explicit CQV7TabCtrl(QWidget* parent = nullptr);

    // Inserts the six tabs (titles 121..126) and builds the page of the first.
    void CreatePages(CQV7MainDialog& window);
    bool PagesCreated() const { return window_ != nullptr; }
    // The page of `slot`, built now if it was not; nullptr for a slot without a page (or
    // before CreatePages).
    CQV7Page* Page(PageSlot slot);
    // The page of `slot` if it was built; nullptr otherwise.
    CQV7Page* BuiltPage(PageSlot slot) const { return slots_[std::size_t(slot)].page; }
    using CDeferredTabs::BuiltPage;
    using CDeferredTabs::Page;
    // The page whose controls hold what the page would write: a built page, or one built now
    // because the settings changed since its values were shown (or it has none); nullptr
    // when its model already holds everything.
    CQV7Page* PageWithEdits(PageSlot slot);
    // Builds the selected tab's page and shows it.
    void ShowCurrentPage();
    // Runs with each page as it is built, before it is handed what it missed.
    void SetOnPageBuilt(std::function<void(PageSlot, CQV7Page&)> built) {
        onBuilt_ = std::move(built);
    }

    // The window's page operations, for a page built or still to be built.
    void ClearPage(PageSlot slot);
    void ShowPage(PageSlot slot, std::shared_ptr<const CQV7PageModel> values);
    // Shown again with what its controls hold (or, not built yet, the values it was handed).
    void EnablePage(PageSlot slot);
    void SetContext(const PageContext& context);
    // A command holds the device: the pages take no input meanwhile.
    void SetPagesBusy(bool busy);

    // Unwritten edits: every built page shows what the device holds now (a page built later
    // shows it from the values it was handed).
    void RememberShownValues();
    void RememberShownValues(PageSlot slot);
    // True when a page that writes what its controls show (Status, Coins, Sorting, Channels)
    // shows something else than it last showed of the device. The Test and Tuning pages show
    // live readings and write nothing typed into them.
    bool HoldsUnwrittenEdits() const;
    bool HoldsUnwrittenEdits(PageSlot slot) const;

private:
    struct Slot {
        CQV7Page* page = nullptr;
        std::shared_ptr<const CQV7PageModel> values;  // the values shown last (none yet)
        std::unique_ptr<PageContext> contextAtValues; // the settings they were shown with
        bool contextLater = false;                    // the settings changed since
        bool shown = false;                           // shown (true) or cleared
        pluginsupport::CShownValues deviceValues;     // what the built page showed of the device
    };
    // Hands a page just built what it missed.
    void OnBuilt(std::size_t index, CQV7Page& page);

    std::array<Slot, kPageCount> slots_;
    CQV7MainDialog* window_ = nullptr;
    PageContext context_;
    bool busy_ = false;
    std::function<void(PageSlot, CQV7Page&)> onBuilt_;
};

} // namespace qv4hd
