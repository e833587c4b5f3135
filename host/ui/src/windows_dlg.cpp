#include "host/windows_dlg.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "uikit/mdi_child.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace pantegra {

QMdiSubWindow* CWindowsDlg::WindowOf(const QListWidgetItem* item) const {
    const int row = list_->row(item);
    return row >= 0 && row < windows_.size() ? windows_[row].data() : nullptr;
}

CWindowsDlg::CWindowsDlg(QMdiArea* area, const uikit::CResourceModule& texts, QWidget* parent)
    : uikit::CDialog(parent, uikit::DialogKeys::Standard), area_(area),
      list_(new QListWidget(this)) {
    setWindowTitle(texts.Text("windows.caption"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* activate =
        buttons->addButton(texts.Text("windows.activate"), QDialogButtonBox::ActionRole);
    QPushButton* close =
        buttons->addButton(texts.Text("windows.close"), QDialogButtonBox::ActionRole);
    QPushButton* ok = buttons->addButton(texts.DialogText(100, 1), QDialogButtonBox::AcceptRole);
    connect(activate, &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCloseWindows(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnActivate(); });
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    SetTemplateSize(240, 137);
    Fill();
}

void CWindowsDlg::Fill() {
    // A refresh keeps what the user selected among the windows that remain; the first filling
    // selects the active window.
    const bool refresh = !windows_.isEmpty();
    QList<QMdiSubWindow*> selected;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        if (QMdiSubWindow* window = WindowOf(item)) {
            selected << window;
        }
    }
    list_->clear();
    windows_.clear();
    if (area_ == nullptr) {
        return;
    }
    for (QMdiSubWindow* window : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (window == nullptr || window->isHidden()) {
            continue; // closed, waiting to be deleted
        }
        auto* item = new QListWidgetItem(window->windowTitle(), list_);
        windows_ << window;
        item->setSelected(refresh ? selected.contains(window) : window == area_->activeSubWindow());
        // A window may close while the dialog is open (one that closes once its exchange
        // with the device has ended): its line goes with it.
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, &CWindowsDlg::OnWindowGone,
                Qt::UniqueConnection);
    }
}

bool CWindowsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && qobject_cast<QMdiSubWindow*>(watched) != nullptr) {
        OnWindowGone();
    }
    return uikit::CDialog::eventFilter(watched, event);
}

void CWindowsDlg::OnWindowGone() {
    // The area forgets a window only after it has been hidden or destroyed; fill from the
    // event loop, once for any number of windows that went together.
    if (!refillQueued_) {
        refillQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refillQueued_ = false;
                Fill();
            },
            Qt::QueuedConnection);
    }
}

void CWindowsDlg::OnActivate() {
    const auto selected = list_->selectedItems();
    if (!selected.isEmpty()) {
        if (QMdiSubWindow* window = WindowOf(selected.first())) {
            area_->setActiveSubWindow(window);
        }
    }
    EndDialog(uikit::IDOK);
}

void CWindowsDlg::OnCloseWindows() {
    QList<QPointer<QMdiSubWindow>> windows;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        windows << WindowOf(item);
    }
    for (const QPointer<QMdiSubWindow>& window : windows) {
        if (!window) {
            continue;
        }
        // A device window closes as its Cancel button would close it; its sub-window goes
        // with it.
        if (auto* device = qobject_cast<uikit::CMdiChild*>(window->widget())) {
            device->RequestClose();
        } else {
            window->close();
        }
    }
    Fill();
}

} // namespace pantegra
