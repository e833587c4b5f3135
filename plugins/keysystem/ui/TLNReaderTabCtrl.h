// The reader page's tab control: the mode, price, black-list, validator and audit pages, those
// of them that the plug-in has, in this order.
#pragma once

#include <map>

#include <QList>
#include <QTabWidget>

#include "ui/TLNPage.h"

namespace tolvane {

class CReaderModels;

// The text id of a reader page's tab title ("Price"); the key page's for any other slot.
std::uint32_t ReaderPageTitleId(PageSlot slot);

class CTLNReaderTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    // Creates the reader pages of `pages` over their models.
    CTLNReaderTabCtrl(const CTLNPageSet& pages, CReaderModels& models, QWidget* parent);
    ~CTLNReaderTabCtrl() override;

    // Puts the pages on their tabs ("Mode", "Price", "Black List", "Validators", "Audit") and
    // shows the first.
    void CreatePages();

    // The page of `slot`, or null when the plug-in has none.
    CTLNPage* Page(PageSlot slot) const;
    // The pages present, in tab order.
    QList<CTLNPage*> Pages() const;

private:
    void OnSelectionChanged(int index);

    std::map<PageSlot, CTLNPage*> pages_;
};

} // namespace tolvane
