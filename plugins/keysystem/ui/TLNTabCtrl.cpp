// The key-system window's tab control.
#include "ui/TLNTabCtrl.h"

#include "ui/KeySystemTexts.h"
#include "ui/TLNReaderTabDialog.h"
#include "uikit/resources.h"

namespace tolvane {

CTLNTabCtrl::CTLNTabCtrl(CTolvaneNewDialog& window, const CTLNPageSet& pages,
                         std::uint8_t deviceKind)
    : key_(pages.key ? pages.key() : nullptr),
      reader_(new CTLNReaderTabDialog(window, pages, deviceKind)) {
    uikit::SetControlId(this, kWindowPageTab);
    // Owned by the tab control from the start; the tabs themselves come with InsertPages.
    reader_->setParent(this);
    reader_->hide();
    if (key_ != nullptr) {
        key_->setParent(this);
        key_->hide();
        key_->SetDeviceKind(deviceKind);
    }
}

CTLNTabCtrl::~CTLNTabCtrl() = default;

void CTLNTabCtrl::InsertPages() {
    if (key_ != nullptr) {
        addTab(key_, Text(kIdsTabKey));
    }
    addTab(reader_, Text(kIdsTabReader));
    connect(this, &QTabWidget::currentChanged, this, &CTLNTabCtrl::OnSelectionChanged);
    setCurrentIndex(0);
}

void CTLNTabCtrl::OnSelectionChanged(int index) {
    if (auto* page = qobject_cast<CTLNPage*>(widget(index))) {
        page->OnSelected();
    }
}

} // namespace tolvane
