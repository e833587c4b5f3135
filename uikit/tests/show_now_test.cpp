// A window shown "now" is exposed and painted before the call returns, with the wait ended by
// the window system's report rather than by the limit.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "uikit/show_now.h"
#include "uikit/test/application.h"

namespace uikit {
namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(ShowNow, TheWindowIsExposedAndPaintedWhenTheCallReturns) {
    test::EnsureApplication();
    CountingWidget window;
    window.resize(200, 100);
    EXPECT_TRUE(ShowAndPaintNow(&window, std::chrono::minutes(1)));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(window.windowHandle()->isExposed());
    EXPECT_GE(window.paints, 1);
}

} // namespace
} // namespace uikit
