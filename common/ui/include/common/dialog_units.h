// Dialog units: the size a dialog template gives, turned into pixels for the dialog's font
// (a horizontal unit is a quarter of the average character width, a vertical unit an eighth
// of the font height), so a window keeps its proportions whatever the font.
#pragma once

#include <QSize>

class QWidget;

namespace pantegra {

QSize DialogUnitsToPixels(const QWidget* widget, int widthUnits, int heightUnits);

} // namespace pantegra
