/*
 * Builds a status bar of sunken label panes, one per wanted pane, and hands them back in the same
 * order, so panes[i] belongs to panesWanted[i]. SetStatusBarColour takes effect because the bar
 * fills its own background from the palette's Window colour.
 */
#include "uikit/status_panes.h"

#include <QLabel>
#include <QPalette>
#include <QStatusBar>

namespace uikit {

QStatusBar* CreatePaneStatusBar(QWidget* parent, const std::vector<StatusPane>& panesWanted,
                                std::vector<QLabel*>& panes) {
    auto* bar = new QStatusBar(parent);
    bar->setSizeGripEnabled(false);
    bar->setAutoFillBackground(true);
    panes.clear();
    for (const StatusPane& wanted : panesWanted) {
        auto* pane = new QLabel(wanted.text, bar);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // A positive width is a minimum with no stretch; zero or less makes the pane stretch to
        // share the room left over.
        if (wanted.width > 0) {
            pane->setMinimumWidth(wanted.width);
            bar->addWidget(pane);
        } else {
            bar->addWidget(pane, 1);
        }
        panes.push_back(pane);
    }
    return bar;
}

void SetStatusBarColour(QStatusBar* bar, const QColor& colour) {
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colour);
    bar->setPalette(palette);
}

} // namespace uikit
