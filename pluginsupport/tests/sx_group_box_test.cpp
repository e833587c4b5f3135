/*
 * Tests CSxGroupBox, a Qt widget that draws a framed box with its caption set into the top line.
 * The geometry helpers FrameRect and CaptionSpan are checked against fixed numbers. Painting is
 * checked by rendering the box onto a white image and scanning its pixels for the configured
 * colours. The fixture makes sure an application exists before each test, and its helpers find the
 * top frame line, the gap the caption leaves in it and the caption's width in its font.
 * PreSubclassWindow sets the caption and style, and the setters for colours, font, line width and
 * enabled state change what later renders show.
 */
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QVBoxLayout>
#include <cstdlib>

#include <gtest/gtest.h>

#include "pluginsupport/SxGroupBox.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"

namespace {

class SxGroupBoxTest : public ::testing::Test {
protected:
    void SetUp() override { uikit::test::EnsureApplication(); }

    // The box painted on a white background.
    static QImage Render(CSxGroupBox& box) {
        // RGB32 has no alpha, so every pixel the box leaves alone keeps the white fill and
        // compares exactly against the test colours.
        QImage image(box.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // Renders the widget without showing it; the flags leave out its background, so only what
        // the box paints covers the white.
        box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The top line's row and the x range of the gap in it (first and last x without the
    // frame colour between two runs of it).
    static std::pair<int, int> TopLineGap(const QImage& image, int row, QColor color) {
        // Three scans along the row: skip pixels before the line, skip the first run of the frame
        // colour, then walk the gap until the colour comes back. E.g. line at 0..12, blank 13..63
        // and line again from 64 gives {13, 63}. If the colour never comes back, last is width -
        // 1.
        int x = 0;
        while (x < image.width() && image.pixelColor(x, row) != color) {
            ++x;
        }
        while (x < image.width() && image.pixelColor(x, row) == color) {
            ++x;
        }
        const int first = x;
        while (x < image.width() && image.pixelColor(x, row) != color) {
            ++x;
        }
        return {first, x - 1};
    }

    // The first row with the frame colour just inside the left edge: the top line.
    static int TopLineRow(const QImage& image, QColor color) {
        for (int y = 0; y < image.height(); ++y) {
            // Looks down column 2; the first pixel in the frame colour is taken as the top line,
            // and -1 means the colour never appears.
            if (image.pixelColor(2, y) == color) {
                return y;
            }
        }
        return -1;
    }

    // The caption's width in the box's font, with a space on each side and & read as a mnemonic
    // marker: the gap the top line is expected to leave.
    static int CaptionWidth(const CSxGroupBox& box) {
        return QFontMetrics(box.CaptionFont())
            .size(Qt::TextShowMnemonic | Qt::TextSingleLine, " " + box.Caption() + " ")
            .width();
    }
};

// Each edge style moves the frame in by its own amount, and styles add up. 200x100 spans 0..199 by
// 0..99 with none; modal frame plus client edge moves left 3+2=5, top 4+3=7, right 4+2 to 193 and
// bottom 4+3 to 92.
TEST_F(SxGroupBoxTest, FrameRectFollowsTheEdgeStyles) {
    const struct {
        std::uint32_t exStyle;
        QRect frame; // left, top, right and bottom, inclusive
    } cases[] = {
        {0, QRect(QPoint(0, 0), QPoint(199, 99))},
        {CSxGroupBox::kExDlgModalFrame, QRect(QPoint(3, 4), QPoint(195, 95))},
        {CSxGroupBox::kExClientEdge, QRect(QPoint(2, 3), QPoint(196, 96))},
        {CSxGroupBox::kExStaticEdge, QRect(QPoint(1, 2), QPoint(197, 97))},
        {CSxGroupBox::kExDlgModalFrame | CSxGroupBox::kExClientEdge,
         QRect(QPoint(5, 7), QPoint(193, 92))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSxGroupBox::FrameRect(QSize(200, 100), c.exStyle), c.frame) << c.exStyle;
    }
}

TEST_F(SxGroupBoxTest, CaptionSpanByAlignment) {
    const QRect frame(QPoint(5, 7), QPoint(193, 92)); // right edge 194 exclusive
    using P = std::pair<int, int>;
    // Left: the caption starts inset pixels inside the frame, 5 + 8 = 13, and runs 50 pixels to
    // 63. Right: it ends inset pixels before the exclusive right edge, 194 - 8 = 186, and starts
    // at 136.
    EXPECT_EQ(CSxGroupBox::CaptionSpan(frame, 50, CSxGroupBox::kAlignLeft, 8), P(13, 63));
    EXPECT_EQ(CSxGroupBox::CaptionSpan(frame, 50, CSxGroupBox::kAlignRight, 8), P(136, 186));
    // Centred in the frame: 69 pixels of line on either side (not shifted by half the inset).
    EXPECT_EQ(CSxGroupBox::CaptionSpan(frame, 50, CSxGroupBox::kAlignCenter, 8), P(74, 124));
}

// Bits 0x100 and 0x200 pick the alignment: neither or 0x100 alone gives left, 0x200 gives right
// and both give centre; the low bits in the last case do not change it.
TEST_F(SxGroupBoxTest, StyleBitsGiveTheAlignment) {
    CSxGroupBox box;
    const struct {
        std::uint32_t style, alignment;
    } cases[] = {{0, CSxGroupBox::kAlignLeft},
                 {0x100, CSxGroupBox::kAlignLeft},
                 {0x200, CSxGroupBox::kAlignRight},
                 {0x300 | 0x7, CSxGroupBox::kAlignCenter}};
    for (const auto& c : cases) {
        // Each call sets the caption and the widget's window title again.
        box.PreSubclassWindow("Caption", c.style);
        EXPECT_EQ(box.CaptionAlignment(), c.alignment) << c.style;
        EXPECT_EQ(box.Caption(), "Caption");
        EXPECT_EQ(box.windowTitle(), "Caption");
    }
}

TEST_F(SxGroupBoxTest, CentredCaptionSitsInTheMiddleOfTheTopLine) {
    CSxGroupBox box;
    box.resize(240, 80);
    box.PreSubclassWindow("Centred", CSxGroupBox::kAlignCenter);
    box.SetFrameColor(QColor(255, 0, 0));
    const QImage image = Render(box);
    const auto [first, last] =
        TopLineGap(image, TopLineRow(image, QColor(255, 0, 0)), QColor(255, 0, 0));
    const int cw = CaptionWidth(box);
    // With width 240 and a centred caption, the gap starts at (240 - cw) / 2 and ends cw later;
    // one pixel of slack allows for rounding.
    EXPECT_NEAR(first, (240 - cw) / 2, 1);
    EXPECT_NEAR(last, (240 - cw) / 2 + cw, 1);
    EXPECT_NEAR(first, 240 - 1 - last, 2) << "as much line on either side";
}

TEST_F(SxGroupBoxTest, LeftCaptionStartsEightPixelsIn) {
    CSxGroupBox box;
    box.resize(240, 80);
    // The default style keeps the caption left-aligned, so the gap starts 8 pixels in, the inset
    // CaptionSpan uses.
    box.PreSubclassWindow("Left");
    box.SetFrameColor(QColor(0, 0, 255));
    const QImage image = Render(box);
    const auto [first, last] =
        TopLineGap(image, TopLineRow(image, QColor(0, 0, 255)), QColor(0, 0, 255));
    EXPECT_NEAR(first, 8, 1);
    EXPECT_NEAR(last, 8 + CaptionWidth(box), 1);
}

TEST_F(SxGroupBoxTest, EnabledAndDisabledColours) {
    CSxGroupBox box;
    box.resize(200, 80);
    box.PreSubclassWindow("Box");
    box.SetLineWidth(2);
    box.SetFrameColor(QColor(0, 0, 255));
    box.SetHighlightColor(QColor(0, 200, 0));
    box.SetDisabledFrameColor(QColor(128, 0, 0));
    box.SetDisabledHighlightColor(QColor(200, 200, 0));
    box.SetCaptionColor(QColor(255, 0, 255));
    // At row 50, below the caption band, x 0 lies on the outer line in the frame colour and x 2 on
    // the inner line in the highlight colour.
    const int middle = 50;

    QImage image = Render(box);
    EXPECT_EQ(image.pixelColor(0, middle), QColor(0, 0, 255)) << "outer line";
    EXPECT_EQ(image.pixelColor(2, middle), QColor(0, 200, 0)) << "inner line";
    // Pixels of the caption band close to a colour (text edges are antialiased).
    const auto countColour = [](const QImage& img, QColor colour) {
        int n = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                n += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green()) +
                                 std::abs(p.blue() - colour.blue()) <
                             60
                         ? 1
                         : 0;
            }
        }
        return n;
    };
    EXPECT_GT(countColour(image, QColor(255, 0, 255)), 0) << "caption in its colour";

    // Disabled, both lines take the disabled colours and the caption is drawn embossed in the
    // palette's Dark colour instead of the caption colour.
    box.setEnabled(false);
    image = Render(box);
    EXPECT_EQ(image.pixelColor(0, middle), QColor(128, 0, 0));
    EXPECT_EQ(image.pixelColor(2, middle), QColor(200, 200, 0));
    EXPECT_EQ(countColour(image, QColor(255, 0, 255)), 0) << "embossed, not in caption colour";
    EXPECT_GT(countColour(image, box.palette().color(QPalette::Active, QPalette::Dark)), 0);
}

TEST_F(SxGroupBoxTest, HiddenCaptionIsNotDrawn) {
    CSxGroupBox box;
    box.resize(200, 80);
    // With 0x80 as the third argument, no pixel of the top 20 rows takes the caption colour.
    box.PreSubclassWindow("Hidden", 0, 0x80);
    box.SetCaptionColor(QColor(255, 0, 255));
    const QImage image = Render(box);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_NE(image.pixelColor(x, y), QColor(255, 0, 255));
        }
    }
}

TEST_F(SxGroupBoxTest, FontAndTextSetters) {
    CSxGroupBox box;
    // Size 90 is read as tenths of a point and 700 as the bold weight: the caption font becomes
    // Arial at 9.0 pt, bold.
    const CSxGroupBox::FontDescription bold{QStringLiteral("Arial"), 90, 700, false};
    box.SetFont(&bold);
    EXPECT_EQ(box.CaptionFont().family(), "Arial");
    EXPECT_DOUBLE_EQ(box.CaptionFont().pointSizeF(), 9.0);
    EXPECT_EQ(box.CaptionFont().weight(), QFont::Bold);
    // Called without an argument, SetFont restores the default caption font at 8 pt and normal
    // weight.
    box.SetFont();
    EXPECT_EQ(box.CaptionFont().family(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(box.CaptionFont().pointSizeF(), 8.0);
    EXPECT_EQ(box.CaptionFont().weight(), QFont::Normal);

    // SetText changes the caption and window title; the frame style stays at its default until
    // SetFrameStyle is called.
    box.SetText("Later", false);
    EXPECT_EQ(box.Caption(), "Later");
    EXPECT_EQ(box.windowTitle(), "Later");
    EXPECT_EQ(box.FrameStyle(), CSxGroupBox::kDefaultFrameStyle);
    box.SetFrameStyle(11);
    box.SetLineWidth(2);
    EXPECT_EQ(box.LineWidth(), 2);
}

// Lays out four differently styled boxes on one page for a visual record; the page is only saved,
// and must give a non-empty result, when PANTEGRA_SCREENSHOTS is set.
TEST_F(SxGroupBoxTest, Screenshot) {
    QWidget page;
    page.resize(460, 300);
    page.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&page);
    const CSxGroupBox::FontDescription bold{QStringLiteral("Arial"), 90, 700, false};
    const struct {
        const char* caption;
        std::uint32_t style;
        QColor colour;
        int width;
        bool enabled;
    } boxes[] = {
        {"Identification:", 0, QColor(0, 0, 255), 2, true},
        {"Key &Currency:", CSxGroupBox::kAlignCenter, QColor(0, 190, 0), 2, true},
        {"Privilege:", CSxGroupBox::kAlignRight, QColor(184, 3, 21), 1, true},
        {"Disabled", CSxGroupBox::kAlignCenter, QColor(0, 0, 255), 2, false},
    };
    for (const auto& b : boxes) {
        // The parent argument gives the page ownership of each box, and the layout stacks them in
        // one column.
        auto* box = new CSxGroupBox(&page);
        box->PreSubclassWindow(b.caption, b.style);
        box->SetFont(&bold);
        box->SetLineWidth(b.width);
        box->SetFrameColor(b.colour);
        box->SetHighlightColor(b.colour);
        box->SetCaptionColor(b.colour);
        box->setEnabled(b.enabled);
        box->setMinimumHeight(60);
        column->addWidget(box);
    }
    page.show();
    if (std::getenv("PANTEGRA_SCREENSHOTS") != nullptr) {
        EXPECT_FALSE(uikit::test::SaveScreenshot(&page, "pluginsupport_sx_group_box").isEmpty());
    }
}

} // namespace
