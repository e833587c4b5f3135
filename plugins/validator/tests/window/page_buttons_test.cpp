// Every button of every page follows the page, offscreen against each model of the validator
// simulator: while the validator does not answer, no page leaves a button (push, check or radio)
// that can be pressed.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/resources.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/screenshot.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

class PageButtons : public validator_test::ValidatorWindowTest {
protected:
    PageButtons() : ValidatorWindowTest({.size = {1300, 860}, .maximized = true}) {}
    std::unique_ptr<devsim::validator::ValidatorSim> sim;
};

TEST_F(PageButtons, NoButtonOfAnyPageIsEnabledWhileTheValidatorIsLost) {
    for (const char* preset :
         {"validator", "validator-full", "validator-restricted", "validator-kg", "validator-t"}) {
        SCOPED_TRACE(preset);
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        OpenWindow();
        for (std::size_t i = 0; i < kPageCount; ++i) {
            SelectPage<CQV7Page>(PageSlot(i)); // every page built
        }
        sim->Unplug();
        ASSERT_TRUE(uikit::test::WaitFor([&] { return window->PaneText(6) == "Ping KO!!"; }));
        for (std::size_t i = 0; i < kPageCount; ++i) {
            CQV7Page* page = SelectPage<CQV7Page>(PageSlot(i));
            ASSERT_NE(page, nullptr);
            for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
                EXPECT_FALSE(b->isEnabled()) << "page " << i << ": " << uikit::ControlId(b) << " \""
                                             << b->text().toStdString() << "\" enabled";
            }
            if (PageSlot(i) == PageSlot::Tuning) {
                uikit::test::SaveScreenshot(window,
                                            QStringLiteral("validator_lost_tuning_%1").arg(preset));
            }
        }
        CloseWindow();
        sim.reset();
    }
}

} // namespace
} // namespace qv4hd
