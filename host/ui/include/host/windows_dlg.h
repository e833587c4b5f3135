// Window > Windows...: the device windows open in the frame, to activate or close.
#pragma once

#include <QList>
#include <QPointer>

#include "uikit/dialog.h"

class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMdiSubWindow;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnWindowGone();

private:
    void Fill();
    // The window a line stands for; nullptr once it has gone.
    QMdiSubWindow* WindowOf(const QListWidgetItem* item) const;

    QMdiArea* area_;
    QListWidget* list_;
    // One per line of the list, in its order.
    QList<QPointer<QMdiSubWindow>> windows_;
    bool refillQueued_ = false;
};

} // namespace pantegra
