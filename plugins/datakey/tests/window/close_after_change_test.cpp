// A close asked while a confirmed Reset Key is under way (waiting for the poll to give the key
// up, or already on the line of a key that answers at once) is never dropped: the erase is
// carried out, its outcome said, and then the window goes.
#include "window/dk_window_fixture.h"

#include <gmock/gmock.h>

#include <QStatusBar>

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
            // The key has erased and holds its answer until the user has clicked Cancel: the
            // close comes while the erase is on the line.
            key.HoldWriteAnswers(true);
            boxes.QueueAnswer(uikit::IDOK);
            window->Button(kIdResetKey)->click(); // the question is answered OK
            ASSERT_TRUE(WaitFor([&] { return key.WriteAnswerHeld(); }))
                << "the erase never reached the key";
            window->Button(kIdCancel)->click();
            ASSERT_TRUE(window->IsClosing()) << "the click on Cancel was lost";
            key.HoldWriteAnswers(false);
        } else {
            window->Button(kIdResetKey)->click(); // the question is answered OK
            window->Button(kIdCancel)->click();
            ASSERT_TRUE(window->IsClosing()) << "the click on Cancel was lost";
            uikit::test::SaveScreenshot(window, QStringLiteral("datakey_cancel_during_reset"));
            window->IdleToken().Release(); // the poll's cycle ends
        }
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the close was dropped";
        if (when == When::OnTheLine) {
            // A key that kept its answer past the host's wait may have had the frame again.
            EXPECT_GE(key.Erasures() - erasedBefore, 1);
        } else {
            EXPECT_EQ(key.Erasures() - erasedBefore, 1);
        }
        ASSERT_EQ(boxes.Texts().size(), 2u);
        if (when == When::OnTheLine) {
            // The erase's own outcome: confirmed, or (its answer held past the host's wait)
            // not confirmed.
            EXPECT_THAT(boxes.Texts().at(1),
                        testing::AnyOf(testing::Eq(dktest::kErased),
                                       testing::Eq(dktest::kEraseNotConfirmed)));
        } else {
            EXPECT_EQ(boxes.Texts().at(1), dktest::kErased);
        }
        EXPECT_EQ(released.calls - releasedBefore, 1);
    }
}

} // namespace
