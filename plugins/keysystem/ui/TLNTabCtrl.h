// The key-system window's tab control: the transponder-key page (when the plug-in has it) and
// the reader page.
#pragma once

#include <QTabWidget>

#include "ui/TLNPage.h"

namespace tolvane {

class CReaderModels;
class CTLNReaderTabDialog;
class CTolvaneNewDialog;

class CTLNTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    // Creates both top pages (and, inside the reader page, the reader's pages) over `models`.
    CTLNTabCtrl(CTolvaneNewDialog& window, const CTLNPageSet& pages, CReaderModels& models);
    ~CTLNTabCtrl() override;

    // Puts the pages on their tabs ("Transponder Key", "Reader") and shows the first.
    void InsertPages();

    CTLNKeyPage* KeyPage() const { return key_; }
    CTLNReaderTabDialog* ReaderPage() const { return reader_; }

private:
    void OnSelectionChanged(int index);

    CTLNKeyPage* key_ = nullptr;
    CTLNReaderTabDialog* reader_ = nullptr;
};

} // namespace tolvane
