// A device window's status bar: panes in order with their widths, the last one stretching, and
// the bar's colour.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include "uikit/status_panes.h"
#include "uikit/test/application.h"

TEST(StatusPanes, PanesInOrderWithWidthsAndColour) {
    uikit::test::EnsureApplication();
    QWidget window;
    std::vector<QLabel*> panes;
    QStatusBar* bar = uikit::CreatePaneStatusBar(
        &window, {{"one", 110}, {"two", 80}, {"a rather long text for a narrow pane", 20}, {"", 0}},
        panes);
    ASSERT_EQ(panes.size(), 4u);
    EXPECT_EQ(bar->parent(), &window);
    EXPECT_FALSE(bar->isSizeGripEnabled());
    EXPECT_EQ(panes[0]->text(), "one");
    EXPECT_EQ(panes[0]->minimumWidth(), 110);
    EXPECT_EQ(panes[1]->minimumWidth(), 80);
    bar->resize(800, 24);
    window.resize(800, 24);
    window.show();
    // A pane shows its whole text; the last takes what is left.
    EXPECT_GE(panes[2]->width(), panes[2]->sizeHint().width());
    EXPECT_GT(panes[3]->width(), 100);
    uikit::SetStatusBarColour(bar, QColor(255, 0, 0));
    EXPECT_EQ(bar->palette().color(QPalette::Window), QColor(255, 0, 0));
}
