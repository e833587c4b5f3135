/*
 * Shows one ping result: the pane's text and the status bar's colour both follow the one flag,
 * then the bar repaints.
 */
#include "pluginsupport_ui/PingDisplay.h"

#include <QLabel>
#include <QStatusBar>

#include "uikit/status_panes.h"

namespace pluginsupport {

void ShowPing(QStatusBar* bar, QLabel* pane, bool answered, const PingTexts& texts) {
    pane->setText(answered ? texts.ok : texts.lost);
    uikit::SetStatusBarColour(bar, answered ? kPingOkColour : kPingLostColour);
    bar->update();
}

} // namespace pluginsupport
