/*
 * Paints the program's pictures with QPainter: a splash image, a square program icon at any size,
 * and 16-pixel toolbar pictures. The splash and the icon share DrawCoin and the colour constants,
 * so the coin looks the same at every scale. Each function makes its own painter on a fresh image
 * or pixmap and returns the result.
 */
#include "draw_artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace pantegra {
namespace {

// Palette shared by the coin, the splash and the toolbar pictures.
const QColor kDeepBlue(0x0b, 0x2a, 0x4a);
const QColor kTeal(0x12, 0x6e, 0x82);
const QColor kGold(0xe0, 0xb1, 0x4a);
const QColor kGoldDark(0x9c, 0x6f, 0x1c);
const QColor kPaper(0xf7, 0xf5, 0xef);

// A coin with a raised rim and the letter P, centred on `centre`.
void DrawCoin(QPainter& p, QPointF centre, qreal radius) {
    // The gradient's centre sits up and left of the coin, with a radius 1.4 times the coin's, so
    // the face shines at top left and darkens to the rim; at radius 64 the centre is 22.4 pixels
    // off each way and the gradient spans 89.6.
    QRadialGradient face(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    face.setColorAt(0.0, kGold.lighter(135));
    face.setColorAt(0.6, kGold);
    face.setColorAt(1.0, kGoldDark);
    // Pen widths never drop below one pixel, so small coins keep an outline: at radius 13, 0.04 ×
    // 13 gives 0.52, which becomes 1.0.
    p.setPen(QPen(kGoldDark.darker(130), qMax<qreal>(1.0, radius * 0.04)));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kGoldDark, qMax<qreal>(1.0, radius * 0.05)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * 0.82, radius * 0.82);

    QFont font(QStringLiteral("DejaVu Serif"));
    // Letter height is 1.1 times the radius but at least 6 pixels: radius 64 gives 70, and radius
    // 13 gives 14.
    font.setPixelSize(qMax(6, static_cast<int>(radius * 1.1)));
    font.setBold(true);
    QPainterPath letter;
    letter.addText(0, 0, font, QStringLiteral("P"));
    // addText puts the baseline at the origin, so the glyph's box is off-centre; moving the box
    // centre onto `centre` centres the letter on the coin.
    const QRectF box = letter.boundingRect();
    letter.translate(centre - box.center());
    p.setPen(Qt::NoPen);
    p.setBrush(kGoldDark.darker(140));
    // The shadow is drawn first, shifted down-right by 3% of the radius, so the lighter letter
    // painted next sits on top of it.
    p.drawPath(letter.translated(radius * 0.03, radius * 0.03));
    p.setBrush(kGold.lighter(120));
    p.drawPath(letter);
}

} // namespace

QImage DrawSplashPicture() {
    // RGB888 has no alpha channel, so the whole image is painted over by the paper fill below.
    QImage image(kSplashWidth, kSplashHeight, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Light paper below, for the texts drawn over the picture.
    QLinearGradient paper(0, 0, 0, kSplashHeight);
    paper.setColorAt(0.0, Qt::white);
    paper.setColorAt(1.0, kPaper);
    p.fillRect(image.rect(), paper);

    // The dark band with a gently curved lower edge.
    QPainterPath band;
    band.moveTo(0, 0);
    band.lineTo(kSplashWidth, 0);
    band.lineTo(kSplashWidth, 222);
    // The lower edge runs from y 222 at the right to y 252 at the left, bending through control
    // points at 262 and 212.
    band.cubicTo(kSplashWidth * 0.66, 262, kSplashWidth * 0.33, 212, 0, 252);
    band.closeSubpath();
    QLinearGradient sky(0, 0, kSplashWidth, 260);
    sky.setColorAt(0.0, kDeepBlue);
    sky.setColorAt(1.0, kTeal);
    p.fillPath(band, sky);

    // Faint rings, like the coin's, spreading over the band.
    p.save();
    p.setClipPath(band);
    for (int i = 1; i <= 7; ++i) {
        // Ring alpha falls from 20 to 8 while the radius grows from 104 to 308; every ring shares
        // the large coin's centre and is clipped to the band.
        p.setPen(QPen(QColor(255, 255, 255, 22 - i * 2), 2));
        p.drawEllipse(QPointF(118, 126), 70.0 + i * 34, 70.0 + i * 34);
    }
    p.restore();

    // A thin gold rule along the band's edge.
    QPainterPath rule;
    rule.moveTo(kSplashWidth, 226);
    // The rule follows the band's edge curve, four pixels lower throughout.
    rule.cubicTo(kSplashWidth * 0.66, 266, kSplashWidth * 0.33, 216, 0, 256);
    p.setPen(QPen(kGold, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rule);

    // Drawn after the rings and the rule so the coin covers them.
    DrawCoin(p, QPointF(118, 126), 64);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(58);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(210, 70, 410, 70), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("PanTegra"));
    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(17);
    p.setFont(tagline);
    p.setPen(QColor(0xd6, 0xe8, 0xee));
    p.drawText(QRect(214, 140, 410, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Configure \u00b7 Test \u00b7 Audit \u00b7 Update"));

    // A row of small coins on the paper, fading out to the right.
    for (int i = 0; i < 5; ++i) {
        // Opacity steps 0.55, 0.45 down to 0.15, with coins 34 pixels apart moving leftwards from
        // 60 pixels off the right edge.
        p.setOpacity(0.55 - i * 0.1);
        DrawCoin(p, QPointF(kSplashWidth - 60 - i * 34, kSplashHeight - 70), 13);
    }
    p.setOpacity(1.0);
    return image;
}

QPixmap DrawProgramIcon(int size) {
    QPixmap pixmap(size, size);
    // The pixmap's contents are undefined until filled; filling with transparent leaves the
    // corners outside the circle see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius leaves one pixel of margin inside the pixmap for the outline.
    DrawCoin(p, QPointF(size / 2.0, size / 2.0), size / 2.0 - 1);
    p.end();
    return pixmap;
}

QPixmap DrawToolbarPicture(ToolbarPicture picture) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Only the three listed pictures draw anything; any other value returns a fully transparent
    // pixmap.
    switch (picture) {
    case ToolbarPicture::New: {
        // A sheet with its corner folded.
        QPainterPath sheet;
        // Half-pixel coordinates put the one-pixel lines on pixel centres, so they stay sharp.
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(9.5, 1.5);
        sheet.lineTo(12.5, 4.5);
        sheet.lineTo(12.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(0x55, 0x5f, 0x6b), 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setBrush(QColor(0xd8, 0xe2, 0xec));
        p.drawPolygon(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
        break;
    }
    case ToolbarPicture::About:
        p.setPen(Qt::NoPen);
        p.setBrush(kTeal);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("i"));
        break;
    case ToolbarPicture::ContextHelp:
        // An arrow with a question mark beside it.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(1.5, 1.5), QPointF(1.5, 11.5), QPointF(4, 9), QPointF(6, 13),
                       QPointF(7.5, 12.3), QPointF(5.6, 8.4), QPointF(8.8, 8.4)}));
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(kDeepBlue);
        // The question mark fills the right half, beside the arrow's tip.
        p.drawText(QRect(8, 0, 8, 12), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    p.end();
    return pixmap;
}

} // namespace pantegra
