// The key-system window's tab control.
#include "ui/TLNTabCtrl.h"

#include "model/ReaderModels.h"
#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabDialog.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

// Returns null when there is no Key slot, its factory is empty, there is no key model, or the page
// built is not a CTLNKeyPage.
CTLNKeyPage* MakeKeyPage(const CTLNPageSet& pages, CReaderModels& models) {
    const auto it = pages.pages.find(PageSlot::Key);
    if (it == pages.pages.end() || !it->second.page || models.Key() == nullptr) {
        return nullptr;
    }
    return qobject_cast<CTLNKeyPage*>(it->second.page(*models.Key()));
}

} // namespace

CTLNTabCtrl::CTLNTabCtrl(CTolvaneNewDialog& window, const CTLNPageSet& pages,
                         CReaderModels& models)
    : key_(MakeKeyPage(pages, models)), reader_(new CTLNReaderTabDialog(window, pages, models)) {
    uikit::SetControlId(this, kWindowPageTab);
    // Owned by the tab control from the start; the tabs themselves come with InsertPages.
    reader_->setParent(this);
    reader_->hide();
    if (key_ != nullptr) {
        key_->setParent(this);
        key_->hide();
    }
}

CTLNTabCtrl::~CTLNTabCtrl() = default;

void CTLNTabCtrl::InsertPages() {
    if (key_ != nullptr) {
        addTab(key_, Text(kIdsTabKey));
    }
    addTab(reader_, Text(kIdsTabReader));
    // Connected only after the tabs exist, so the currentChanged that adding the first tab emits
    // never reaches OnSelectionChanged.
    connect(this, &QTabWidget::currentChanged, this, &CTLNTabCtrl::OnSelectionChanged);
    setCurrentIndex(0);
}

void CTLNTabCtrl::OnSelectionChanged(int index) {
    // An index of -1 or a page that is not a CTLNPage is skipped.
    if (auto* page = qobject_cast<CTLNPage*>(widget(index))) {
        page->OnSelected();
    }
}

} // namespace tolvane
