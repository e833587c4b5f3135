/*
 * Holds one Slot per page and sends each of the window's page calls either to the built page or
 * into its slot. OnBuilt replays a slot's contents when the deferred tabs build the page.
 * CreatePages adds every tab with a builder that makes the registered page. Each slot's
 * CShownValues remembers what its page last showed of the device, so HoldsUnwrittenEdits can
 * compare that with the controls.
 */
#include "ui/QV7TabCtrl.h"

#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/ValidatorTexts.h"

namespace qv4hd {
namespace {

// The pages whose controls hold what Write sends.
bool WritesItsControls(std::size_t index) {
    const PageSlot slot = PageSlot(index);
    return slot == PageSlot::Status || slot == PageSlot::Coins || slot == PageSlot::Sorting ||
           slot == PageSlot::Channels;
}

} // namespace

// Switching tabs builds the newly selected page and shows it. Each build is reported to OnBuilt,
// which receives the page as a CQV7Page.
CQV7TabCtrl::CQV7TabCtrl(QWidget* parent) : CDeferredTabs(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this] { ShowCurrentPage(); });
    CDeferredTabs::SetOnPageBuilt([this](int index, QWidget& page) {
        OnBuilt(std::size_t(index), static_cast<CQV7Page&>(page));
    });
}

void CQV7TabCtrl::CreatePages(CQV7MainDialog& window) {
    // Only the first call takes effect; later calls return at once, whatever window they pass.
    if (window_ != nullptr) {
        return;
    }
    window_ = &window;
    context_ = window.UiContext();
    // Blocking signals keeps currentChanged from building a page before every tab exists.
    // ShowCurrentPage then builds page 0 explicitly.
    blockSignals(true); // the first tab's page is built below, once every tab is in
    for (std::size_t i = 0; i < kPageCount; ++i) {
        AddDeferredTab(Text(kIdsTabFirst + std::uint32_t(i)), [this, i](QWidget* holder) {
            const auto& make = RegisteredPages()[i].page;
            // A slot with no registered factory leaves its tab empty.
            if (!make) {
                return static_cast<QWidget*>(nullptr);
            }
            CQV7Page* page = make(holder);
            page->SetAsChildPage();
            page->SetWindow(window_);
            return static_cast<QWidget*>(page);
        });
    }
    setCurrentIndex(0);
    blockSignals(false);
    ShowCurrentPage();
}

CQV7Page* CQV7TabCtrl::Page(PageSlot slot) {
    if (window_ == nullptr) {
        return nullptr;
    }
    // Builds the page if needed, which runs OnBuilt and fills its slot; BuiltPage then reads the
    // slot.
    CDeferredTabs::Page(int(slot));
    return BuiltPage(slot);
}

CQV7Page* CQV7TabCtrl::PageWithEdits(PageSlot slot) {
    const Slot& s = slots_[std::size_t(slot)];
    // An unbuilt page with values and no later settings change is left unbuilt, because its model
    // already holds what it would write. Without values, or with changed settings, it is built so
    // its controls hold them.
    if (s.page == nullptr && s.values != nullptr && !s.contextLater) {
        return nullptr;
    }
    return Page(slot);
}

void CQV7TabCtrl::OnBuilt(std::size_t index, CQV7Page& page) {
    Slot& s = slots_[index];
    s.page = &page;
    const PageSlot slot = PageSlot(index);
    if (onBuilt_) {
        onBuilt_(slot, page);
    }
    // What the page missed, in the order it came.
    if (s.values) {
        // First the settings the values were shown with, then the values, then the current
        // settings if they changed after. A page that never got values gets only the current
        // settings.
        page.SetContext(*s.contextAtValues);
        page.ShowPage(*s.values);
        if (s.contextLater) {
            page.SetContext(context_);
        }
    } else {
        page.SetContext(context_);
    }
    // A page cleared or never shown ends with its controls disabled.
    if (!s.shown) {
        page.ClearPage();
    }
    if (busy_) {
        page.setEnabled(false);
    }
    // Built over the values it was handed: nothing on it was typed yet.
    s.deviceValues.Remember(&page);
}

void CQV7TabCtrl::ShowCurrentPage() {
    const int n = currentIndex();
    if (window_ != nullptr && n >= 0 && n < int(kPageCount)) {
        CDeferredTabs::Page(n);
    }
    if (QWidget* w = currentWidget()) {
        w->show();
    }
}

void CQV7TabCtrl::ClearPage(PageSlot slot) {
    Slot& s = slots_[std::size_t(slot)];
    s.shown = false;
    if (s.page != nullptr) {
        s.page->ClearPage();
    }
}

void CQV7TabCtrl::ShowPage(PageSlot slot, std::shared_ptr<const CQV7PageModel> values) {
    Slot& s = slots_[std::size_t(slot)];
    s.shown = true;
    if (s.page != nullptr) {
        s.page->ShowPage(*values);
        return;
    }
    // Kept with a copy of the current settings. A settings change noted earlier no longer applies,
    // because these values are newer.
    s.values = std::move(values);
    s.contextAtValues = std::make_unique<PageContext>(context_);
    s.contextLater = false;
}

void CQV7TabCtrl::EnablePage(PageSlot slot) {
    Slot& s = slots_[std::size_t(slot)];
    s.shown = true;
    if (s.page != nullptr) {
        s.page->EnableControls(true);
        s.page->update();
    }
}

void CQV7TabCtrl::SetContext(const PageContext& context) {
    context_ = context;
    for (Slot& s : slots_) {
        if (s.page != nullptr) {
            s.page->SetContext(context_);
        } else {
            // Only an unbuilt page holding values needs this mark. One without values takes
            // context_ when it is built anyway.
            s.contextLater = s.values != nullptr;
        }
    }
}

void CQV7TabCtrl::SetPagesBusy(bool busy) {
    busy_ = busy;
    for (Slot& s : slots_) {
        if (s.page != nullptr) {
            s.page->setEnabled(!busy);
        }
    }
}

} // namespace qv4hd

namespace qv4hd {

void CQV7TabCtrl::RememberShownValues() {
    for (Slot& s : slots_) {
        if (s.page != nullptr) {
            // Every built page records its controls as matching the device now.
            s.deviceValues.Remember(s.page);
        }
    }
}

void CQV7TabCtrl::RememberShownValues(PageSlot slot) {
    Slot& s = slots_[std::size_t(slot)];
    if (s.page != nullptr) {
        s.deviceValues.Remember(s.page);
    }
}

bool CQV7TabCtrl::HoldsUnwrittenEdits(PageSlot slot) const {
    // A slot without a built page, or one whose page writes nothing typed, never counts as holding
    // edits.
    const Slot& s = slots_[std::size_t(slot)];
    return s.page != nullptr && WritesItsControls(std::size_t(slot)) &&
           s.deviceValues.Differ(s.page);
}

bool CQV7TabCtrl::HoldsUnwrittenEdits() const {
    // Checks the slots in kWriteOrder and stops at the first that holds edits.
    for (PageSlot slot : kWriteOrder) {
        if (HoldsUnwrittenEdits(slot)) {
            return true;
        }
    }
    return false;
}

} // namespace qv4hd
