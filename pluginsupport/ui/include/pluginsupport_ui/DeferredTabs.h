// A tab control whose pages are built when they are first needed: when a page's tab is first
// shown on screen, or when something asks for the page itself. Opening a window then builds
// only the page it shows; the others cost nothing until the user turns to them.
//
// Each tab holds a bare holder widget from the start; its page is made by the tab's builder
// inside the holder. The window hands a page built late what it missed (its values, enabled or
// greyed state) in the callback run right after the build, so a page shows the same whenever
// it was built. The build on showing waits for the holder's show event, so a tab control
// inside a page that is itself not on screen builds nothing.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <vector>

#include <QTabWidget>

namespace pluginsupport {

class CDeferredTabs : public QTabWidget {
    Q_OBJECT
public:
    // Makes the page of a tab inside `holder` (its parent), as a child widget rather than a
    // window of its own; nullptr leaves the tab empty.
    using Builder = std::function<QWidget*(QWidget* holder)>;

    explicit CDeferredTabs(QWidget* parent = nullptr);
    ~CDeferredTabs() override;

    // Adds a tab titled `title` whose page `build` makes when it is first needed; its index.
    int AddDeferredTab(const QString& title, Builder build);

    // The page on tab `index`, built now if it was not; nullptr for a tab without a page.
    QWidget* Page(int index);
    // The page on tab `index` if it was built; nullptr otherwise.
    QWidget* BuiltPage(int index) const;
    // The tab holding `page` (built), or -1.
    int IndexOfPage(const QWidget* page) const;
    // The selected tab's page if it was built.
    QWidget* CurrentPage() const { return BuiltPage(currentIndex()); }
    // Selects the tab of `page`.
    void SelectPage(const QWidget* page);

    // Runs with each page right after it was built and put on its tab.
    void SetOnPageBuilt(std::function<void(int index, QWidget& page)> built) {
        onBuilt_ = std::move(built);
    }
    // How a tab shown on screen gets its page: at once (the default), or by `request`, which
    // calls Page(index) once the window may build it (say, once it holds what the page reads).
    void SetBuildOnShow(std::function<void(int index)> request) { onShow_ = std::move(request); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tab {
        QWidget* holder = nullptr;
        Builder build;
        QWidget* page = nullptr;
        bool built = false;
    };

    std::vector<Tab> tabs_;
    std::function<void(int, QWidget&)> onBuilt_;
    std::function<void(int)> onShow_;
};

} // namespace pluginsupport
