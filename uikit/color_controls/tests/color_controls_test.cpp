// Colour controls: what they paint, read back from the rendered pixels.
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/color_controls.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"

namespace uikit {
namespace {

QImage Render(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    // A new QImage's pixels are uninitialised, so it is filled before rendering.
    image.fill(Qt::transparent);
    w->render(&image);
    return image;
}

// The share of the control's inner pixels that have `color`.
double ShareOf(const QImage& image, const QColor& color) {
    int hits = 0, total = 0;
    // Skips a 3-pixel border so the frame is not counted: a 120x24 control gives 114 by 18, or
    // 2052 pixels. A control 6 pixels or less across has none and gives 0.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            ++total;
            // rgb() is always opaque, so only red, green and blue are compared.
            hits += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
        }
    }
    return total ? double(hits) / total : 0.0;
}

bool HasPixel(const QImage& image, const QColor& color) {
    return ShareOf(image, color) > 0.0;
}

struct ColorControls : ::testing::Test {
    test::ApplicationScope app;
};

TEST_F(ColorControls, NewControlsPaintBlackOnButtonFace) {
    CColorEdit edit;
    CColorStatic label("Label text");
    for (QWidget* w : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&label)}) {
        w->resize(120, 24);
    }
    edit.setText("1234");
    EXPECT_EQ(edit.BkColor(), DefaultColorBackground());
    EXPECT_EQ(edit.TextColor(), QColor(Qt::black));
    EXPECT_EQ(label.BkColor(), DefaultColorBackground());
    // More than half the inner pixels must match; the text's glyphs take part of the rest.
    EXPECT_GT(ShareOf(Render(&edit), DefaultColorBackground()), 0.5);
    EXPECT_GT(ShareOf(Render(&label), DefaultColorBackground()), 0.5);
}

TEST_F(ColorControls, BackgroundAndTextColourFillTheWholeControl) {
    QWidget window;
    // The window owns the layout and the controls and deletes them when it goes out of scope.
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new CColorEdit(&window);
    auto* readOnly = new CColorEdit(&window);
    auto* label = new CColorStatic("Static text", &window);
    layout->addWidget(edit);
    layout->addWidget(readOnly);
    layout->addWidget(label);
    edit->setText("Red");
    readOnly->setText("Read-only green");
    window.resize(200, 110);
    // Shown before the colours change, so the layout has already given each control its size.
    window.show();

    edit->SetBkColor(Qt::red);
    edit->SetTextColor(Qt::white);
    readOnly->SetBkColor(Qt::green);
    readOnly->SetTextColor(Qt::blue);
    // Set read-only after the colours, to check that the change keeps green both as BkColor and on
    // screen.
    readOnly->SetReadOnly(true);
    label->SetBkColor(Qt::yellow);
    label->SetTextColor(Qt::red);

    EXPECT_TRUE(readOnly->isReadOnly());
    EXPECT_EQ(readOnly->BkColor(), QColor(Qt::green)); // read-only keeps the program's colour
    struct Case {
        QWidget* w;
        QColor background;
        QColor text;
    };
    for (const Case& c : {Case{edit, Qt::red, Qt::white}, Case{readOnly, Qt::green, Qt::blue},
                          Case{label, Qt::yellow, Qt::red}}) {
        const QImage image = Render(c.w);
        // The background must fill most of the face, and the text colour must show in at least one
        // pixel.
        EXPECT_GT(ShareOf(image, c.background), 0.5) << c.w->metaObject()->className();
        EXPECT_TRUE(HasPixel(image, c.text)) << c.w->metaObject()->className();
    }
    // Back to writable and another colour: the new colour replaces the old one everywhere.
    readOnly->SetReadOnly(false);
    readOnly->SetBkColor(Qt::cyan);
    // Each Render repaints, so the image shows the palette after SetReadOnly(false) and
    // SetBkColor(cyan): not one green pixel may remain.
    EXPECT_EQ(ShareOf(Render(readOnly), QColor(Qt::green)), 0.0);
    test::SaveScreenshot(&window, "uikit_color_controls");
}

// A display-only edit paints its face as a new colour control does, takes no typing and is
// passed over by the focus; its text stays black.
TEST_F(ColorControls, DisplayOnlyEditShowsTheButtonFaceAndTakesNoFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* shown = new QLineEdit(&window);
    auto* typed = new QLineEdit(&window);
    layout->addWidget(shown);
    layout->addWidget(typed);
    SetDisplayOnly(shown);
    shown->setText("17");
    window.show();
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_EQ(shown->focusPolicy(), Qt::NoFocus);
    EXPECT_GT(ShareOf(Render(shown), DefaultColorBackground()), 0.5);
    // The plain edit keeps its style's Base colour, so none of its inner pixels may have the
    // button face.
    EXPECT_EQ(ShareOf(Render(typed), DefaultColorBackground()), 0.0);
    // SetDisplayOnly changes only Base, so the edit's text keeps the palette's Text colour,
    // expected to be black here.
    EXPECT_TRUE(HasPixel(Render(shown), QColor(Qt::black)));
    test::SaveScreenshot(&window, "uikit_display_only_edit");
}

} // namespace
} // namespace uikit
