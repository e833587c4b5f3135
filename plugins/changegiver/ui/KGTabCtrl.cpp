#include "ui/KGTabCtrl.h"

#include "ui/KGResources.h"
#include "ui/KGTextIds.h"
#include "uikit/resources.h"

namespace cambiora {

CKGTabCtrl::CKGTabCtrl(CKGMainDialog& window, const CKGPageSet& pages) {
    uikit::SetControlId(this, kWindowTab);
    for (KGPageSlot slot : kKGPageOrder) {
        const auto it = pages.pages.find(slot);
        if (it == pages.pages.end() || !it->second) {
            continue;
        }
        CKGPage* page = it->second(window);
        if (page == nullptr) {
            continue;
        }
        page->setParent(this);
        page->hide();
        pages_.at(static_cast<std::size_t>(slot)) = page;
    }
}

CKGTabCtrl::~CKGTabCtrl() = default;

void CKGTabCtrl::InsertPages() {
    for (KGPageSlot slot : kKGPageOrder) {
        if (CKGPage* page = Page(slot)) {
            addTab(page, Text(PageTabTextId(slot)));
        }
    }
    setCurrentIndex(0);
}

} // namespace cambiora
