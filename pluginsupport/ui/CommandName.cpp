/*
 * Returns a button's text with its mnemonic ampersands taken out.
 */
#include "pluginsupport_ui/CommandName.h"

#include <QAbstractButton>

namespace pluginsupport {

QString CommandName(const QAbstractButton* button) {
    const QString text = button->text();
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A single '&' is dropped and '&&' becomes one '&': "&Save" gives "Save", "A&&B" gives
        // "A&B", and a trailing '&' is dropped too.
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                name += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        name += text[i];
    }
    return name;
}

} // namespace pluginsupport
