// Dialog units: the measure in which a dialog template gives the size of the dialog and the
// place of its controls. The base units are the dialog font's average character width and
// height in pixels; a horizontal unit is a quarter of the first, a vertical unit an eighth of
// the second. A dialog therefore keeps its proportions whatever font it is shown in.
#pragma once

#include <QRect>
#include <QSize>

class QFont;

namespace uikit {

struct DialogBaseUnits {
    int x = 0; // average character width
    int y = 0; // character height
};

// The base units of `font`: the width of the 52 letters A-Z and a-z halved per letter pair
// and rounded ((width / 26 + 1) / 2), and the font's height.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// Dialog units to pixels, each value rounded to the nearest pixel (halves away from zero).
int DialogUnitsToPixelsX(const DialogBaseUnits& base, int units);
int DialogUnitsToPixelsY(const DialogBaseUnits& base, int units);
QSize MapDialogSize(const DialogBaseUnits& base, QSize units);
QRect MapDialogRect(const DialogBaseUnits& base, const QRect& units);

} // namespace uikit
