// The reader page's tab control: the mode, price, black-list, validator and audit pages, those
// of them that the plug-in has, in this order.
#pragma once

#include <cstdint>

#include <QTabWidget>

#include "ui/TLNPage.h"

namespace tolvane {

class CTLNReaderTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    // Creates the pages of `pages` (the reader ones) for a reader of `deviceKind`.
    CTLNReaderTabCtrl(const CTLNPageSet& pages, std::uint8_t deviceKind, QWidget* parent);
    ~CTLNReaderTabCtrl() override;

    // Puts the pages on their tabs ("Mode", "Price", "Black List", "Validators", "Audit") and
    // shows the first.
    void CreatePages();
    // Firmware, release date and bugfix into each page.
    void SetDeviceVersion(std::uint16_t firmware, std::uint16_t releaseDate, std::uint16_t bugfix);

    CTLNModePage* ModePage() const { return mode_; }
    CTLNPricePage* PricePage() const { return price_; }
    CTLNPage* BlackListPage() const { return blackList_; }
    CTLNPage* ValidatorPage() const { return validators_; }
    CTLNAuditPage* AuditPage() const { return audit_; }
    // The pages present, in tab order.
    QList<CTLNPage*> Pages() const;

private:
    void OnSelectionChanged(int index);

    CTLNModePage* mode_ = nullptr;
    CTLNPricePage* price_ = nullptr;
    CTLNPage* blackList_ = nullptr;
    CTLNPage* validators_ = nullptr;
    CTLNAuditPage* audit_ = nullptr;
};

} // namespace tolvane
