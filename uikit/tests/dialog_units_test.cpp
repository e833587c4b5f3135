// Dialog units: the sizes and places of template dialogs in pixels for the base units of a
// font, and template dialogs that follow their font.
#include <QFont>
#include <QLabel>
#include <gtest/gtest.h>

#include "uikit/dialog.h"
#include "uikit/dialog_units.h"
#include "uikit/test/application.h"

namespace uikit {
namespace {

// The 8-point system font of the templates at 96 dots per inch has base units 6 x 13.
constexpr DialogBaseUnits kSystemFont{6, 13};

TEST(DialogUnits, SizesAndRectanglesInPixels) {
    struct Case {
        DialogBaseUnits base;
        QSize units;
        QSize pixels;
    };
    const Case cases[] = {
        {kSystemFont, {320, 62}, {480, 101}},  // firmware progress
        {kSystemFont, {175, 180}, {263, 293}}, // halves round up
        {kSystemFont, {178, 41}, {267, 67}},
        {kSystemFont, {272, 155}, {408, 252}},
        {kSystemFont, {478, 294}, {717, 478}},
        {{7, 14}, {178, 41}, {312, 72}},
        {{8, 16}, {1, 1}, {2, 2}},
        {{7, 14}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapDialogSize(c.base, c.units), c.pixels)
            << c.base.x << "x" << c.base.y << " " << c.units.width() << "x" << c.units.height();
    }
    // Each edge is mapped on its own, so neighbouring controls neither overlap nor part.
    EXPECT_EQ(MapDialogRect(kSystemFont, QRect(7, 7, 306, 48)), QRect(11, 11, 459, 78));
    EXPECT_EQ(MapDialogRect(kSystemFont, QRect(1, 1, 1, 1)), QRect(2, 2, 1, 1));
    EXPECT_EQ(DialogUnitsToPixelsX(kSystemFont, -3), -5); // -4.5: away from zero
}

TEST(DialogUnits, BaseUnitsFollowTheFont) {
    test::EnsureApplication();
    QFont small = QFont();
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(20);
    const DialogBaseUnits a = BaseUnitsOf(small);
    const DialogBaseUnits b = BaseUnitsOf(large);
    EXPECT_GT(a.x, 0);
    EXPECT_EQ(a.y, QFontMetrics(small).height());
    EXPECT_GT(b.x, a.x);
    EXPECT_GT(b.y, a.y);
}

TEST(DialogUnits, TemplateDialogFollowsItsFont) {
    test::EnsureApplication();
    CDialog dialog;
    auto* label = new QLabel("text", &dialog);
    dialog.SetTemplateSize(178, 41);
    dialog.PlaceControl(label, QRect(10, 20, 100, 10));
    EXPECT_EQ(dialog.TemplateSize(), QSize(178, 41));
    EXPECT_EQ(dialog.size(), MapDialogSize(dialog.BaseUnits(), {178, 41}));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed, as a template's frame is

    QFont larger = dialog.font();
    larger.setPixelSize(QFontMetrics(dialog.font()).height() * 2);
    dialog.setFont(larger);
    const DialogBaseUnits base = BaseUnitsOf(larger);
    EXPECT_EQ(dialog.size(), MapDialogSize(base, {178, 41}));
    EXPECT_EQ(label->geometry(), MapDialogRect(base, QRect(10, 20, 100, 10)));
    EXPECT_FALSE(CDialog().TemplateSize().isValid());
}

} // namespace
} // namespace uikit
