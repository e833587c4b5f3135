#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "common/wait_dialog.h"
#include "uikit/test/application.h"
#include "uikit/test/screenshot.h"

namespace pantegra {
namespace {

TEST(WaitDialog, ShowsAtOnceWithoutParentOrCloseBox) {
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
        wait.KeepPainted();
        uikit::test::SaveScreenshot(&wait, "common_wait_dialog");
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                !QApplication::topLevelWidgets().front()->isVisible());

    CWaitDialog own(QStringLiteral("operation in progress..."));
    own.ShowNow();
    EXPECT_EQ(own.Text(), "operation in progress...");
    EXPECT_EQ(own.findChild<QLabel*>()->alignment(), Qt::AlignCenter);
}

} // namespace
} // namespace pantegra
