// The reader page's tab control: the mode, price, black-list, validator and audit pages, those
// of them that the plug-in has, in this order. A page's controls are built when its tab is
// first shown (with the window's bus token, since a page reads its model as it is built), or
// when something asks for the page (Page); the reader page then hands it what it missed.
#pragma once

#include <functional>
#include <map>

#include <QList>

#include "pluginsupport_ui/DeferredTabs.h"
#include "ui/TLNPage.h"

namespace tolvane {

class CReaderModels;

// The text id of a reader page's tab title ("Price"); the key page's for any other slot.
std::uint32_t ReaderPageTitleId(PageSlot slot);

class CTLNReaderTabCtrl : public pluginsupport::CDeferredTabs {
    Q_OBJECT
public:
    // Knows the reader pages of `pages` over their models; none is built yet.
    CTLNReaderTabCtrl(const CTLNPageSet& pages, CReaderModels& models, QWidget* parent);
    ~CTLNReaderTabCtrl() override;

    // Puts the pages' tabs ("Mode", "Price", "Black List", "Validators", "Audit") in place and
    // selects the first; each page is built when first shown.
    void CreatePages();

    // The page of `slot`, built now if it was not (the caller holds the window's bus token, or
    // no worker runs); null when the plug-in has none.
    CTLNPage* Page(PageSlot slot);
    // The page of `slot` if it was built; null otherwise.
    CTLNPage* BuiltPage(PageSlot slot) const;
    // The pages built so far, in tab order.
    QList<CTLNPage*> BuiltPages() const;
    // True when the plug-in has the page of `slot` (built or not).
    bool HasPage(PageSlot slot) const { return index_.count(slot) != 0; }
    // The title of the tab of `slot` (empty when there is none).
    QString TabTitle(PageSlot slot) const;

    // Runs with each reader page right after it was built.
    void SetOnReaderPageBuilt(std::function<void(PageSlot, CTLNPage&)> built) {
        onBuilt_ = std::move(built);
    }

private:
    void OnSelectionChanged(int index);

    std::map<PageSlot, CTLNPageFactory::PageMaker> makers_;
    std::map<PageSlot, int> index_;
    std::map<int, PageSlot> slotOf_;
    CReaderModels& models_;
    std::function<void(PageSlot, CTLNPage&)> onBuilt_;
};

} // namespace tolvane
