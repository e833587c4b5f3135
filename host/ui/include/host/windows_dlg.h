// Window > Windows...: the device windows open in the frame, to activate or close.
#pragma once

#include "uikit/dialog.h"

class QListWidget;
class QMdiArea;

namespace uikit {
class CResourceModule;
}

namespace pantegra {

class CWindowsDlg : public uikit::CDialog {
    Q_OBJECT
public:
    CWindowsDlg(QMdiArea* area, const uikit::CResourceModule& texts, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    // Activates the first selected window and closes the dialog.
    void OnActivate();
    // Closes every selected window.
    void OnCloseWindows();

private:
    void Fill();

    QMdiArea* area_;
    QListWidget* list_;
};

} // namespace pantegra
