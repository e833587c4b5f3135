// A close asked while a confirmed Reset Key is under way (waiting for the poll to give the key
// up, or already on the line of a key that answers at once) is never dropped: the erase is
// carried out, its outcome said, and then the window goes.
#include "window/dk_window_fixture.h"

#include <QStatusBar>
#include <QTimer>

#include "datakey/audit_block_builder.h"
#include "uikit/test/screenshot.h"

using namespace tallivon;
using dktest::WaitFor;

namespace {

class CloseAfterChangeTest : public dktest::WindowTest {};

TEST_F(CloseAfterChangeTest, CancelAskedWhileAConfirmedResetRunsClosesTheWindowAfterIt) {
    enum class When { WaitingForThePoll, OnTheLine };
    for (const When when : {When::OnTheLine, When::WaitingForThePoll}) {
        SCOPED_TRACE(when == When::WaitingForThePoll ? "waiting for the poll" : "on the line");
        key.SetAuditMemory(devsim::BuildAuditMemory({devsim::SampleAudit(7, 3)}));
        Open();
        const int erasedBefore = key.Erasures();
        const int releasedBefore = released.calls;
        boxes.Clear();
        ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
        if (when == When::OnTheLine) {
            window->IdleToken().Release();
            // The user clicks Cancel as soon as the question is answered: the erase of a key
            // that answers at once is on the line, or its outcome just coming.
            boxes.QueueAnswer(uikit::IDOK);
            QTimer::singleShot(0, &frame, [this] {
                if (window) {
                    window->Button(kIdCancel)->click();
                }
            });
            window->Button(kIdResetKey)->click(); // the question is answered OK
        } else {
            window->Button(kIdResetKey)->click(); // the question is answered OK
            window->Button(kIdCancel)->click();
            ASSERT_TRUE(window->IsClosing()) << "the click on Cancel was lost";
            uikit::test::SaveScreenshot(window, QStringLiteral("datakey_cancel_during_reset"));
            window->IdleToken().Release(); // the poll's cycle ends
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the close was dropped";
        EXPECT_EQ(key.Erasures() - erasedBefore, 1);
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts().at(1), "The audit data on the key have been erased.");
        EXPECT_EQ(released.calls - releasedBefore, 1);
    }
}

} // namespace
