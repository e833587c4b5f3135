// The change-giver window's tab control: one tab for each page the plug-in has, in the fixed
// page order. A page's controls are built when its tab is first shown, or when something asks
// for the page (Page); the window then fills it from its image.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "pluginsupport_ui/DeferredTabs.h"
#include "ui/KGPage.h"

namespace cambiora {

class CKGMainDialog;

class CKGTabCtrl : public pluginsupport::CDeferredTabs {
    Q_OBJECT
public:
    // Knows the pages of `pages` for `window`; none is built yet.
    CKGTabCtrl(CKGMainDialog& window, const CKGPageSet& pages);
    ~CKGTabCtrl() override;

    // Puts the pages' tabs in place, each with its text, and selects the first.
    void InsertPages();

    // The page of `slot`, built now if it was not; null when the plug-in does not have it.
    CKGPage* Page(KGPageSlot slot);
    // The page of `slot` if it was built; null otherwise.
    CKGPage* BuiltPage(KGPageSlot slot) const;
    // The pages built so far, in page order.
    std::vector<CKGPage*> BuiltPages() const;
    bool HasPage(KGPageSlot slot) const { return IndexOf(slot) >= 0; }

    // Runs with each page right after it was built.
    void SetOnKGPageBuilt(std::function<void(CKGPage&)> built) { onBuilt_ = std::move(built); }

private:
    int IndexOf(KGPageSlot slot) const { return index_.at(static_cast<std::size_t>(slot)); }

    CKGMainDialog& window_;
    std::array<CKGPageFactory, kKGPageCount> factories_;
    std::array<int, kKGPageCount> index_;
    std::function<void(CKGPage&)> onBuilt_;
};

} // namespace cambiora
