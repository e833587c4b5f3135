// The reader page's tab control.
#include "ui/TLNReaderTabCtrl.h"

#include "model/ReaderModels.h"
#include "ui/KeySystemTexts.h"
#include "uikit/resources.h"

namespace tolvane {
namespace {

struct ReaderTab {
    PageSlot slot;
    std::uint32_t textId;
};
constexpr ReaderTab kReaderTabs[] = {
    {PageSlot::Mode, kIdsTabMode},           {PageSlot::Price, kIdsTabPrice},
    {PageSlot::BlackList, kIdsTabBlackList}, {PageSlot::Validators, kIdsTabValidators},
    {PageSlot::Audit, kIdsTabAudit},
};

} // namespace

std::uint32_t ReaderPageTitleId(PageSlot slot) {
    for (const ReaderTab& tab : kReaderTabs) {
        if (tab.slot == slot) {
            return tab.textId;
        }
    }
    return kIdsTabKey;
}

CTLNReaderTabCtrl::CTLNReaderTabCtrl(const CTLNPageSet& pages, CReaderModels& models,
                                     QWidget* parent)
    : QTabWidget(parent) {
    uikit::SetControlId(this, kReaderPageTab);
    for (const ReaderTab& tab : kReaderTabs) {
        const auto it = pages.pages.find(tab.slot);
        CPageModel* model = models.Get(tab.slot);
        if (it != pages.pages.end() && it->second.page && model != nullptr) {
            if (CTLNPage* page = it->second.page(*model)) {
                pages_[tab.slot] = page;
            }
        }
    }
}

CTLNReaderTabCtrl::~CTLNReaderTabCtrl() = default;

void CTLNReaderTabCtrl::CreatePages() {
    for (const ReaderTab& tab : kReaderTabs) {
        if (CTLNPage* page = Page(tab.slot)) {
            addTab(page, Text(tab.textId));
        }
    }
    connect(this, &QTabWidget::currentChanged, this, &CTLNReaderTabCtrl::OnSelectionChanged);
    if (count() > 0) {
        setCurrentIndex(0);
    }
}

CTLNPage* CTLNReaderTabCtrl::Page(PageSlot slot) const {
    const auto it = pages_.find(slot);
    return it == pages_.end() ? nullptr : it->second;
}

QList<CTLNPage*> CTLNReaderTabCtrl::Pages() const {
    QList<CTLNPage*> list;
    for (const ReaderTab& tab : kReaderTabs) {
        if (CTLNPage* page = Page(tab.slot)) {
            list.append(page);
        }
    }
    return list;
}

void CTLNReaderTabCtrl::OnSelectionChanged(int index) {
    if (auto* page = qobject_cast<CTLNPage*>(widget(index))) {
        page->OnSelected();
    }
}

} // namespace tolvane
