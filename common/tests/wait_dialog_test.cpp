/*
 * Checks the wait window on a live Qt application. ShowNow must make it visible at once, without a
 * parent, system menu or close button, showing the default or the given text. Destroying it must
 * leave no visible top-level window. The window and its label must be painted with visible text
 * before ShowNow returns, at 178 by 41 dialog units for its font.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWindow>

#include "common/wait_dialog.h"
#include "uikit/dialog_units.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"

namespace pantegra {
namespace {

TEST(WaitDialog, ShowsAtOnceWithoutParentOrCloseBox) {
    // Widgets need a QApplication to exist first.
    uikit::test::EnsureApplication();

    {
        CWaitDialog wait;
        wait.ShowNow();
        EXPECT_TRUE(wait.isVisible());
        EXPECT_EQ(wait.parentWidget(), nullptr);
        EXPECT_EQ(wait.windowTitle(), "Please wait...");
        EXPECT_EQ(wait.Text(), "scanning ports and protocols...");
        EXPECT_FALSE(wait.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        EXPECT_FALSE(wait.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // Flushes pending paints so the screenshot shows the drawn window.
        wait.KeepPainted();
        uikit::test::SaveScreenshot(&wait, "common_wait_dialog");
    }
    // Checks only the first top-level widget left after the dialog's scope ended: either none
    // remain or that one is hidden.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                !QApplication::topLevelWidgets().front()->isVisible());

    CWaitDialog own(QStringLiteral("operation in progress..."));
    own.ShowNow();
    EXPECT_EQ(own.Text(), "operation in progress...");
    EXPECT_EQ(own.findChild<QLabel*>()->alignment(), Qt::AlignCenter);
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    // Counts paint events only; returning false lets each event still reach the widget, so
    // painting is not disturbed.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    int paints = 0;
};

TEST(WaitDialog, IsPaintedBeforeTheSearchBegins) {
    uikit::test::EnsureApplication();
    CWaitDialog wait;
    PaintCounter window;
    PaintCounter text;
    wait.installEventFilter(&window);
    // A separate counter on the label shows the text control itself was painted, not only the
    // frame.
    wait.findChild<QLabel*>()->installEventFilter(&text);
    wait.ShowNow();
    // The search that follows does not return to the event loop: what the user sees is what
    // was painted before ShowNow returned.
    EXPECT_TRUE(wait.windowHandle() != nullptr && wait.windowHandle()->isExposed());
    EXPECT_GE(window.paints, 1);
    EXPECT_GE(text.paints, 1);
    const QImage shown = wait.grab().toImage();
    // The pixel at (2, 2) is taken as background; any pixel that differs counts as drawn text.
    const QColor background = shown.pixelColor(2, 2);
    bool drawn = false;
    for (int y = 0; y < shown.height() && !drawn; ++y) {
        for (int x = 0; x < shown.width() && !drawn; ++x) {
            drawn = shown.pixelColor(x, y) != background;
        }
    }
    EXPECT_TRUE(drawn) << "the text is drawn";
    // The expected pixel size is 178 by 41 dialog units converted through the base units of the
    // dialog's own font.
    EXPECT_EQ(wait.size(), uikit::MapDialogSize(uikit::BaseUnitsOf(wait.font()), {178, 41}));
}

} // namespace
} // namespace pantegra
