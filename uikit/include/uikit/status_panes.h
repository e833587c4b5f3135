// A device window's status bar: sunken panes of fixed widths, the last of them taking the rest,
// on a background whose colour tells the connection state.
#pragma once

#include <vector>

#include <QColor>
#include <QString>

class QLabel;
class QStatusBar;
class QWidget;

namespace uikit {

struct StatusPane {
    QString text;
    int width = 0; // pixels; 0: the pane stretches over what is left
};

// A status bar of `parent` without a size grip, filling its own background, with the panes
// of `panesWanted` in order (a pane grows to show its whole text), returned in `panes`.
QStatusBar* CreatePaneStatusBar(QWidget* parent, const std::vector<StatusPane>& panesWanted,
                                std::vector<QLabel*>& panes);

// Paints the bar's background in `colour`.
void SetStatusBarColour(QStatusBar* bar, const QColor& colour);

} // namespace uikit
