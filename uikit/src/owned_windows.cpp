// Keeping dialogs and message boxes answerable over greyed pages.
#include "uikit/owned_windows.h"

#include <QEvent>
#include <QWidget>

namespace uikit {

namespace {

// Enables its window again whenever something greys it (its parent, or a loop over the parent's
// children): a window may be enabled under a greyed parent.
class AnswerableWindow : public QObject {
public:
    explicit AnswerableWindow(QWidget* window) : QObject(window) {
        setObjectName(QStringLiteral("uikitAnswerableWindow"));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* window = static_cast<QWidget*>(watched);
            if (!window->isEnabled()) {
                window->setEnabled(true);
            }
        }
        return false;
    }
};

} // namespace

void EnableControlsIn(QWidget* container, bool enable) {
    QWidget* own = container->window();
    const auto children = container->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->window() == own) {
            w->setEnabled(enable);
        }
    }
}

void KeepAnswerable(QWidget* window) {
    if (window->findChild<AnswerableWindow*>(QStringLiteral("uikitAnswerableWindow"),
                                             Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new AnswerableWindow(window);
    if (!window->isEnabled()) {
        window->setEnabled(true); // made over a parent greyed already
    }
}

} // namespace uikit
