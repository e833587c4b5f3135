// Dialog units to pixels.
#include "uikit/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace uikit {
namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDivRounded(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : -((-product + half) / c));
}

} // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{(alphabet / 26 + 1) / 2, metrics.height()};
}

int DialogUnitsToPixelsX(const DialogBaseUnits& base, int units) {
    return MulDivRounded(units, base.x, 4);
}

int DialogUnitsToPixelsY(const DialogBaseUnits& base, int units) {
    return MulDivRounded(units, base.y, 8);
}

QSize MapDialogSize(const DialogBaseUnits& base, QSize units) {
    return QSize(DialogUnitsToPixelsX(base, units.width()),
                 DialogUnitsToPixelsY(base, units.height()));
}

QRect MapDialogRect(const DialogBaseUnits& base, const QRect& units) {
    // Both corners are mapped, as the system maps a rectangle's edges.
    const int left = DialogUnitsToPixelsX(base, units.left());
    const int top = DialogUnitsToPixelsY(base, units.top());
    const int right = DialogUnitsToPixelsX(base, units.left() + units.width());
    const int bottom = DialogUnitsToPixelsY(base, units.top() + units.height());
    return QRect(left, top, right - left, bottom - top);
}

} // namespace uikit
