// What every application look keeps of the Windows looks, whatever Qt style draws the rest:
// dialog buttons without icons (none of the looks draws them), and group boxes whose title
// sits in the frame line, the line broken behind it.
#pragma once

#include <memory>

#include <QProxyStyle>

namespace pantegra {

class CLookStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes `base` (the look's Qt style) over.
    explicit CLookStyle(QStyle* base);
    ~CLookStyle() override;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    // Draws group boxes as the Windows looks do.
    std::unique_ptr<QStyle> groupBoxes_;
};

} // namespace pantegra
