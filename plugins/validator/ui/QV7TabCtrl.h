// The validator window's tab control: the six pages in tab order, created once the device was
// identified at the start. A slot whose page is not built shows an empty tab.
#pragma once

#include <array>

#include <QTabWidget>

#include "model/PageModel.h"

namespace qv4hd {

class CQV7MainDialog;
class CQV7Page;

class CQV7TabCtrl : public QTabWidget {
    Q_OBJECT
public:
    explicit CQV7TabCtrl(QWidget* parent = nullptr);

    // Creates the pages of the registered slots and inserts the six tabs (titles 121..126).
    void CreatePages(CQV7MainDialog& window);
    bool PagesCreated() const { return created_; }
    // nullptr for a slot without a page (or before CreatePages).
    CQV7Page* Page(PageSlot slot) const { return pages_[std::size_t(slot)]; }
    void ShowCurrentPage();

private:
    std::array<CQV7Page*, kPageCount> pages_{};
    bool created_ = false;
};

} // namespace qv4hd
