// Whether a device window's device answers, as every window shows it: its ping pane says so in
// the plug-in's own words and the status bar behind the panes turns grey or red.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QStatusBar;

namespace pluginsupport {

// The status bar's background while the device answers, and once it does not.
inline constexpr QColor kPingOkColour{190, 190, 190};
inline constexpr QColor kPingLostColour{255, 0, 0};

// The ping pane's texts: each plug-in has its own (and their translations).
struct PingTexts {
    QString ok;
    QString lost;
};

// Shows on `bar` whether the device `answered`: the text in `pane` (one of the bar's panes) and
// the bar's colour.
void ShowPing(QStatusBar* bar, QLabel* pane, bool answered, const PingTexts& texts);

} // namespace pluginsupport
