#include "ui/QV7TabCtrl.h"

#include <QVBoxLayout>

#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/ValidatorTexts.h"

namespace qv4hd {

CQV7TabCtrl::CQV7TabCtrl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this] { ShowCurrentPage(); });
}

void CQV7TabCtrl::CreatePages(CQV7MainDialog& window) {
    if (window_ != nullptr) {
        return;
    }
    window_ = &window;
    context_ = window.UiContext();
    blockSignals(true); // the first tab's page is built below, once every tab is in
    for (std::size_t i = 0; i < kPageCount; ++i) {
        auto* holder = new QWidget(this);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        slots_[i].holder = holder;
        addTab(holder, Text(kIdsTabFirst + std::uint32_t(i)));
    }
    setCurrentIndex(0);
    blockSignals(false);
    ShowCurrentPage();
}

CQV7Page* CQV7TabCtrl::Page(PageSlot slot) {
    Build(std::size_t(slot));
    return BuiltPage(slot);
}

CQV7Page* CQV7TabCtrl::PageWithEdits(PageSlot slot) {
    const Slot& s = slots_[std::size_t(slot)];
    if (s.page == nullptr && s.values != nullptr && !s.contextLater) {
        return nullptr;
    }
    return Page(slot);
}

void CQV7TabCtrl::Build(std::size_t index) {
    Slot& s = slots_[index];
    if (window_ == nullptr || s.page != nullptr || !RegisteredPages()[index].page) {
        return;
    }
    CQV7Page* page = RegisteredPages()[index].page(s.holder);
    page->SetAsChildPage();
    page->SetWindow(window_);
    s.page = page;
    s.holder->layout()->addWidget(page);
    const PageSlot slot = PageSlot(index);
    if (onBuilt_) {
        onBuilt_(slot, *page);
    }
    // What the page missed, in the order it came.
    if (s.values) {
        page->SetContext(*s.contextAtValues);
        page->ShowPage(*s.values);
        if (s.contextLater) {
            page->SetContext(context_);
        }
    } else {
        page->SetContext(context_);
    }
    if (!s.shown) {
        page->ClearPage();
    }
    if (busy_) {
        page->setEnabled(false);
    }
    page->show();
}

void CQV7TabCtrl::ShowCurrentPage() {
    const int n = currentIndex();
    if (n >= 0 && n < int(kPageCount)) {
        Build(std::size_t(n));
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
    s.values = std::move(values);
    s.contextAtValues = std::make_unique<PageContext>(context_);
    s.contextLater = false;
}

void CQV7TabCtrl::SetContext(const PageContext& context) {
    context_ = context;
    for (Slot& s : slots_) {
        if (s.page != nullptr) {
            s.page->SetContext(context_);
        } else {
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
