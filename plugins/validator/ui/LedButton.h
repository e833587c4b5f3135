// A button that shows a small lamp: the icon of its current state beside its text, on the
// state's background colour. The Test page's opto, checksum and self-check lamps.
#pragma once

#include <cstdint>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QSize>

namespace qv4hd {

// The lamp icons of the plug-in (grey, green, red), drawn at `size` (an empty size: 16 x 16).
inline constexpr std::uint32_t kIconLedGreen = 7013;
inline constexpr std::uint32_t kIconLedGrey = 7014;
inline constexpr std::uint32_t kIconLedRed = 7015;
QIcon LoadLedIcon(std::uint32_t id, QSize size);

class CLedButton : public QPushButton {
    Q_OBJECT
public:
    struct LedData {
        QColor text;
        QColor background;
        QIcon icon;
        QSize size;
    };

    explicit CLedButton(QWidget* parent = nullptr);

    // Resizes the state table to `count` fresh states (icons dropped, system colours).
    void SetStateCount(int count, bool redraw = true);
    int StateCount() const { return int(states_.size()); }
    // The plug-in's icon `id` for `state` at width x height (0, 0: its own size); false for a
    // state outside the table.
    bool SetIcon(int state, std::uint32_t id, int width = 0, int height = 0);
    // `icon` for `state`, its size the icon's own; false (nothing kept) for a state outside the
    // table or an icon without a size.
    bool SetIcon(int state, const QIcon& icon);
    void FreeIcon(int state);
    // Every state back to the system's button text and face colours.
    void ResetColours(bool redraw = true);
    QColor GetBkColour(int state) const;
    // A state outside the table changes nothing.
    void SetState(int state);
    int State() const { return current_; }
    const LedData* Data(int state) const;

    // Text left of the icon (the icon at the right edge) instead of right of it.
    void SetTextLeft(bool left);
    // Qt::AlignLeft (default), Qt::AlignHCenter or Qt::AlignRight.
    void SetTextAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void DrawBackground(class QPainter& painter, const QRect& rect);

private:
    std::vector<LedData> states_;
    int current_ = 0;
    bool textLeft_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace qv4hd
