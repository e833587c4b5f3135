/*
 * Keeps the base style for everything but dialog button icons and group boxes. Dialog button boxes
 * never show icons, and group boxes are drawn, measured and laid out by a separately created
 * "Windows" style. When that style cannot be created, groupBoxes_ tests false and group boxes fall
 * through to the base style.
 */
#include "host/look_style.h"

#include <QStyleFactory>

namespace pantegra {

CLookStyle::CLookStyle(QStyle* base)
    : QProxyStyle(base), groupBoxes_(QStyleFactory::create(QStringLiteral("Windows"))) {}

CLookStyle::~CLookStyle() = default;

int CLookStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        // Zero means the buttons of a dialog button box show no icons.
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void CLookStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    // Drawing, sub-control rectangles and size all come from the same style, so a group box's
    // frame, title and contents line up; mixing styles across these three would misplace them.
    if (control == CC_GroupBox && groupBoxes_) {
        groupBoxes_->drawComplexControl(control, option, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect CLookStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl subControl, const QWidget* widget) const {
    if (control == CC_GroupBox && groupBoxes_) {
        return groupBoxes_->subControlRect(control, option, subControl, widget);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize CLookStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    if (type == CT_GroupBox && groupBoxes_) {
        return groupBoxes_->sizeFromContents(type, option, size, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

} // namespace pantegra
