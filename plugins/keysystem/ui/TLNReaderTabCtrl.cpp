// The reader page's tab control.
#include "ui/TLNReaderTabCtrl.h"

#include "ui/KeySystemTexts.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

template <class Page> Page* Make(const std::function<Page*()>& factory, std::uint8_t kind) {
    if (!factory) {
        return nullptr;
    }
    Page* page = factory();
    if (page != nullptr) {
        page->SetDeviceKind(kind);
    }
    return page;
}

} // namespace

CTLNReaderTabCtrl::CTLNReaderTabCtrl(const CTLNPageSet& pages, std::uint8_t deviceKind,
                                     QWidget* parent)
    : QTabWidget(parent), mode_(Make(pages.mode, deviceKind)),
      price_(Make(pages.price, deviceKind)), blackList_(Make(pages.blackList, deviceKind)),
      validators_(Make(pages.validators, deviceKind)), audit_(Make(pages.audit, deviceKind)) {
    uikit::SetControlId(this, kReaderPageTab);
}

CTLNReaderTabCtrl::~CTLNReaderTabCtrl() = default;

void CTLNReaderTabCtrl::CreatePages() {
    const std::pair<CTLNPage*, std::uint32_t> tabs[] = {
        {mode_, kIdsTabMode},           {price_, kIdsTabPrice},
        {blackList_, kIdsTabBlackList}, {validators_, kIdsTabValidators},
        {audit_, kIdsTabAudit},
    };
    for (const auto& [page, textId] : tabs) {
        if (page != nullptr) {
            addTab(page, Text(textId));
        }
    }
    connect(this, &QTabWidget::currentChanged, this, &CTLNReaderTabCtrl::OnSelectionChanged);
    if (count() > 0) {
        setCurrentIndex(0);
    }
}

QList<CTLNPage*> CTLNReaderTabCtrl::Pages() const {
    QList<CTLNPage*> list;
    for (CTLNPage* page : {static_cast<CTLNPage*>(mode_), static_cast<CTLNPage*>(price_),
                           blackList_, validators_, static_cast<CTLNPage*>(audit_)}) {
        if (page != nullptr) {
            list.append(page);
        }
    }
    return list;
}

void CTLNReaderTabCtrl::SetDeviceVersion(std::uint16_t firmware, std::uint16_t releaseDate,
                                         std::uint16_t bugfix) {
    for (CTLNPage* page : Pages()) {
        page->SetDeviceVersion(firmware, releaseDate, bugfix);
    }
}

void CTLNReaderTabCtrl::OnSelectionChanged(int index) {
    if (auto* page = qobject_cast<CTLNPage*>(widget(index))) {
        page->OnSelected();
    }
}

} // namespace tolvane
