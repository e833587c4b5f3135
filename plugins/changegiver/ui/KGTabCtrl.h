// The change-giver window's tab control: one tab for each page the plug-in has, in the fixed
// page order; the selected tab's page is shown over the control's display area.
#pragma once

#include <array>

#include <QTabWidget>

#include "ui/KGPage.h"

namespace cambiora {

class CKGMainDialog;

class CKGTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    // Makes the pages of `pages` for `window`; they belong to the tab control from now on.
    CKGTabCtrl(CKGMainDialog& window, const CKGPageSet& pages);
    ~CKGTabCtrl() override;

    // Puts the pages on their tabs, each with its text, and selects the first.
    void InsertPages();

    // The page of `slot`; null when the plug-in does not have it.
    CKGPage* Page(KGPageSlot slot) const { return pages_.at(static_cast<std::size_t>(slot)); }
    const std::array<CKGPage*, kKGPageCount>& Pages() const { return pages_; }

private:
    std::array<CKGPage*, kKGPageCount> pages_{};
};

} // namespace cambiora
