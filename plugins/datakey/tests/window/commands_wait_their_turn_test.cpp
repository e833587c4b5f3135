// Write Settings and Download Audit clicked while the poll cycle holds the key wait their turn
// and are carried out after it; a Write Settings asked meanwhile is carried out through any close
// (Cancel, the close box, the host's Close Window(s) and exit) and its outcome said before the
// window goes; Cancel stays usable while the key writes, and the close it asks for waits for the
// write and says how it ended.
#include "window/dk_window_fixture.h"

#include <gmock/gmock.h>

#include <QStatusBar>

#include "datakey/audit_block_builder.h"
#include "uikit/test/close_route.h"
#include "uikit/test/screenshot.h"

using namespace tallivon;
using dktest::WaitFor;

namespace {

using uikit::test::CloseRoute;
using uikit::test::CloseRouteName;
using uikit::test::kCloseRoutes;

class CommandsWaitTheirTurnTest : public dktest::WindowTest {
protected:
    // The poll cycle's hold of the key, as the test takes it.
    void HoldAsThePoll() {
        ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); }));
    }
};

TEST_F(CommandsWaitTheirTurnTest, ACommandClickedWhileThePollHoldsTheKeyIsCarriedOutAfterIt) {
    struct Case {
        const char* name;
        int button;
    };
    for (const Case& c :
         {Case{"Write Settings", kIdWriteSettings}, Case{"Download Audit", kIdDownloadAudit}}) {
        SCOPED_TRACE(c.name);
        key.SetAuditMemory(devsim::BuildAuditMemory({devsim::SampleAudit(7, 3)}));
        Open();
        const int writesBefore = key.SettingsWrites();
        TypeOperator(QStringLiteral("2468"));
        boxes.Clear();
        HoldAsThePoll();
        window->Button(c.button)->click();
        EXPECT_TRUE(window->CommandRunning()) << "the click did nothing";
        EXPECT_TRUE(window->Button(kIdCancel)->isEnabled());
        EXPECT_FALSE(window->Button(kIdWriteSettings)->isEnabled());
        EXPECT_FALSE(window->Button(kIdDownloadAudit)->isEnabled());
        window->IdleToken().Release(); // the poll's cycle ends
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
        if (c.button == kIdWriteSettings) {
            EXPECT_EQ(key.SettingsWrites() - writesBefore, 1);
            EXPECT_EQ(boxes.Texts(), std::vector<QString>{dktest::kSettingsChanged});
            EXPECT_EQ(key.KeyInfoBytes().at(4), 2468 >> 8);
            EXPECT_EQ(key.KeyInfoBytes().at(5), 2468 & 0xFF);
        } else {
            EXPECT_EQ(window->RecordCount(), 1u) << "the audits were not downloaded";
            EXPECT_TRUE(boxes.Texts().empty());
        }
        Close();
    }
}

TEST_F(CommandsWaitTheirTurnTest, AWriteSettingsAskedBeforeTheCloseIsCarriedOutAndSaid) {
    int releases = 0;
    for (const CloseRoute route : kCloseRoutes) {
        SCOPED_TRACE(CloseRouteName(route));
        Open();
        const int writesBefore = key.SettingsWrites();
        TypeOperator(QStringLiteral("1357"));
        boxes.Clear();
        HoldAsThePoll();
        window->Button(kIdWriteSettings)->click();
        uikit::test::CloseBy(*window, route);
        ASSERT_TRUE(window->IsClosing()) << "the close was refused";
        EXPECT_EQ(window->Bar()->currentMessage(), "Please wait...");
        if (route == CloseRoute::Cancel) {
            uikit::test::SaveScreenshot(window,
                                        QStringLiteral("datakey_close_before_write_settings"));
        }
        window->IdleToken().Release();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(key.SettingsWrites() - writesBefore, 1) << "the write was dropped";
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{dktest::kSettingsChanged});
        EXPECT_EQ(released.calls, ++releases);
    }
}

// The key holds its answer until the test has clicked Cancel: the close comes while the write is
// on the line.
TEST_F(CommandsWaitTheirTurnTest, CancelStaysUsableWhileTheKeyWritesAndTheCloseWaitsForTheWrite) {
    struct Case {
        const char* name;
        int button;
        QString confirmed;
        QString unconfirmed; // its answer held past the host's wait
    };
    const Case cases[] = {
        {"Write Settings", kIdWriteSettings, dktest::kSettingsChanged,
         dktest::kSettingsNotConfirmed},
        {"Reset Key", kIdResetKey, dktest::kErased, dktest::kEraseNotConfirmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key.SetAuditMemory(devsim::BuildAuditMemory({devsim::SampleAudit(7, 3)}));
        Open();
        const int writesBefore = key.SettingsWrites() + key.Erasures();
        boxes.Clear();
        if (c.button == kIdResetKey) {
            boxes.QueueAnswer(uikit::IDOK); // its question
        }
        key.HoldWriteAnswers(true);
        window->Button(c.button)->click();
        ASSERT_TRUE(WaitFor([&] { return key.WriteAnswerHeld(); }))
            << "the write never reached the key";
        EXPECT_TRUE(window->Button(kIdCancel)->isEnabled()) << "Cancel greyed during the write";
        window->Button(kIdCancel)->click();
        ASSERT_TRUE(window->IsClosing()) << "the click on Cancel was lost";
        key.HoldWriteAnswers(false);
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        // A key that kept its answer past the host's wait may have had the frame again.
        EXPECT_GE(key.SettingsWrites() + key.Erasures() - writesBefore, 1);
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_THAT(boxes.Texts().back(),
                    testing::AnyOf(testing::Eq(c.confirmed), testing::Eq(c.unconfirmed)));
    }
}

} // namespace
