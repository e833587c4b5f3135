// A group box that draws its own etched frame in colours of its choosing and its caption in a
// font and colour of its own, aligned left, right or centred in a gap of the top line. When
// disabled the frame takes the disabled colour pair and the caption is drawn embossed.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <utility>

class CSxGroupBox : public QWidget {
public:
    // Caption alignment, as the button style bits 0x300 give it.
    static constexpr std::uint32_t kAlignLeft = 0x100;
    static constexpr std::uint32_t kAlignRight = 0x200;
    static constexpr std::uint32_t kAlignCenter = 0x300;
    // Extended window styles that move the frame inwards or hide the caption.
    static constexpr std::uint32_t kExDlgModalFrame = 0x00000001;
    static constexpr std::uint32_t kExClientEdge = 0x00000200;
    static constexpr std::uint32_t kExStaticEdge = 0x00020000;
    static constexpr std::uint32_t kExHideCaptionMask = 0x000000C0;
    static constexpr int kDefaultFrameStyle = 11;

    // A caption font: height in tenths of a point, weight 100..900 (400 normal, 700 bold).
    struct FontDescription {
        QString face = QStringLiteral("MS Sans Serif");
        int height = 80;
        int weight = 400;
        bool italic = false;
    };

    explicit CSxGroupBox(QWidget* parent = nullptr);
    ~CSxGroupBox() override;

    // Takes over a group box as the dialog describes it: `text` becomes the caption, the
    // alignment bits of `style` the caption alignment (anything but right or centre is left)
    // and `exStyle` decides where the frame lies inside the control and whether the caption
    // is hidden.
    void PreSubclassWindow(const QString& text, std::uint32_t style = 0, std::uint32_t exStyle = 0);

    // Replaces the caption font; without a description the default 8-point face returns.
    void SetFont(const FontDescription* description = nullptr);
    // Sets the caption (and the widget's title); repaints at once only when `redraw` is set.
    void SetText(const QString& text, bool redraw = true);

    void SetFrameColor(const QColor& color);
    void SetHighlightColor(const QColor& color);
    void SetDisabledFrameColor(const QColor& color);
    void SetDisabledHighlightColor(const QColor& color);
    void SetCaptionColor(const QColor& color);
    void SetLineWidth(int pixels);
    void SetCaptionBoxHeight(int pixels);
    // Kept for callers that set it; the frame is always drawn etched.
    void SetFrameStyle(int style);

    const QString& Caption() const { return caption_; }
    std::uint32_t CaptionAlignment() const { return alignment_; }
    const QFont& CaptionFont() const { return captionFont_; }
    int FrameStyle() const { return frameStyle_; }
    int LineWidth() const { return lineWidth_; }

    // Geometry, in the control's own coordinates with exclusive right and bottom edges.
    // The frame rectangle of a control of `size` with the extended style `exStyle`.
    static QRect FrameRect(const QSize& size, std::uint32_t exStyle);
    // First and last x of the caption gap in the top line for a caption `captionWidth` wide.
    static std::pair<int, int> CaptionSpan(const QRect& frame, int captionWidth,
                                           std::uint32_t alignment, int margin);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont MakeFont(const FontDescription& description);

    QColor frameColor_;
    QColor highlightColor_;
    QColor disabledFrameColor_;
    QColor disabledHighlightColor_;
    bool captionHidden_ = false;
    int lineWidth_ = 1;
    QColor captionColor_{0, 0, 0};
    QFont captionFont_;
    QString caption_;
    std::uint32_t alignment_ = kAlignLeft;
    int captionMargin_ = 8;
    int captionBoxHeight_ = 0;
    std::uint32_t exStyle_ = 0;
    int frameStyle_ = kDefaultFrameStyle;
};
