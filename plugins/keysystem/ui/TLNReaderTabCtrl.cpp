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
// The order of this table is the tab order, and also the order of CreatePages, BuiltPages and the
// ReaderPageTitleId lookup.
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
    // A slot that has no reader tab, such as the transponder-key page's, gets the key page's
    // title.
    return kIdsTabKey;
}

CTLNReaderTabCtrl::CTLNReaderTabCtrl(const CTLNPageSet& pages, CReaderModels& models,
                                     QWidget* parent)
    : CDeferredTabs(parent), models_(models) {
    uikit::SetControlId(this, kReaderPageTab);
    for (const ReaderTab& tab : kReaderTabs) {
        const auto it = pages.pages.find(tab.slot);
        // A tab is kept only when its factory has a page maker and the models hold a model for
        // that slot; otherwise the slot has no tab, HasPage is false, and Page returns null.
        if (it != pages.pages.end() && it->second.page && models.Get(tab.slot) != nullptr) {
            makers_[tab.slot] = it->second.page;
        }
    }
    SetOnPageBuilt([this](int index, QWidget& page) {
        if (onBuilt_) {
            // Maps the tab index back to its slot through slotOf_, which CreatePages fills as each
            // tab is added.
            onBuilt_(slotOf_.at(index), static_cast<CTLNPage&>(page));
        }
    });
}

CTLNReaderTabCtrl::~CTLNReaderTabCtrl() = default;

void CTLNReaderTabCtrl::CreatePages() {
    for (const ReaderTab& tab : kReaderTabs) {
        const auto maker = makers_.find(tab.slot);
        if (maker == makers_.end()) {
            continue;
        }
        CPageModel* model = models_.Get(tab.slot);
        // The maker is not run here: it runs when the tab is first shown or asked for, and the
        // page it makes is put into the holder widget; a null page is passed back as it is.
        const int index = AddDeferredTab(
            Text(tab.textId), [make = maker->second, model](QWidget* holder) -> QWidget* {
                CTLNPage* page = make(*model);
                if (page != nullptr) {
                    page->setParent(holder);
                }
                return page;
            });
        // Both directions are stored: Page and TabTitle go from slot to index, and the build and
        // selection callbacks go from index to slot.
        index_[tab.slot] = index;
        slotOf_[index] = tab.slot;
    }
    // This is connected only after every tab is in place. When tab 0 is already current,
    // setCurrentIndex(0) emits no change signal.
    connect(this, &QTabWidget::currentChanged, this, &CTLNReaderTabCtrl::OnSelectionChanged);
    if (count() > 0) {
        setCurrentIndex(0);
    }
}

CTLNPage* CTLNReaderTabCtrl::Page(PageSlot slot) {
    const auto it = index_.find(slot);
    return it == index_.end() ? nullptr : static_cast<CTLNPage*>(CDeferredTabs::Page(it->second));
}

CTLNPage* CTLNReaderTabCtrl::BuiltPage(PageSlot slot) const {
    const auto it = index_.find(slot);
    return it == index_.end() ? nullptr
                              : static_cast<CTLNPage*>(CDeferredTabs::BuiltPage(it->second));
}

QList<CTLNPage*> CTLNReaderTabCtrl::BuiltPages() const {
    QList<CTLNPage*> list;
    // Going through the table rather than the map keeps the list in tab order; slots without a
    // tab, or whose page is not built yet, are skipped.
    for (const ReaderTab& tab : kReaderTabs) {
        if (CTLNPage* page = BuiltPage(tab.slot)) {
            list.append(page);
        }
    }
    return list;
}

QString CTLNReaderTabCtrl::TabTitle(PageSlot slot) const {
    const auto it = index_.find(slot);
    return it == index_.end() ? QString() : tabText(it->second);
}

void CTLNReaderTabCtrl::OnSelectionChanged(int index) {
    // A page not built yet is handed everything when it is built.
    if (auto* page = static_cast<CTLNPage*>(CDeferredTabs::BuiltPage(index))) {
        page->OnSelected();
    }
}

} // namespace tolvane
