// Device windows inside the host's multiple-document area.
#include "uikit/mdi_child.h"

#include <cstdint>

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "uikit/message_box.h"
#include "uikit/resources.h"

namespace uikit {

QMdiArea* MdiAreaOf(QMainWindow* hostFrame) {
    if (!hostFrame)
        return nullptr;
    if (auto* area = qobject_cast<QMdiArea*>(hostFrame->centralWidget()))
        return area;
    return hostFrame->findChild<QMdiArea*>();
}

CMdiChild::CMdiChild(DialogKeys keys) : CDialog(nullptr, keys) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CMdiChild::~CMdiChild() {
    if (destroyHook_) {
        const std::function<void()> hook = std::move(destroyHook_);
        destroyHook_ = nullptr;
        hook();
    }
}

QPoint CMdiChild::InstancePosition(unsigned instanceNumber) {
    const unsigned k = static_cast<std::uint16_t>(instanceNumber - 1u) % 10u;
    return QPoint(static_cast<int>(k) * 30, static_cast<int>(k) * 50);
}

QPoint CMdiChild::CascadePosition(unsigned instanceNumber, const QSize& size, const QSize& client) {
    const QPoint byNumber = InstancePosition(instanceNumber);
    const auto fits = [&](const QPoint& at) {
        return at.x() + size.width() <= client.width() && at.y() + size.height() <= client.height();
    };
    if (fits(byNumber))
        return byNumber;
    // The places down the cascade that hold the window whole; the first that does not ends
    // them, as each lies further right and down.
    unsigned places = 0;
    while (places < 10 && fits(InstancePosition(places + 1)))
        ++places;
    if (places == 0)
        return QPoint(0, 0);
    const unsigned step = static_cast<std::uint16_t>(instanceNumber - 1u) % 10u;
    return InstancePosition(step % places + 1);
}

bool CMdiChild::ShowInMdiArea(QMdiArea* area, unsigned instanceNumber) {
    if (!area)
        return false;
    const QSize content = testAttribute(Qt::WA_Resized) ? size() : sizeHint();
    QMdiSubWindow* sub = area->addSubWindow(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    ApplySubWindowFlags();
    if (content.isValid()) {
        // The sub-window adds its frame and title bar around the window.
        QMargins frame = sub->contentsMargins();
        if (sub->layout())
            frame += sub->layout()->contentsMargins();
        sub->resize(content.grownBy(frame));
    }
    // Placed whole inside what the user sees of the area; an area not yet laid out has no
    // size to go by.
    const QWidget* client = area->viewport();
    sub->move(area->isVisible() && client != nullptr
                  ? CascadePosition(instanceNumber, sub->size(), client->size())
                  : InstancePosition(instanceNumber));
    sub->show();
    area->setActiveSubWindow(sub);
    setFocus(Qt::OtherFocusReason);
    return true;
}

void CMdiChild::BringToFront() {
    QMdiSubWindow* sub = SubWindow();
    if (!sub) {
        raise();
        activateWindow();
        return;
    }
    if (sub->isMinimized())
        sub->showNormal();
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
    setFocus(Qt::OtherFocusReason);
}

void CMdiChild::SetCloseBox(bool shown) {
    closeBox_ = shown;
    ApplySubWindowFlags();
}

void CMdiChild::ApplySubWindowFlags() {
    QMdiSubWindow* sub = SubWindow();
    if (!sub)
        return;
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox_)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (sub->windowFlags() == flags)
        return;
    const bool visible = sub->isVisible();
    sub->setWindowFlags(flags);
    if (visible)
        sub->show();
}

void CMdiChild::SetDestroyHook(std::function<void()> hook) {
    destroyHook_ = std::move(hook);
}

void CMdiChild::DestroyWindow() {
    if (destroying_)
        return;
    destroying_ = true;
    if (QMdiSubWindow* sub = SubWindow())
        sub->close(); // closes this window too; both are deleted from the event loop
    else
        close();
}

void CMdiChild::SetStatusBar(QStatusBar* bar) {
    if (QLayout* own = layout()) {
        if (statusBar_ == nullptr) {
            layoutBottomMargin_ = own->contentsMargins().bottom();
        }
        own->removeWidget(bar);
    }
    statusBar_ = bar;
    bar->setParent(this);
    bar->show();
    PlaceStatusBar();
}

void CMdiChild::PlaceStatusBar() {
    if (statusBar_ == nullptr) {
        return;
    }
    const int height = statusBar_->sizeHint().height();
    if (QLayout* own = layout()) {
        QMargins margins = own->contentsMargins();
        margins.setBottom(layoutBottomMargin_ + height);
        own->setContentsMargins(margins);
    }
    statusBar_->setGeometry(0, this->height() - height, width(), height);
    statusBar_->raise();
}

void CMdiChild::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    PlaceStatusBar();
}

bool CMdiChild::RequestClose() {
    if (destroying_)
        return true;
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        if (ControlId(child) == IDCANCEL && !child->isEnabled()) {
            QApplication::beep();
            return false;
        }
    }
    OnCancel();
    return true;
}

QMdiSubWindow* CMdiChild::SubWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void CMdiChild::OnOK() {
    DestroyWindow();
}
void CMdiChild::OnCancel() {
    DestroyWindow();
}

void CMdiChild::closeEvent(QCloseEvent* event) {
    // A close that DestroyWindow did not start comes from the close box, the sub-window's menu
    // or the area: the window decides in OnCancel. Without a close box the user cannot close it.
    if (!destroying_ && closeBox_)
        OnCancel();
    event->setAccepted(destroying_);
}

} // namespace uikit
