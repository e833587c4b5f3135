/*
 * Draws a push button that shows one of several states, each with its own icon, text colour and
 * background, painting the lamp, the background and the word-wrapped text itself. SetStateCount
 * sizes the state list and gives every state the palette's colours. SetIcon and SetState then pick
 * per state, and Data refuses any state outside the list. Palette changes reach every state
 * through changeEvent.
 */
#include "ui/LedButton.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace qv4hd {

// Only the three known lamp ids give an icon; any other id returns a null icon, which SetIcon
// stores as no icon.
QIcon LoadLedIcon(std::uint32_t id, QSize size) {
    QColor lamp;
    switch (id) {
    case kIconLedGreen:
        lamp = QColor(0, 200, 0);
        break;
    case kIconLedGrey:
        lamp = QColor(150, 150, 150);
        break;
    case kIconLedRed:
        lamp = QColor(230, 0, 0);
        break;
    default:
        return {};
    }
    if (size.isEmpty()) {
        size = QSize(16, 16);
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight sits about a third of the way in from the top left, so the lamp looks lit from
    // there; at 16 by 16 its centre is (5.6, 5.6) and its radius 9.6.
    QRadialGradient shine(QPointF(size.width() * 0.35, size.height() * 0.35), size.width() * 0.6);
    shine.setColorAt(0, lamp.lighter(170));
    shine.setColorAt(1, lamp.darker(130));
    p.setBrush(shine);
    p.setPen(QPen(lamp.darker(200), 1));
    // Inset by one pixel so the one-pixel outline stays inside the pixmap.
    p.drawEllipse(QRectF(1, 1, size.width() - 2, size.height() - 2));
    p.end();
    return QIcon(pixmap);
}

CLedButton::CLedButton(QWidget* parent) : QPushButton(parent) {
    SetStateCount(2, false);
}

void CLedButton::SetStateCount(int count, bool redraw) {
    // A negative count gives no states, and every state is rebuilt empty, so icons set before are
    // dropped.
    states_.assign(std::size_t(std::max(count, 0)), LedData{});
    // A current state past the new end returns to 0; with no states, paintEvent falls back to the
    // palette colours and no icon.
    if (current_ >= count) {
        current_ = 0;
    }
    ResetColours(redraw);
}

bool CLedButton::SetIcon(int state, std::uint32_t id, int width, int height) {
    if (Data(state) == nullptr) {
        return false;
    }
    return SetIcon(state, LoadLedIcon(id, QSize(width, height)));
}

bool CLedButton::SetIcon(int state, const QIcon& icon) {
    if (Data(state) == nullptr) {
        return false;
    }
    LedData& d = states_[std::size_t(state)];
    // The icon's first listed size becomes the drawn size; an icon with no sizes clears the
    // state's icon and size instead.
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) {
        d.icon = QIcon();
        d.size = QSize();
        return true;
    }
    d.icon = icon;
    d.size = sizes.first();
    update();
    return true;
}

void CLedButton::FreeIcon(int state) {
    if (Data(state) != nullptr) {
        states_[std::size_t(state)].icon = QIcon();
        states_[std::size_t(state)].size = QSize(0, 0);
    }
}

void CLedButton::ResetColours(bool redraw) {
    for (LedData& d : states_) {
        // Any colour a state had is replaced by the palette's button colours.
        d.text = palette().color(QPalette::ButtonText);
        d.background = palette().color(QPalette::Button);
    }
    if (redraw) {
        update();
    }
}

QColor CLedButton::GetBkColour(int state) const {
    const LedData* d = Data(state);
    return d != nullptr ? d->background : palette().color(QPalette::Button);
}

void CLedButton::SetState(int state) {
    // An unknown or unchanged state is ignored and causes no repaint.
    if (state != current_ && Data(state) != nullptr) {
        current_ = state;
        update();
    }
}

const CLedButton::LedData* CLedButton::Data(int state) const {
    return state >= 0 && std::size_t(state) < states_.size() ? &states_[std::size_t(state)]
                                                             : nullptr;
}

void CLedButton::SetTextLeft(bool left) {
    textLeft_ = left;
    update();
}

void CLedButton::SetTextAlignment(Qt::Alignment alignment) {
    // Vertical bits are dropped because paintEvent always centres the text vertically.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void CLedButton::DrawBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, GetBkColour(current_));
}

void CLedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect item = rect();
    const bool disabled = !isEnabled();
    DrawBackground(painter, item);

    LedData shown{
        palette().color(QPalette::ButtonText), palette().color(QPalette::Button), {}, QSize(0, 0)};
    if (const LedData* d = Data(current_)) {
        shown = *d;
    }
    // An icon without a size takes no room, so the text starts near the left edge.
    const QSize iconSize = shown.icon.isNull() ? QSize(0, 0) : shown.size;
    // The icon is centred vertically; a 16-high icon in a 24-high button starts at y 4.
    QRect iconRect(0, (item.height() - iconSize.height()) / 2, iconSize.width(), iconSize.height());
    QRect textArea = item;
    // With the text on the left, the icon moves to the right edge and the text ends 3 pixels
    // before it. Otherwise the text starts 3 pixels after the icon: at 19 for a 16-wide icon, or
    // at 3 with no icon, since an empty rectangle's right is -1.
    if (textLeft_) {
        iconRect.moveRight(item.right());
        textArea.setRight(iconRect.left() - 3);
    } else {
        textArea.setLeft(iconRect.right() + 1 + 3);
    }
    if (!shown.icon.isNull()) {
        shown.icon.paint(&painter, iconRect, Qt::AlignCenter,
                         disabled ? QIcon::Disabled : QIcon::Normal);
    }
    if (text().isEmpty()) {
        return;
    }
    const int flags = Qt::TextWordWrap | Qt::AlignVCenter | int(alignment_);
    // Disabled text is drawn twice: a light copy one pixel down and right, under the dark one.
    if (disabled) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(textArea.translated(1, 1), flags, text());
        painter.setPen(palette().color(QPalette::Dark));
    } else {
        painter.setPen(shown.text);
    }
    painter.drawText(textArea, flags, text());
}

void CLedButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // A palette change gives every state the new palette's colours and repaints.
    if (event->type() == QEvent::PaletteChange) {
        ResetColours(true);
    }
}

} // namespace qv4hd
