#include "ui/QV7TabCtrl.h"

#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/ValidatorTexts.h"

namespace qv4hd {

CQV7TabCtrl::CQV7TabCtrl(QWidget* parent) : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this] { ShowCurrentPage(); });
}

void CQV7TabCtrl::CreatePages(CQV7MainDialog& window) {
    if (created_) {
        return;
    }
    const auto& factories = RegisteredPages();
    for (std::size_t i = 0; i < kPageCount; ++i) {
        QWidget* content = nullptr;
        if (factories[i].page) {
            CQV7Page* page = factories[i].page(this);
            page->SetAsChildPage();
            page->SetWindow(&window);
            pages_[i] = page;
            content = page;
        } else {
            content = new QWidget(this);
        }
        addTab(content, Text(kIdsTabFirst + std::uint32_t(i)));
    }
    created_ = true;
    setCurrentIndex(0);
    ShowCurrentPage();
}

void CQV7TabCtrl::ShowCurrentPage() {
    if (QWidget* w = currentWidget()) {
        w->show();
    }
}

} // namespace qv4hd
