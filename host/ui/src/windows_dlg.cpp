#include "host/windows_dlg.h"

#include <QDialogButtonBox>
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
namespace {

constexpr int kWindowRole = Qt::UserRole + 1;

QMdiSubWindow* WindowOf(const QListWidgetItem* item) {
    return qobject_cast<QMdiSubWindow*>(item->data(kWindowRole).value<QObject*>());
}

} // namespace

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
    list_->clear();
    if (area_ == nullptr) {
        return;
    }
    for (QMdiSubWindow* window : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (window->isHidden()) {
            continue; // closed, waiting to be deleted
        }
        auto* item = new QListWidgetItem(window->windowTitle(), list_);
        item->setData(kWindowRole, QVariant::fromValue<QObject*>(window));
        item->setSelected(window == area_->activeSubWindow());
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
