/*
 * Keeps one page factory per page slot and turns each into a deferred tab. The constructor copies
 * the factories it is given, and InsertPages adds one tab per factory. The base class runs a
 * factory when its tab is first needed, and the stored callback then hears of the new page. index_
 * maps a slot to its tab index, and Page, BuiltPage and HasPage all go through it.
 */
#include "ui/KGTabCtrl.h"

#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "uikit/resources.h"

namespace cambiora {

CKGTabCtrl::CKGTabCtrl(CKGMainDialog& window, const CKGPageSet& pages) : window_(window) {
    uikit::SetControlId(this, kWindowTab);
    // -1 marks a slot with no tab. A slot without a factory keeps -1 after InsertPages, so HasPage
    // is false for it.
    index_.fill(-1);
    for (KGPageSlot slot : kKGPageOrder) {
        const auto it = pages.pages.find(slot);
        if (it != pages.pages.end() && it->second) {
            factories_.at(static_cast<std::size_t>(slot)) = it->second;
        }
    }
    SetOnPageBuilt([this](int, QWidget& page) {
        if (onBuilt_) {
            onBuilt_(static_cast<CKGPage&>(page));
        }
    });
}

CKGTabCtrl::~CKGTabCtrl() = default;

void CKGTabCtrl::InsertPages() {
    for (KGPageSlot slot : kKGPageOrder) {
        const std::size_t n = static_cast<std::size_t>(slot);
        if (!factories_[n]) {
            continue;
        }
        index_[n] = AddDeferredTab(Text(PageTabTextId(slot)),
                                   [this, make = factories_[n]](QWidget* holder) -> QWidget* {
                                       CKGPage* page = make(window_);
                                       if (page != nullptr) {
                                           page->setParent(holder);
                                       }
                                       return page;
                                   });
    }
    setCurrentIndex(0);
}

CKGPage* CKGTabCtrl::Page(KGPageSlot slot) {
    return static_cast<CKGPage*>(CDeferredTabs::Page(IndexOf(slot)));
}

CKGPage* CKGTabCtrl::BuiltPage(KGPageSlot slot) const {
    return static_cast<CKGPage*>(CDeferredTabs::BuiltPage(IndexOf(slot)));
}

std::vector<CKGPage*> CKGTabCtrl::BuiltPages() const {
    std::vector<CKGPage*> pages;
    for (KGPageSlot slot : kKGPageOrder) {
        if (CKGPage* page = BuiltPage(slot)) {
            pages.push_back(page);
        }
    }
    return pages;
}

} // namespace cambiora
