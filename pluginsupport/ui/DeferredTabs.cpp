/*
 * A tab widget whose pages are built on demand. Each tab holds an empty holder with no margins,
 * plus a builder. Page runs the builder once into that holder. The holder's first Show event
 * triggers this, or calls onShow_ instead when it is set, and onBuilt_ hears of each page that
 * gets made.
 */
#include "pluginsupport_ui/DeferredTabs.h"

#include <QEvent>
#include <QVBoxLayout>

namespace pluginsupport {

CDeferredTabs::CDeferredTabs(QWidget* parent) : QTabWidget(parent) {}

CDeferredTabs::~CDeferredTabs() = default;

int CDeferredTabs::AddDeferredTab(const QString& title, Builder build) {
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Known before it is added: adding the first tab to a control on screen shows it at once.
    const auto index = static_cast<std::size_t>(count());
    // count() can be below tabs_.size(), so the entry at that index is replaced rather than
    // appended, and tabs_ only grows.
    if (index >= tabs_.size()) {
        tabs_.resize(index + 1);
    }
    tabs_[index] = Tab{holder, std::move(build)};
    holder->installEventFilter(this);
    return addTab(holder, title);
}

QWidget* CDeferredTabs::Page(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= tabs_.size()) {
        return nullptr;
    }
    Tab& tab = tabs_[static_cast<std::size_t>(index)];
    if (tab.built) {
        return tab.page;
    }
    tab.built = true; // a builder that asks for its own page gets none
    // The builder runs at most once and is then cleared. If it returns null, the tab stays marked
    // built with no page, so every later call returns null.
    QWidget* page = tab.build ? tab.build(tab.holder) : nullptr;
    tab.build = nullptr;
    if (page == nullptr) {
        return nullptr;
    }
    if (page->parentWidget() != tab.holder) {
        page->setParent(tab.holder);
    }
    tab.holder->layout()->addWidget(page);
    tab.page = page;
    page->show();
    if (onBuilt_) {
        onBuilt_(index, *page);
    }
    return page;
}

// Never builds anything: this returns null for a tab whose page has not been built yet.
QWidget* CDeferredTabs::BuiltPage(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= tabs_.size()) {
        return nullptr;
    }
    return tabs_[static_cast<std::size_t>(index)].page;
}

int CDeferredTabs::IndexOfPage(const QWidget* page) const {
    if (page == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].page == page) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CDeferredTabs::SelectPage(const QWidget* page) {
    const int index = IndexOfPage(page);
    if (index >= 0) {
        setCurrentIndex(index);
    }
}

bool CDeferredTabs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        for (std::size_t i = 0; i < tabs_.size(); ++i) {
            // Only a holder that is not built yet is acted on, and onShow_, when set, takes over
            // the build. The event still goes on to the base filter.
            if (tabs_[i].holder == watched && !tabs_[i].built) {
                if (onShow_) {
                    onShow_(static_cast<int>(i));
                } else {
                    Page(static_cast<int>(i));
                }
                break;
            }
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace pluginsupport
