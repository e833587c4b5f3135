// The Test page inside the validator window, offscreen, through Device_StartDialog, Serilon and
// the real serial layer against the validator simulator: values after a read, the buttons'
// bytes on the wire, opto lamps, self-check texts and cell colours, the auto-update workers,
// event tooltips, and the LED button on its own.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "model/ModelClass.h"
#include "model/TestPageIds.h"
#include "model/ValidatorTextIds.h"
#include "serilon/Serilon.h"
#include "ui/LedButton.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/QV7TestDialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

using validator_test::kCom3;
using namespace test_page;
using validator_test::WaitFor;
// Expected background of an idle-grid cell that is not flagged; kRed is the one expected for a
// cell flagged by a coil fault (see the self-check test).
const QColor kCell(255, 255, 224);
const QColor kRed(255, 0, 0);

// Walks every descendant of type W and returns the first whose control id matches, or nullptr when
// none does; Click asserts on that null so a wrong id fails loudly.
template <class W> W* ById(QWidget* root, int id) {
    for (W* w : root->findChildren<W*>()) {
        if (uikit::ControlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

class TestPage : public validator_test::ValidatorWindowTest {
protected:
    TestPage() : ValidatorWindowTest({.size = {1100, 850}}) {}
    // The comparison runs only after the base teardown has finished, so the counts are compared
    // once the window has been closed.
    void TearDown() override {
        ValidatorWindowTest::TearDown();
        EXPECT_EQ(released.calls, started);
    }
    // Prepare runs before OpenWindow so the window's first read already finds the seeded fields;
    // seeding after opening would leave the page showing the preset's own values.
    void Start(const char* preset) {
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        Prepare();
        OpenWindow();
        page = SelectPage<CQV7_TestDialog>(PageSlot::Test);
    }
    // What the simulator holds before the window reads it.
    virtual void Prepare() {
        // Seven big-endian 16-bit values per field: reference gives 10, 20, 30, 40, 50, 60 and
        // 0xFF 0xFE = 65534, and rest gives 11 to 71; ShowsTheValuesOfARead finds them in rows 1
        // and 2 of the idle grid.
        sim->SetField("reference", {0, 10, 0, 20, 0, 30, 0, 40, 0, 50, 0, 60, 0xFF, 0xFE});
        sim->SetField("rest", {0, 11, 0, 21, 0, 31, 0, 41, 0, 51, 0, 61, 0, 71});
    }
    // Asserts that the button exists and is enabled before clicking, then waits for the page's
    // command to end, so the checks that follow see the result of the exchange.
    void Click(int id) {
        QPushButton* button = ById<QPushButton>(page, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
        ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); }))
            << "the page's command never ended";
    }
    QString Idle(int row, int col) const { return page->IdleGrid()->GetItemText(row, col); }

    std::unique_ptr<devsim::validator::ValidatorSim> sim;
    CQV7_TestDialog* page = nullptr;
};

// Numbers are right-aligned in five characters: 10 shows as "   10", while 65534 fills the width.
TEST_F(TestPage, ShowsTheValuesOfARead) {
    Start("validator");
    EXPECT_EQ(Idle(1, 1), "   10");
    EXPECT_EQ(Idle(1, 7), "65534");
    EXPECT_EQ(Idle(2, 1), "   11");
    EXPECT_EQ(Idle(0, 0), "Idle values");
    EXPECT_EQ(page->EventsGrid()->GetItemText(2, 0), "T-1");
    EXPECT_EQ(page->CountersGrid()->GetItemText(0, 0), "Inserted :");
    EXPECT_EQ(page->SelfCheckLabel()->text(), "OK");
    EXPECT_EQ(page->Led(kSelfCheckLed)->State(), 1);
    EXPECT_EQ(page->Led(kChecksumLed)->State(), 1);
    EXPECT_EQ(page->FletcherLabel()->text(), "0x12 0x34");
    EXPECT_EQ(page->CrcLabel()->text(), "0xABCD");
    EXPECT_FALSE(page->FletcherLabel()->isVisible());
    EXPECT_FALSE(ById<QPushButton>(page, kUpdateRefs)->isVisible());
    EXPECT_FALSE(ById<QCheckBox>(page, 7101)->isEnabled()); // TBD
    EXPECT_FALSE(ById<QRadioButton>(page, 7123)->isVisible());
    uikit::test::SaveScreenshot(window, "validator_test_page");
    EXPECT_TRUE(boxes.Texts().empty());
}

// A failed page read keeps the window's pages cleared, so the page is shown here on its own
// with the values of a read whose reference request was refused.
TEST(TestPageAlone, RefusedReferenceShows65535) {
    uikit::test::ApplicationScope app;
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim(ports, "COM3");
    sim.SetField("rest", {0, 11, 0, 21, 0, 31, 0, 41, 0, 51, 0, 61, 0, 71});
    sim.FailField("reference");
    // Starts at 0xFF so the assert on the return value, with 1 taken as success, is what shows the
    // session opened; the handle is then handed to the model through the context.
    std::uint8_t session = 0xFF;
    ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
    PageContext context;
    context.session = session;
    context.modelClass = kClassFull;
    CTestModel model;
    // The read reports failure because the reference request fails, yet the model still holds the
    // rest values; the session ends before the page is built, since showing the page only uses the
    // model.
    EXPECT_FALSE(model.ReadFromDevice(context));
    CCT_EndSession(session);

    CQV7_TestDialog page;
    page.SetContext(context);
    page.resize(900, 700);
    page.show();
    page.ShowPage(model);
    // Each of the seven reference columns shows 65535 for the refused request, while the rest row
    // keeps its read value 11.
    for (int col = 1; col <= 7; ++col) {
        EXPECT_EQ(page.IdleGrid()->GetItemText(1, col), "65535");
    }
    EXPECT_EQ(page.IdleGrid()->GetItemText(2, 1), "   11");
    uikit::test::SaveScreenshot(&page, "validator_test_page_unread_reference");
}

TEST_F(TestPage, SelfCheckTextsAndIdleCellColours) {
    Start("validator");
    // Each case sets a self-check code and detail on the simulator, then checks the label text and
    // which of the seven rest-row cells turn red; only code 2 with detail 0x05 reds any, columns 1
    // and 2, alongside the text "HFU HFL".
    const struct {
        std::uint8_t code, detail;
        const char* text;
        std::array<bool, 7> red;
    } cases[] = {
        {0, 0, "OK", {}},
        {1, 0, "Wrong Checksum!", {}},
        {2,
         0x05,
         "Fault on inductive coil :  HFU HFL",
         {true, true, false, false, false, false, false}},
        {3, 0x03, "Fault on credit sensor : High Low", {}},
        {6, 0x06, "Fault on diameter sensor : 2 3", {}},
        {4, 0xFF, "", {}},
    };
    for (const auto& c : cases) {
        sim->SetSelfCheck(c.code, c.detail);
        Click(kSelfCheckTest);
        EXPECT_EQ(page->SelfCheckLabel()->text(), c.text);
        // The LED is 1 for code 0 and 2 for any other code; state 0 is left for a failed read.
        EXPECT_EQ(page->Led(kSelfCheckLed)->State(), c.code == 0 ? 1 : 2);
        for (int col = 1; col <= 7; ++col) {
            EXPECT_EQ(page->IdleGrid()->GetItemBkColour(2, col), c.red[col - 1] ? kRed : kCell)
                << int(c.code) << " column " << col;
        }
        if (c.code == 2) {
            uikit::test::SaveScreenshot(window, "validator_test_page_coil_fault");
        }
    }
    // A failed self-check read greys the LED (state 0) and shows no message box.
    sim->FailField("self-check");
    Click(kSelfCheckTest);
    EXPECT_EQ(page->Led(kSelfCheckLed)->State(), 0);
    EXPECT_EQ(page->SelfCheckLabel()->text(), "") << "the text of the last code (4)";
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(TestPage, OutputAndSolenoidButtonsSendTheirBytes) {
    Start("validator");
    // Each click records one byte in the simulator: the two checked lines give 0x41, then latch
    // with all lines gives 0x7F, then Sorter 2 gives 0x04 for the solenoid test.
    ById<QCheckBox>(page, 7093)->setChecked(true);
    ById<QCheckBox>(page, 7099)->setChecked(true);
    Click(kTestOutputLines);
    ById<QRadioButton>(page, kLatch)->setChecked(true);
    ById<QCheckBox>(page, kAllNone)->setChecked(true);
    Click(kTestOutputLines);
    ById<QRadioButton>(page, 7106)->setChecked(true); // Sorter 2
    Click(kTestSolenoids);
    // The simulator's recorded state is read under the slave's mutex, the same one the Model
    // accesses take, and it stays held to the end of the test.
    std::lock_guard lock(sim->Slave().Mutex());
    EXPECT_EQ(sim->State().outputLineTests, std::vector<std::uint8_t>{0x41});
    EXPECT_EQ(sim->State().latchTests, std::vector<std::uint8_t>{0x7F});
    EXPECT_EQ(sim->State().solenoidTests, std::vector<std::uint8_t>{0x04});
}

TEST_F(TestPage, ChangeGiverSolenoidsAndOptos) {
    Start("validator-kg");
    EXPECT_EQ(ById<QRadioButton>(page, 7106)->text(), "S3");
    EXPECT_TRUE(ById<QRadioButton>(page, 7123)->isVisible());
    EXPECT_FALSE(ById<QPushButton>(page, kTestOutputLines)->isEnabled());
    ById<QRadioButton>(page, 7123)->setChecked(true);
    Click(kTestSolenoids);
    {
        std::lock_guard lock(sim->Slave().Mutex());
        EXPECT_EQ(sim->State().solenoidTests, std::vector<std::uint8_t>{4});
    }
    // On this model opto state 0x40 lights the low LED red (2) and 0x01 the high one; the
    // restricted model below maps 0x02 to the high LED instead.
    sim->SetOptoStates(0x40);
    Click(kReadOptos);
    EXPECT_EQ(page->Led(kOptoLow)->State(), 2);
    EXPECT_EQ(page->Led(kOptoHigh)->State(), 1);
    sim->SetOptoStates(0x01);
    Click(kReadOptos);
    EXPECT_EQ(page->Led(kOptoLow)->State(), 1);
    EXPECT_EQ(page->Led(kOptoHigh)->State(), 2);
    uikit::test::SaveScreenshot(window, "validator_test_page_class4");
}

TEST_F(TestPage, OptosOfOtherClassesAndAFailedRead) {
    Start("validator-restricted");
    sim->SetOptoStates(0x02);
    Click(kReadOptos);
    EXPECT_EQ(page->Led(kOptoHigh)->State(), 2);
    EXPECT_EQ(page->Led(kOptoLow)->State(), 1);
    // A read with no device answering puts both LEDs back to grey (0) and shows exactly one error
    // box.
    sim->Unplug();
    Click(kReadOptos);
    sim->Replug();
    EXPECT_EQ(page->Led(kOptoHigh)->State(), 0);
    EXPECT_EQ(page->Led(kOptoLow)->State(), 0);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Error executing Command");
}

TEST_F(TestPage, EventTooltips) {
    Start("validator");
    // The newest event is on row 1: the reject 254 gives "Error Event" and "Flight deck open", the
    // reject 130 an inhibited coin on row 2, and the insertion a coin on row 3.
    sim->InsertCoin(5, 2);
    sim->RejectCoin(130);
    sim->RejectCoin(254);
    Click(kEventsUpdate);
    uikit::CGridCtrl* grid = page->EventsGrid();
    ASSERT_EQ(grid->GetItemText(1, 2), "    254");
    // With no coin-ID source the name in a tip is six blanks.
    const QString blanks(6, ' ');
    const struct {
        int row, col;
        QString tip;
    } cases[] = {
        {1, 1, "Error Event (see other field)"},
        {1, 2, "Flight deck open"},
        {2, 2, "Inhibited coin : " + blanks},
        {3, 1, "Coin : " + blanks},
        {3, 2, "Exit"},
        {0, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid->GetCell(c.row, c.col)->GetTipText(c.row, c.col), c.tip) << c.row << c.col;
    }
    // The tips are built when asked, so a source set after the update still changes them: channel
    // 5 is formatted to three zero-padded digits, giving "EUR005  ".
    page->SetCoinIdSource(
        [](int channel) { return QStringLiteral("EUR%1  ").arg(channel, 3, 10, QChar('0')); });
    EXPECT_EQ(grid->GetCell(2, 2)->GetTipText(2, 2), "Inhibited coin : EUR003  ");
    EXPECT_EQ(grid->GetCell(3, 1)->GetTipText(3, 1), "Coin : EUR005  ");
}

TEST_F(TestPage, WorkersBringCoinsAndIdleValuesAndStopOnSilence) {
    Start("validator");
    page->PeriodEdit()->setText("0");
    page->EventsAutoBox()->setChecked(true);
    page->IdleAutoBox()->setChecked(true);
    // While a box is ticked, the buttons that would talk to the device by hand are disabled.
    EXPECT_FALSE(ById<QPushButton>(page, kEventsUpdate)->isEnabled());
    EXPECT_FALSE(ById<QPushButton>(page, kStore)->isEnabled());
    sim->InsertCoin(7, 3);
    sim->RejectCoin(1);
    ASSERT_TRUE(WaitFor([&] { return page->EventsGrid()->GetItemText(2, 1) == "      7"; }))
        << "never held: page->EventsGrid()->GetItemText(2, 1) == \"      7\"";
    ASSERT_TRUE(WaitFor([&] { return page->CountersGrid()->GetItemText(0, 1) == "      2"; }))
        << "never held: page->CountersGrid()->GetItemText(0, 1) == \"      2\"";
    const QString first = Idle(2, 1);
    ASSERT_TRUE(WaitFor([&] { return Idle(2, 1) != first; }))
        << "never held: Idle(2, 1) != first"; // the idle values drift with each read
    // On silence both workers untick their own boxes and end; after replug the manual update
    // returns, and the failed polls leave no message box.
    sim->Unplug();
    ASSERT_TRUE(WaitFor([&] {
        return !page->EventsAutoBox()->isChecked() && !page->IdleAutoBox()->isChecked();
    })) << "never held: !page->EventsAutoBox()->isChecked() && !page->IdleAutoBox()->isChecked()";
    EXPECT_FALSE(page->EventsWorkerRunning());
    EXPECT_FALSE(page->IdleWorkerRunning());
    sim->Replug();
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    EXPECT_TRUE(ById<QPushButton>(page, kEventsUpdate)->isEnabled());
    EXPECT_TRUE(boxes.Texts().empty()) << "a failed poll shows nothing";
}

TEST_F(TestPage, TogglingQuicklyLeavesOneWorkerAndClosingEndsBoth) {
    Start("validator");
    // Each round leaves the idle box ticked and flips the events box; ten flips from unticked end
    // unticked, so only the idle worker runs.
    for (int i = 0; i < 10; ++i) {
        page->IdleAutoBox()->setChecked(true);
        page->IdleAutoBox()->setChecked(false);
        page->IdleAutoBox()->setChecked(true);
        page->EventsAutoBox()->setChecked(!page->EventsAutoBox()->isChecked());
    }
    EXPECT_TRUE(page->IdleWorkerRunning());
    EXPECT_FALSE(page->EventsWorkerRunning());
    page->EventsAutoBox()->setChecked(true);
    // Closed with both polling: the workers end before the lock and session go.
    CloseWindow();
    EXPECT_TRUE(validator_test::AllSessionSlotsFree());
}

// Once the window's close has begun no auto update starts, even from a box ticked by other
// means than the user's click (the page takes no input then): the close has already taken the
// workers it stops before the lock and the session go.
TEST_F(TestPage, NoWorkerStartsOnceTheCloseHasBegun) {
    Start("validator");
    constexpr std::uint8_t kSimplePoll = 254;
    sim->Unplug();
    // Clearing first means the count below counts only polls sent to the silent device, which the
    // close will have to wait out.
    sim->Slave().ClearRequests();
    ASSERT_TRUE(WaitFor([&] { return sim->Slave().RequestCount(kSimplePoll) >= 1; }))
        << "never held: sim->Slave().RequestCount(kSimplePoll) >= 1"; // the close will wait
    // The close cannot finish while that poll is pending, so the window is still alive and its
    // auto boxes are already disabled.
    window->Button(kIdCancel)->click();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(page->IdleAutoBox()->isEnabled());
    EXPECT_FALSE(page->EventsAutoBox()->isEnabled());
    // Ticking by code, not by click, must still start no worker.
    page->IdleAutoBox()->setChecked(true);
    page->EventsAutoBox()->setChecked(true);
    EXPECT_FALSE(page->IdleWorkerRunning());
    EXPECT_FALSE(page->EventsWorkerRunning());
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was never freed";
    window = nullptr;
    EXPECT_TRUE(validator_test::AllSessionSlotsFree());
}

// The device answers slowly: a box unticked and ticked again while its worker waits for a
// reply starts a worker that sends nothing until that poll is over. Serilon takes one request
// at a time, so two workers in the device lock at once show on the line as one events poll
// (buffered credit, then the counters from the insertion counter on) cut into by another.
TEST_F(TestPage, AutoRetickedDuringASlowExchangeKeepsOneExchangeOnTheLine) {
    Start("validator");
    constexpr std::uint8_t kRestValues = 21;
    constexpr std::uint8_t kBufferedCredit = 229;
    constexpr std::uint8_t kInsertionCounter = 226;
    auto& slave = sim->Slave();
    // Only the rest-values request is slowed, by 150, on top of a 30 delay for every reply, so a
    // re-ticked idle box finds its old worker still mid-exchange.
    slave.SetHeaderDelay(kRestValues, 150);
    slave.SetReplyDelay(30);
    for (int round = 0; round < 8; ++round) {
        for (const std::uint8_t header : {kRestValues, kBufferedCredit}) {
            QCheckBox* box = header == kRestValues ? page->IdleAutoBox() : page->EventsAutoBox();
            const std::size_t before = slave.RequestCount(header);
            box->setChecked(true);
            // The worker's request is out; its reply is on its way.
            ASSERT_TRUE(WaitFor([&] { return slave.RequestCount(header) > before; }))
                << "never held: slave.RequestCount(header) > before";
            box->setChecked(false);
            box->setChecked(true);
            // The new worker's first request has been sent too.
            ASSERT_TRUE(WaitFor([&] { return slave.RequestCount(header) > before + 1; }))
                << "never held: slave.RequestCount(header) > before + 1";
            box->setChecked(false);
        }
    }
    page->IdleAutoBox()->setChecked(true);
    page->EventsAutoBox()->setChecked(true);
    uikit::test::SaveScreenshot(window, "validator_test_auto_reticked");
    CloseWindow(); // its workers have ended
    EXPECT_EQ(slave.OverlappingRequests(), 0u);
    const auto requests = slave.Requests();
    std::size_t cutInto = 0;
    // The i + 1 bound keeps the pair inside the list and handles an empty one; each events poll
    // must be 229 followed directly by 226, so 229, 21, 226 adds 1 to cutInto.
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
        cutInto +=
            requests[i].header == kBufferedCredit && requests[i + 1].header != kInsertionCounter;
    }
    EXPECT_EQ(cutInto, 0u);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(TestPage, DestroyedWithBothWorkersRunning) {
    Start("validator");
    page->PeriodEdit()->setText("0");
    page->EventsAutoBox()->setChecked(true);
    page->IdleAutoBox()->setChecked(true);
    // Waiting for the idle row to leave its read value "   11" shows the idle worker has completed
    // at least one poll before the window is destroyed.
    ASSERT_TRUE(WaitFor([&] { return Idle(2, 1) != "   11"; }))
        << "never held: Idle(2, 1) != \"   11\"";
    delete window;
    // Cleared after the delete so the fixture's teardown finds no window left to close.
    window = nullptr;
    EXPECT_TRUE(validator_test::AllSessionSlotsFree());
}

TEST(LedButton, StatesIconsAndDisabledLook) {
    uikit::test::ApplicationScope app;
    QWidget host;
    host.resize(360, 60);
    auto* led = new CLedButton(&host);
    led->setGeometry(5, 5, 160, 40);
    led->setText("Opto HIGH and a text that wraps");
    // The button starts with two states; SetIcon refuses index 3 once the count is 3.
    EXPECT_EQ(led->StateCount(), 2);
    led->SetStateCount(3);
    EXPECT_TRUE(led->SetIcon(0, kIconLedGrey));
    EXPECT_TRUE(led->SetIcon(1, kIconLedGreen, 20, 20));
    EXPECT_TRUE(led->SetIcon(2, kIconLedRed));
    EXPECT_FALSE(led->SetIcon(3, kIconLedRed));
    EXPECT_EQ(led->Data(1)->size, QSize(20, 20));
    // An icon given without a size is taken at 16 by 16, one given a size keeps it, as 20 by 20
    // here.
    EXPECT_EQ(led->Data(0)->size, QSize(16, 16));
    auto* right = new CLedButton(&host);
    right->setGeometry(180, 5, 170, 40);
    right->setText("Checksum");
    right->SetStateCount(3);
    right->SetIcon(2, kIconLedRed);
    right->SetState(2);
    right->SetTextLeft(true);
    right->SetTextAlignment(Qt::AlignRight);
    host.show();
    // Waiting for the exposure makes the screenshots catch the painted button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const char* names[] = {"validator_led_grey", "validator_led_green", "validator_led_red"};
    for (int state = 0; state < 3; ++state) {
        led->SetState(state);
        EXPECT_EQ(led->State(), state);
        uikit::test::SaveScreenshot(&host, names[state]);
    }
    // A state past the count leaves State() at 2, which is both the last state set and the
    // highest.
    led->SetState(5);
    EXPECT_EQ(led->State(), 2);
    led->setEnabled(false);
    uikit::test::SaveScreenshot(&host, "validator_led_disabled");

    // A palette change takes every state back to the system colours.
    EXPECT_EQ(led->GetBkColour(7), led->palette().color(QPalette::Button));
    QPalette palette = led->palette();
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    led->setPalette(palette);
    EXPECT_EQ(led->GetBkColour(1), QColor(10, 20, 30));
}

} // namespace
} // namespace qv4hd
