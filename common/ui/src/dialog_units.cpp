/*
 * Converts dialog units to pixels from the widget's font. A horizontal unit is a quarter of the
 * average letter width, and a vertical unit is an eighth of the line height.
 */
#include "common/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace pantegra {

QSize DialogUnitsToPixels(const QWidget* widget, int widthUnits, int heightUnits) {
    const QFontMetrics metrics = widget->fontMetrics();
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // All 52 letters divided by 26 give twice the average width, and +1 then /2 rounds it. A 364
    // px alphabet gives (14 + 1) / 2 = 7.
    const int average = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    const int height = metrics.height();
    // Both sizes round to nearest: 178 units at an average of 7 give (1246 + 2) / 4 = 312 px.
    return QSize((widthUnits * average + 2) / 4, (heightUnits * height + 4) / 8);
}

} // namespace pantegra
