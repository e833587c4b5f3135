/*
 * Draws a group frame with an engraved look and an optional caption set into its top line. The
 * setters store colours, line width, caption font, alignment and box height, and most of them
 * schedule a repaint. paintEvent derives everything else on each paint. FrameRect shrinks the
 * widget's area for the border extended styles, and CaptionSpan places the caption along the
 * frame's top. paintEvent then leaves a gap in the top line between the caption's two ends.
 */
#include "pluginsupport/SxGroupBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <algorithm>

namespace {

// System metrics of the window edges and borders.
constexpr int kEdgeWidth = 2;
constexpr int kEdgeHeight = 2;
constexpr int kBorderWidth = 1;
constexpr int kBorderHeight = 1;

// Square caps and mitred joins keep line ends and corners square at any width, so the frame
// corners meet without rounding.
QPen FramePen(const QColor& color, int width) {
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

// Frame and highlight colours start from the palette's dark and light roles. The disabled colours
// start equal to them, so a disabled box looks the same until its own colours are set.
CSxGroupBox::CSxGroupBox(QWidget* parent)
    : QWidget(parent), frameColor_(palette().color(QPalette::Active, QPalette::Dark)),
      highlightColor_(palette().color(QPalette::Active, QPalette::Light)),
      disabledFrameColor_(frameColor_), disabledHighlightColor_(highlightColor_),
      captionFont_(MakeFont(FontDescription{})) {}

CSxGroupBox::~CSxGroupBox() = default;

// height is in tenths of a point, so 90 gives 9.0 pt. The weight is clamped to 1..1000 before the
// cast: 0 becomes 1 and 1200 becomes 1000.
QFont CSxGroupBox::MakeFont(const FontDescription& description) {
    QFont font(description.face);
    font.setPointSizeF(description.height / 10.0);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(description.weight, 1, 1000)));
    font.setItalic(description.italic);
    return font;
}

// kAlignCenter serves as the mask here. Any masked value that is neither right nor centre, zero
// included, means left. The caption's visibility comes from the extended style.
void CSxGroupBox::PreSubclassWindow(const QString& text, std::uint32_t style,
                                    std::uint32_t exStyle) {
    caption_ = text;
    setWindowTitle(text);
    const std::uint32_t bits = style & kAlignCenter;
    alignment_ = (bits == kAlignRight || bits == kAlignCenter) ? bits : kAlignLeft;
    exStyle_ = exStyle;
    captionHidden_ = (exStyle & kExHideCaptionMask) != 0;
    update();
}

void CSxGroupBox::SetFont(const FontDescription* description) {
    captionFont_ = MakeFont(description ? *description : FontDescription{});
    update();
}

// Without redraw, the new caption appears at the next repaint.
void CSxGroupBox::SetText(const QString& text, bool redraw) {
    caption_ = text;
    setWindowTitle(text);
    if (redraw) {
        update();
    }
}

void CSxGroupBox::SetFrameColor(const QColor& color) {
    frameColor_ = color;
    update();
}

void CSxGroupBox::SetHighlightColor(const QColor& color) {
    highlightColor_ = color;
    update();
}

void CSxGroupBox::SetDisabledFrameColor(const QColor& color) {
    disabledFrameColor_ = color;
    update();
}

void CSxGroupBox::SetDisabledHighlightColor(const QColor& color) {
    disabledHighlightColor_ = color;
    update();
}

void CSxGroupBox::SetCaptionColor(const QColor& color) {
    captionColor_ = color;
    update();
}

// A negative width becomes 0. At width 0, paintEvent draws no frame lines, only the caption.
void CSxGroupBox::SetLineWidth(int pixels) {
    lineWidth_ = std::max(pixels, 0);
    update();
}

// Only the enabled caption uses this height: its text box spans this many pixels above the top
// line.
void CSxGroupBox::SetCaptionBoxHeight(int pixels) {
    captionBoxHeight_ = pixels;
    update();
}

void CSxGroupBox::SetFrameStyle(int style) {
    frameStyle_ = style;
}

// Each extended border style shrinks the rectangle on all sides and then moves the left edge back
// one pixel. For a 100x50 widget with only kExStaticEdge, deflate(2,2) gives l=2, t=2, r=98, b=48,
// and l then becomes 1. The result spans (1,2) to (97,47), since QRect's inclusive corners are the
// exclusive edges minus one.
QRect CSxGroupBox::FrameRect(const QSize& size, std::uint32_t exStyle) {
    // left, top, right, bottom with exclusive right and bottom edges
    int l = 0;
    int t = 0;
    int r = size.width();
    int b = size.height();
    const auto deflate = [&](int dx, int dy) {
        l += dx;
        r -= dx;
        t += dy;
        b -= dy;
    };
    if (exStyle & kExDlgModalFrame) {
        deflate(2 * kEdgeWidth, 2 * kEdgeHeight);
        l -= 1;
    }
    if (exStyle & kExClientEdge) {
        deflate(kEdgeWidth + 1, kEdgeHeight + 1);
        l -= 1;
        if (exStyle & kExDlgModalFrame) {
            r += 1;
        }
    }
    if (exStyle & kExStaticEdge) {
        deflate(2 * kBorderWidth, 2 * kBorderHeight);
        l -= 1;
    }
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Returns the span [x1, x2). Take a frame from 0 to 99 (exclusive right edge 100) and a caption 40
// wide. Left gives x1 = margin, and right gives 60 - margin. Centre gives (100 - 40) / 2 = 30, a
// span of 30 to 70, and ignores the margin.
std::pair<int, int> CSxGroupBox::CaptionSpan(const QRect& frame, int captionWidth,
                                             std::uint32_t alignment, int margin) {
    const int left = frame.left();
    const int right = frame.right() + 1;
    int x1 = left + margin;
    if (alignment == kAlignRight) {
        x1 = right - margin - captionWidth;
    } else if (alignment == kAlignCenter) {
        // Centred within the frame, wherever the frame starts.
        x1 = left + (right - left - captionWidth) / 2;
    }
    return {x1, x1 + captionWidth};
}

void CSxGroupBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The spaces around the caption keep the frame line one space away from each side of the text.
    const QString text = QStringLiteral(" %1 ").arg(caption_);
    // The top line's height follows the widget's own font, not the caption font. With t = 0 and a
    // 16-pixel font height, the line lies at y = 7.
    const int h0 = QFontMetrics(font()).height();
    const QFontMetrics captionMetrics(captionFont_);
    const int cw = captionMetrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, text).width();
    const int h = captionMetrics.height();

    const QRect frame = FrameRect(size(), exStyle_);
    const int l = frame.left();
    const int t = frame.top();
    const int r = frame.right() + 1;
    const int b = frame.bottom() + 1;
    const int w = lineWidth_;
    const bool enabled = isEnabled();
    const bool drawCaption = !caption_.isEmpty() && !captionHidden_;
    int y = t + h0 / 2 - 1;
    if (drawCaption) {
        // A widget cannot paint beyond its own rectangle, so a caption that would stick out
        // above the control moves down with the top line until it fits.
        const int captionTop =
            enabled ? y - captionBoxHeight_ + (captionBoxHeight_ - h) / 2 : y - h / 2;
        // Continuing that example: an enabled caption with a 20-pixel box and 14-pixel text would
        // start at 7 - 20 + 3 = -10, so y moves down 10 to 17. A disabled caption starts at 7 - 7
        // = 0 and stays put.
        if (captionTop < t) {
            y += t - captionTop;
        }
    }
    const auto [x1, x2] = CaptionSpan(frame, cw, alignment_, captionMargin_);

    const QPen framePen = FramePen(enabled ? frameColor_ : disabledFrameColor_, w);
    const QPen highlightPen = FramePen(enabled ? highlightColor_ : disabledHighlightColor_, w);

    // The dark line runs from the caption's left end out to the left edge, round the bottom and
    // the right side, and back to the caption's right end. This leaves the caption's span open.
    if (w > 0) {
        painter.setPen(framePen);
        painter.drawPolyline(QPolygon({QPoint(x1, y), QPoint(l, y), QPoint(l, b - w),
                                       QPoint(r - w, b - w), QPoint(r - w, y), QPoint(x2, y)}));
        // The light line runs one width inside the dark line along the top and left. Along the
        // bottom and right it runs at the exclusive edges b and r, just outside the dark line,
        // which gives the engraved look. Its top part also stops at the caption.
        painter.setPen(highlightPen);
        painter.drawPolyline(
            QPolygon({QPoint(x1, y + w), QPoint(l + w, y + w), QPoint(l + w, b - 2 * w)}));
        painter.drawPolyline(QPolygon({QPoint(l + w, b), QPoint(r, b), QPoint(r, y + w)}));
        painter.drawLine(QPoint(r - 2 * w, y + w), QPoint(x2, y + w));
    }

    if (!drawCaption) {
        return;
    }
    painter.setFont(captionFont_);
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip |
                          Qt::TextShowMnemonic;
    // The enabled caption is centred vertically in a box captionBoxHeight_ pixels tall that ends
    // just above the top line.
    if (enabled) {
        painter.setPen(captionColor_);
        painter.drawText(QRect(QPoint(x1, y - captionBoxHeight_), QPoint(x2 - 1, y - 1)), flags,
                         text);
    } else {
        // The embossed look of disabled text: a light copy one pixel down and right, then
        // the shadow colour on top.
        const QRect box(x1, y - h / 2, cw, h);
        painter.setPen(palette().color(QPalette::Active, QPalette::Light));
        painter.drawText(box.translated(1, 1), flags, text);
        painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
        painter.drawText(box, flags, text);
    }
}
