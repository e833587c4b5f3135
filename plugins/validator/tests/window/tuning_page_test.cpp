// The Tuning page inside the validator window, offscreen, through Device_StartDialog, Serilon
// and the real serial layer against the validator simulator's teach mode and coin queue: teach
// progress, completion and abort; the abort sent by the window's commands; calibration and
// verify runs with their colours, tolerances, writes and measurement log; the channel spin.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "model/ChannelExchange.h"
#include "model/ChannelsModel.h"
#include "model/DataUtils.h"
#include "model/TuningPageIds.h"
#include "model/ValidatorTextIds.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/QV7ChannelsDialog.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "ui/QV7TuningDialog.h"
#include "uikit/color_controls.h"
#include "uikit/file_dialog.h"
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

using namespace tuning_page;
using devsim::validator::CoinMeasure;
using validator_test::WaitFor;
// Aborts counts teach-status requests whose data is the single byte 1; the other status requests
// are polls.
constexpr std::uint8_t kTeachStatusHeader = 201;
// The colours are compared with the BkColor of edits and labels; kGrey is the background of an
// edit after the page has been reset.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kGrey(236, 233, 216);

// This searches every descendant of root and returns the first whose control id matches, or
// nullptr if none does.
template <class W> W* ById(QWidget* root, int id) {
    for (W* w : root->findChildren<W*>()) {
        if (uikit::ControlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

// Stands in for the Channels page: records the channels the window's Channels model re-read
// and handed to it.
class ChannelsRecorder : public CQV7Page {
public:
    using CQV7Page::CQV7Page;
    // The page may call this from a thread other than the test's, so the list is guarded by the
    // mutex.
    void ShowChannel(std::uint8_t channel, const std::optional<ChannelRecord>& record) override {
        std::lock_guard lock(mutex_);
        reloads_.push_back({channel, record});
    }
    struct Reload {
        std::uint8_t channel;
        std::optional<ChannelRecord> record;
    };
    // This returns a copy taken under the lock, so the test can inspect it while further reloads
    // arrive.
    std::vector<Reload> Reloads() const {
        std::lock_guard lock(mutex_);
        return reloads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Reload> reloads_;
};

// The real Channels model is kept, so reloads still go through it, but its page is replaced by the
// recorder; Start casts the Channels page to ChannelsRecorder on that basis.
std::array<PageFactory, kPageCount> WithRecorder() {
    auto pages = RegisteredPages();
    pages[std::size_t(PageSlot::Channels)] = {[] { return std::make_unique<CChannelsModel>(); },
                                              [](QWidget* p) { return new ChannelsRecorder(p); }};
    return pages;
}

// Every entry of the measure starts at rest, then the first two are set. For example, Coin(500,
// 700) is A=500, B=700 and 1000 elsewhere, the rows seen in the calibration log.
CoinMeasure Coin(std::uint16_t a, std::uint16_t b = 1000, std::uint16_t rest = 1000) {
    CoinMeasure m;
    m.fill(rest);
    m[0] = a;
    m[1] = b;
    return m;
}

// A channel record as the device keeps it: every window [lower, upper], big-endian.
std::array<std::uint8_t, 42> DeviceChannel(std::uint16_t lower, std::uint16_t upper,
                                           std::uint8_t coin, std::uint8_t options) {
    // The 42 bytes hold ten 4-byte windows (bytes 0 to 39), then the coin at 40 and the options at
    // 41; a lower bound of 100 is stored as 0x00, 0x64.
    std::array<std::uint8_t, 42> r{};
    for (std::size_t q = 0; q < 10; ++q) {
        r[4 * q] = std::uint8_t(lower >> 8);
        r[4 * q + 1] = std::uint8_t(lower);
        r[4 * q + 2] = std::uint8_t(upper >> 8);
        r[4 * q + 3] = std::uint8_t(upper);
    }
    r[40] = coin;
    r[41] = options;
    return r;
}

// This reads the i-th big-endian word: word 0 is A's lower bound, word 1 is A's upper bound, word
// 2 is B's lower bound, and so on.
std::uint16_t Word(const std::array<std::uint8_t, 42>& r, std::size_t i) {
    return std::uint16_t(r[2 * i] << 8 | r[2 * i + 1]);
}

class TuningPage : public validator_test::ValidatorWindowTest {
protected:
    TuningPage() : ValidatorWindowTest({.size = {1250, 900}}) {}
    void TearDown() override {
        // After the base teardown, each start counted in started must have been matched by a call
        // of released.
        ValidatorWindowTest::TearDown();
        EXPECT_EQ(released.calls, started);
    }
    void Start(const char* preset = "validator") {
        // The old simulator is destroyed before a new one is built on the same port name, so two
        // never exist at once when a test starts twice.
        sim.reset();
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        OpenWindow();
        // The static_cast holds because WithRecorder put a ChannelsRecorder in the Channels slot.
        channels = static_cast<ChannelsRecorder*>(window->Tabs()->Page(PageSlot::Channels));
        page = SelectPage<CQV7_TuningDialog>(PageSlot::Tuning);
    }
    template <class F> void Bench(F f) {
        // The slave's mutex is held while f changes the teach bench or the device state, so the
        // simulator's thread never sees a half-made change.
        std::lock_guard lock(sim->Slave().Mutex());
        f(sim->Tuning(), sim->State());
    }
    template <class W = QPushButton> W* Control(int id) {
        W* w = ById<W>(page, id);
        // A missing control is reported with its id.
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    void Click(int id) {
        QAbstractButton* b = Control<QAbstractButton>(id);
        // A disabled button ignores click() without any sign, so enabled is asserted first. The
        // test then waits until the page's command has finished.
        ASSERT_TRUE(b->isEnabled()) << id;
        b->click();
        // A command of the page goes on once the device answered.
        ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); }))
            << "the page's command never ended";
    }
    // Choosing an operation is a click on its radio button.
    void Operation(int id) { Click(id); }
    void SetLog(const std::string& path) {
        Control<QCheckBox>(kLog)->setChecked(true);
        Control<QLineEdit>(kLogPath)->setText(QString::fromStdString(path));
    }
    // The measures are queued on the bench under the lock; the wait asks for exactly the number
    // added, so a coin shown twice or lost is caught.
    void Insert(const std::vector<CoinMeasure>& coins) {
        const unsigned before = page->CoinsShown();
        Bench([&](auto& bench, auto&) {
            for (const CoinMeasure& c : coins) {
                bench.measures.push_back(c);
            }
        });
        ASSERT_TRUE(WaitFor([&] { return page->CoinsShown() == before + coins.size(); }))
            << "never held: page->CoinsShown() == before + coins.size()";
    }
    std::array<std::uint8_t, 42> DeviceRecord(std::uint8_t channel) {
        std::lock_guard lock(sim->Slave().Mutex());
        // Channels are numbered from 1: channel 6 is index 5.
        return sim->State().channels[channel - 1];
    }
    std::size_t Aborts() {
        std::size_t n = 0;
        for (const auto& r : sim->Slave().Requests()) {
            n += r.header == kTeachStatusHeader && r.data == std::vector<std::uint8_t>{1} ? 1 : 0;
        }
        return n;
    }

    // The pages stay installed for the whole fixture, so every window opened by Start gets the
    // recorder.
    CScopedPages scoped{WithRecorder()};
    testsupport::TempDir dir;
    std::unique_ptr<devsim::validator::ValidatorSim> sim;
    CQV7_TuningDialog* page = nullptr;
    ChannelsRecorder* channels = nullptr;
};

// ---- Teach --------------------------------------------------------------------------------

TEST_F(TuningPage, TeachShowsProgressAndCompletionReloadsTheChannel) {
    Start();
    // Before any teach, the label reads completed and the caption of A carries no measure.
    EXPECT_EQ(page->TeachStatusLabel()->text(), "Teach Completed!");
    EXPECT_EQ(page->Caption(0), " (A) ");
    Bench([](auto& bench, auto&) {
        // holdTeach keeps the teach running; with three teach coins, the progress label ends in 3.
        bench.holdTeach = true;
        bench.teachCoins = {Coin(500, 700), Coin(510, 690), Coin(505, 695)};
    });
    Control<QLineEdit>(kTeachChannel)->setText("9");
    Click(kTeachStart);
    ASSERT_TRUE(WaitFor([&] {
        return page->TeachStatusLabel()->text() == "Teach in progress...  3";
    })) << "never held: page->TeachStatusLabel()->text() == \"Teach in progress...  3\"";
    EXPECT_FALSE(Control(kTeachStart)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(kTeachChannel)->isEnabled());
    EXPECT_TRUE(Control(kTeachAbort)->isEnabled());
    EXPECT_FALSE(Control<QRadioButton>(kCalibration)->isEnabled());
    EXPECT_FALSE(window->ButtonEnabled(kIdWrite));
    uikit::test::SaveScreenshot(window, "validator_tuning_teach");

    // The window's thread falls behind the teach: a poll of the running teach is still queued
    // for it when the device answers that the teach is complete.
    const std::size_t polls = sim->Slave().RequestCount(kTeachStatusHeader);
    // The loop waits for two polls beyond the count: the first has reached the window and the
    // second is still queued, which sets up the stale poll described above.
    while (sim->Slave().RequestCount(kTeachStatusHeader) < polls + 2) {
        std::this_thread::yield(); // the first of them has been handed to the window
    }
    // Releasing the hold lets the next poll report the teach as complete.
    Bench([](auto& bench, auto&) { bench.holdTeach = false; });
    while (page->TeachRunning()) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(WaitFor([&] { return !page->TeachWorkerRunning(); }))
        << "the teach worker never ended";
    EXPECT_EQ(page->TeachStatusLabel()->text(), "Teach Completed!");
    const auto reloads = channels->Reloads();
    // Exactly one reload is expected, even though the stale poll is answered after completion.
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].channel, 9);
    ASSERT_TRUE(reloads[0].record);
    // The limits come from the teach coins: A's minimum 500 and maximum 510 (from 500, 510, 505)
    // and B's minimum 690 (from 700, 690, 695).
    EXPECT_EQ(reloads[0].record->limits[0], 500);
    EXPECT_EQ(reloads[0].record->limits[1], 510);
    EXPECT_EQ(reloads[0].record->limits[2], 690);
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
    EXPECT_TRUE(Control(kTeachStart)->isEnabled());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(TuningPage, TeachAbortAndError) {
    Start();
    Bench([](auto& bench, auto&) { bench.holdTeach = true; });
    Click(kTeachStart);
    ASSERT_TRUE(WaitFor([&] { return page->TeachStatus() == kTeachInProgress; }))
        << "the teach never showed in progress";
    Click(kTeachAbort);
    EXPECT_EQ(page->TeachStatusLabel()->text(), "Teach Aborted!");
    EXPECT_FALSE(page->TeachRunning());
    EXPECT_FALSE(page->TeachWorkerRunning());
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
    // The device must have received exactly one abort.
    Bench([](auto& bench, auto&) { EXPECT_EQ(bench.teachAborts, 1u); });

    // With an error as the outcome, the teach ends without a reload of its channel.
    Bench([](auto& bench, auto&) { bench.teachOutcome = kTeachError; });
    Click(kTeachStart);
    ASSERT_TRUE(WaitFor([&] { return !page->TeachWorkerRunning(); }))
        << "the teach worker never ended";
    EXPECT_EQ(page->TeachStatusLabel()->text(), "Teach Error!");
    EXPECT_TRUE(channels->Reloads().empty());
    EXPECT_TRUE(boxes.Texts().empty());
}

// A refused status poll leaves the status as it was, so "Start" is offered again while the
// teach's worker still polls; the start answers slowly, so that worker asks for its next poll
// meanwhile. One exchange is on the line at a time, and the teach that completes re-reads its
// channel once.
TEST_F(TuningPage, TeachStartedAgainWhileItsWorkerPollsKeepsOneExchangeOnTheLine) {
    Start();
    using devsim::cctalk::Reply;
    // Header 202 is the teach-mode request that starts a teach; header 201 is the status poll.
    constexpr std::uint8_t kTeachModeHeader = 202;
    auto& slave = sim->Slave();
    Bench([](auto& bench, auto&) { bench.holdTeach = true; });
    slave.SetHeaderDelay(kTeachStatusHeader, 100);
    slave.SetHeaderDelay(kTeachModeHeader, 900); // longer than the worker's rest between polls
    Control<QLineEdit>(kTeachChannel)->setText("9");
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        // Each round scripts a refused reply for the next status poll, so the status stays as it
        // was and Start becomes enabled again.
        slave.Script(kTeachStatusHeader, {Reply::Nak()});
        const std::size_t polls = slave.RequestCount(kTeachStatusHeader);
        Click(kTeachStart);
        // The wait needs the refused poll to have gone out, Start to be enabled and no window
        // command to be running before the second Start.
        ASSERT_TRUE(WaitFor([&] {
            return slave.RequestCount(kTeachStatusHeader) > polls &&
                   Control(kTeachStart)->isEnabled() && !window->CommandRunning();
        })) << "never held: slave.RequestCount(kTeachStatusHeader) > polls && "
               "Control(kTeachStart)->isEnabled() && !window->CommandRunning()";
        Click(kTeachStart); // the first worker still polls
        ASSERT_TRUE(WaitFor([&] { return page->TeachStatus() == kTeachInProgress; }))
            << "the teach never showed in progress";
        // The last round is not aborted, so its teach is the one that completes.
        if (round + 1 < kRounds) {
            Click(kTeachAbort); // "Start" comes back for the next round
        }
    }
    uikit::test::SaveScreenshot(window, "validator_tuning_teach_restarted");
    Bench([](auto& bench, auto&) {
        bench.teachCoins = {Coin(500, 700), Coin(510, 690)};
        bench.holdTeach = false;
    });
    ASSERT_TRUE(WaitFor([&] {
        return page->TeachStatus() != kTeachInProgress && !page->TeachWorkerRunning();
    })) << "never held: page->TeachStatus() != kTeachInProgress && !page->TeachWorkerRunning()";
    EXPECT_EQ(page->TeachStatusLabel()->text(), "Teach Completed!");
    const auto reloads = channels->Reloads();
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].channel, 9);
    CloseWindow(); // every worker has ended
    // No two requests were on the line at the same time, across every round.
    EXPECT_EQ(slave.OverlappingRequests(), 0u);
    EXPECT_TRUE(boxes.Texts().empty());
}

// The host going away destroys the window without its Cancel: a teach that runs is aborted.
TEST_F(TuningPage, DestroyingTheWindowAbortsARunningTeach) {
    Start();
    Bench([](auto& bench, auto&) { bench.holdTeach = true; });
    Click(kTeachStart);
    ASSERT_TRUE(WaitFor([&] { return page->TeachStatus() == kTeachInProgress; }))
        << "the teach never showed in progress";
    QPointer<CQV7MainDialog> alive(window);
    delete window->parentWidget(); // the sub-window, as the host's area does at exit
    ASSERT_TRUE(WaitFor([&] { return alive.isNull(); })) << "the window was never freed";
    window = nullptr;
    // The one session was released even though Cancel was never pressed.
    EXPECT_EQ(released.calls, 1);
    Bench([](auto& bench, auto&) { EXPECT_EQ(bench.teachAborts, 1u); });
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(TuningPage, TeachChannelOutOfRangeStartsNothing) {
    Start();
    Control<QLineEdit>(kTeachChannel)->setText("65");
    Click(kTeachStart);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Enter an integer between 1 and 64."});
    EXPECT_FALSE(page->TeachRunning());
    // A channel out of the 1 to 64 range sends no teach-mode request.
    EXPECT_EQ(sim->Slave().RequestCount(202), 0u);
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
}

TEST_F(TuningPage, WindowCommandsAbortTheTeachOnClassOneOnly) {
    Start("validator");
    ASSERT_EQ(window->ModelClass(), 1);
    window->Button(kIdRead)->click();
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    // Read on a class 1 device sends exactly one teach abort.
    EXPECT_EQ(Aborts(), 1u);
    EXPECT_TRUE(boxes.Texts().empty());
    CloseWindow();

    Start("validator-restricted");
    ASSERT_EQ(window->ModelClass(), 3);
    // Class 3: Verify only, the operation radios and the teach group disabled.
    EXPECT_TRUE(Control<QRadioButton>(kVerify)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(kSelfProg)->isEnabled());
    EXPECT_FALSE(Control(kTeachStart)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(kAutoFix)->isEnabled());
    EXPECT_TRUE(Control(kStart)->isEnabled());
    window->Button(kIdRead)->click();
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    // The same Read on a class 3 device sends none.
    EXPECT_EQ(Aborts(), 0u);
    // A class 3 verify never writes: Stop asks nothing.
    Click(kStart);
    ASSERT_EQ(page->RunState(), CTuningRun::State::Verify);
    // One coin is measured so that Stop has something it could write; with class 3, it still
    // writes nothing.
    Insert({Coin(1, 1, 1)});
    Click(kStop);
    EXPECT_TRUE(boxes.Texts().empty());
    Bench([](auto&, auto& state) { EXPECT_TRUE(state.windowData.empty()); });
}

TEST_F(TuningPage, BrowseAndToleranceFileChoice) {
    Start();
    Operation(kCalibration);
    std::vector<uikit::FileDialogRequest> asked;
    std::optional<QString> answer = QStringLiteral("/tmp/chosen.csv");
    // The hook stands in for the file dialog: it records each request and returns answer, which
    // the test sets per case.
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    Click(kLog);
    Click(kBrowse);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, uikit::FileDialogKind::Save);
    EXPECT_EQ(asked[0].filter, "log CSV file (*.csv)|*.csv||");
    EXPECT_EQ(asked[0].defaultExtension, "csv");
    EXPECT_TRUE(asked[0].confirmOverwrite);
    EXPECT_EQ(Control<QLineEdit>(kLogPath)->text(), "/tmp/chosen.csv");

    // A cancelled tolerance file keeps the choice made before.
    Click(kAverage);
    // An empty answer is treated as a cancel.
    answer.reset();
    Click(kToleranceFromFile);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, uikit::FileDialogKind::Open);
    // After the cancel, Average stays checked and the file radio is left unchecked.
    EXPECT_TRUE(Control<QRadioButton>(kAverage)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(kToleranceFromFile)->isChecked());
}

TEST_F(TuningPage, ClosingTheWindowOfASilentDeviceShowsNoBox) {
    Start();
    // The device goes silent before the close, so any exchange the close makes gets no answer.
    sim->Unplug();
    CloseWindow();
    EXPECT_TRUE(boxes.Texts().empty());
}

// Cancel just after the validator was unplugged: the close waits for the monitor's exchange
// with the silent device, and meanwhile the pages take no input. A dialog of the page that
// opens all the same (the log's Browse, a stack dialog over the page) is ended by the close
// before the window goes, never freed under its own loop.
TEST_F(TuningPage, CancelAfterAnUnplugGreysThePagesAndEndsABrowseDialogBeforeTheWindowGoes) {
    Start();
    Operation(kCalibration);
    Click(kLog);
    QPushButton* browse = Control(kBrowse);
    ASSERT_TRUE(browse->isEnabled());
    constexpr std::uint8_t kSimplePoll = 254;
    sim->Unplug();
    // The requests are cleared so that the count below only sees polls made after the unplug.
    sim->Slave().ClearRequests();
    ASSERT_TRUE(WaitFor([&] { return sim->Slave().RequestCount(kSimplePoll) >= 1; }))
        << "never held: sim->Slave().RequestCount(kSimplePoll) >= 1"; // the poll is out
    window->Button(kIdCancel)->click();
    // The window is still there because the close is waiting on the monitor's poll.
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(browse->isEnabled());
    EXPECT_FALSE(Control(kStart)->isEnabled());
    EXPECT_FALSE(window->Tabs()->Page(PageSlot::Status)->isEnabled());
    uikit::test::SaveScreenshot(window, "validator_closing_unplugged");

    bool dialogRan = false;
    bool windowThereAfterIt = false;
    // The hook runs a real, non-native QFileDialog in its own event loop, then records whether the
    // window still exists and is not being destroyed once that loop returns.
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) -> std::optional<QString> {
        QFileDialog dialog(r.owner);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialogRan = true;
        dialog.exec(); // the close ends it once the monitor has stopped
        windowThereAfterIt = !window.isNull() && !window->IsDestroying();
        return std::nullopt;
    });
    // The slot is called directly because the Browse button is disabled and would ignore a click.
    page->OnBrowseLog();
    EXPECT_TRUE(dialogRan);
    EXPECT_TRUE(windowThereAfterIt) << "the window went while its page's dialog ran";
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "the window was never freed";
    window = nullptr;
    EXPECT_TRUE(boxes.Texts().empty());
    // Every session slot was freed once the window went.
    EXPECT_TRUE(validator_test::AllSessionSlotsFree());
}

// ---- Calibration --------------------------------------------------------------------------

TEST_F(TuningPage, CalibrationWithToleranceFileWritesTheChannelAndLogs) {
    Start();
    const std::string tolerance = dir.File("tolerance.csv");
    // The tolerance row gives A's lower bound 10% and A's upper bound 5, with 0 for every other
    // bound.
    testsupport::WriteWholeFile(tolerance,
                                "Al;Au;Bl;Bu\r\n10%;5;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0\r\n");
    const std::string log = dir.File("calibration.csv");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) -> std::optional<QString> {
        EXPECT_EQ(r.filter, "Tolerance CSV file (*.csv)|*.csv||");
        return QString::fromStdString(tolerance);
    });
    Operation(kCalibration);
    // Setting the channel spin also sets the coin id to the same number.
    page->ChannelSpin()->setValue(6); // the coin follows the channel
    EXPECT_EQ(Control<QLineEdit>(kCoinId)->text(), "6");
    Click(kToleranceFromFile);
    Click(kFake);
    SetLog(log);
    Click(kStart);
    ASSERT_EQ(page->RunState(), CTuningRun::State::Calibration);
    EXPECT_FALSE(window->ButtonEnabled(kIdWrite));
    EXPECT_FALSE(Control<QRadioButton>(kVerify)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(kLog)->isEnabled());
    EXPECT_TRUE(Control(kStop)->isEnabled());
    EXPECT_FALSE(Control(kStart)->isEnabled());

    Insert({Coin(400, 700)});
    // The first coin sets A's lower bound to 400, marked red.
    EXPECT_EQ(page->LowerEdit(0)->text(), "  400");
    EXPECT_EQ(page->LowerEdit(0)->BkColor(), kRed);
    EXPECT_EQ(page->Caption(0), " (A)  :   400");
    EXPECT_EQ(page->StatusLabel()->text(), "Coin Inserted: 1. Since last correction: 0");
    EXPECT_EQ(page->StatusLabel()->BkColor(), kRed);
    Insert({Coin(600, 700)});
    // The second coin leaves the lower bound alone (green) and moves the upper bound to 600 (red);
    // the slider then spans 400 to 600.
    EXPECT_EQ(page->LowerEdit(0)->BkColor(), kGreen);
    EXPECT_EQ(page->UpperEdit(0)->text(), "  600");
    EXPECT_EQ(page->UpperEdit(0)->BkColor(), kRed);
    EXPECT_EQ(page->Slider(0)->minimum(), 400);
    EXPECT_EQ(page->Slider(0)->maximum(), 600);
    EXPECT_EQ(page->Slider(0)->value(), 600);
    Insert({Coin(500, 700)});
    // The third coin, 500, lies inside [400, 600], so no bound moves, the count since the last
    // correction becomes 1, and the status turns yellow.
    EXPECT_EQ(page->StatusLabel()->text(), "Coin Inserted: 3. Since last correction: 1");
    EXPECT_EQ(page->StatusLabel()->BkColor(), kYellow);
    uikit::test::SaveScreenshot(window, "validator_tuning_calibration");

    // The answer is queued before Stop because Stop asks its question inside the click.
    boxes.QueueAnswer(uikit::IDOK);
    Click(kStop);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Write data on selected channel ?"});
    const auto record = DeviceRecord(6);
    // The tolerances are applied to the measured range: A's lower bound is 400 - 10% = 360 and A's
    // upper bound is 600 + 5 = 605. B was always 700 with tolerance 0, so it stays at 700 and 700.
    EXPECT_EQ(Word(record, 0), 360);
    EXPECT_EQ(Word(record, 1), 605);
    EXPECT_EQ(Word(record, 2), 700);
    EXPECT_EQ(Word(record, 3), 700);
    EXPECT_EQ(record[40], 6);
    EXPECT_EQ(record[41], 0xFF);
    Bench([](auto&, auto& state) {
        // The data written to the device is 44 bytes long, and its byte 1 is the channel, 6.
        ASSERT_EQ(state.windowData.size(), 44u);
        EXPECT_EQ(state.windowData[1], 6);
    });
    const Date today = Today();
    // The write also stores two zero bytes, then today's day and month and the year as StoredYear
    // gives it relative to 2000.
    EXPECT_EQ(sim->Field("db-version-ext"),
              (std::vector<std::uint8_t>{0, 0, std::uint8_t(today.day), std::uint8_t(today.month),
                                         StoredYear(today.year, 2000)}));
    ASSERT_TRUE(WaitFor([&] { return !channels->Reloads().empty(); }))
        << "never held: !channels->Reloads().empty()";
    const auto reloads = channels->Reloads();
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].channel, 6);
    ASSERT_TRUE(reloads[0].record);
    EXPECT_EQ(reloads[0].record->limits[0], 360);
    // The page is reset and idle again.
    EXPECT_EQ(page->RunState(), CTuningRun::State::Idle);
    EXPECT_FALSE(page->RunWorkerRunning());
    EXPECT_EQ(page->LowerEdit(0)->text(), "");
    EXPECT_EQ(page->LowerEdit(0)->BkColor(), kGrey);
    EXPECT_EQ(page->Caption(0), " (A) ");
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
    // The log has one header line, then one row per coin: its number and the ten measures, each
    // right-aligned in five characters, separated by ';' and ending in CRLF.
    EXPECT_EQ(testsupport::ReadWholeFile(log),
              "N.;A;B;C;D;E;F;G;H;I;L\r\n"
              "    1;  400;  700; 1000; 1000; 1000; 1000; 1000; 1000; 1000; 1000\r\n"
              "    2;  600;  700; 1000; 1000; 1000; 1000; 1000; 1000; 1000; 1000\r\n"
              "    3;  500;  700; 1000; 1000; 1000; 1000; 1000; 1000; 1000; 1000\r\n");
}

TEST_F(TuningPage, CalibrationAverageAndCancelledQuestion) {
    Start();
    Operation(kCalibration);
    Click(kAverage);
    Click(kStart);
    Insert({Coin(500)});
    // Cancel on the question shows only that one box and writes nothing.
    boxes.QueueAnswer(uikit::IDCANCEL);
    Click(kStop);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    Bench([](auto&, auto& state) { EXPECT_TRUE(state.windowData.empty()); });

    // Stop right after Start asks nothing and writes nothing.
    boxes.Clear();
    Click(kStart);
    Click(kStop);
    EXPECT_TRUE(boxes.Texts().empty());
    Bench([](auto&, auto& state) { EXPECT_TRUE(state.windowData.empty()); });
}

TEST_F(TuningPage, LogThatCannotBeCreatedStartsNoRun) {
    Start();
    Operation(kCalibration);
    // The folder does not exist, so the log cannot be opened and the run never starts.
    SetLog("/nonexistent/folder/run.csv");
    Click(kStart);
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"Error opening file /nonexistent/folder/run.csv"});
    EXPECT_EQ(page->RunState(), CTuningRun::State::Idle);
    EXPECT_FALSE(page->RunWorkerRunning());
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
}

// What a user of the devsim program sees: its validator's coins go in on their own, so a
// calibration started from the page measures coins and writes the channel.
TEST_F(TuningPage, CalibrationAgainstTheDevsimProgramsValidator) {
    // This preset inserts its coins by itself, so the test adds none.
    sim = std::make_unique<devsim::validator::ValidatorSimPreset<0>>(ports, "COM3");
    OpenWindow();
    page = SelectPage<CQV7_TuningDialog>(PageSlot::Tuning);
    Operation(kCalibration);
    Click(kAverage);
    page->ChannelSpin()->setValue(3);
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return page->CoinsShown() >= 4; }))
        << "never held: page->CoinsShown() >= 4";
    uikit::test::SaveScreenshot(window, "validator_tuning_devsim_calibration");
    boxes.QueueAnswer(uikit::IDOK);
    Click(kStop);
    const auto record = DeviceRecord(3);
    // The written bounds of A enclose 1800: the lower bound is at most 1800 and the upper bound at
    // least 1800.
    EXPECT_LE(Word(record, 0), 1800);
    EXPECT_GE(Word(record, 1), 1800);
    EXPECT_EQ(record[40], 3);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Write data on selected channel ?"});
}

// Another validator put in while "Write data on selected channel ?" is up (the lock held, no
// poll sees it): OK uploads nothing to it, and the user is told which validator the channel was
// for and which is on the line.
TEST_F(TuningPage, AChannelConfirmedWithAnotherValidatorOnTheLineIsNotUploadedToIt) {
    sim.reset();
    sim = std::make_unique<devsim::validator::ValidatorSim>(
        ports, "COM3", *devsim::validator::FindValidatorPreset("validator"));
    // The last argument sets the serial the window reads at open, 1001, the serial named in the
    // second message.
    sim->SetAuxiliaryData(1, 2, 13, 3, 4, 12, 1001);
    OpenWindow();
    page = SelectPage<CQV7_TuningDialog>(PageSlot::Tuning);
    Operation(kCalibration);
    page->ChannelSpin()->setValue(6);
    Click(kStart);
    Insert({Coin(400, 700)});
    boxes.Clear();
    // The swap is run while the question is up, so no poll sees the new unit before OK.
    validator_test::AtQuestion answers([&] { sim->SwapUnit(2002); }); // B in A's place
    Click(kStop);
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); })) << "the write never ended";
    uikit::test::SaveScreenshot(window, "validator_tuning_other_unit");
    EXPECT_EQ(answers.texts,
              (std::vector<std::string>{
                  "Write data on selected channel ?",
                  "Nothing was written: the write was for the device with serial 1001, "
                  "and the device connected now has serial 2002."}));
    // The swapped unit received no change at all.
    EXPECT_EQ(sim->ChangesToSwappedUnit(), 0u);
}

// ---- Verify -------------------------------------------------------------------------------

TEST_F(TuningPage, VerifyShowsDeviationsAndAutoFixWidens) {
    Start();
    {
        std::lock_guard lock(sim->Slave().Mutex());
        // Index 3 is channel 4, with every window at [100, 200] and options 0x02.
        sim->State().channels[3] = DeviceChannel(100, 200, 4, 0x02);
    }
    Operation(kVerify);
    page->ChannelSpin()->setValue(4);
    Click(kStart);
    ASSERT_EQ(page->RunState(), CTuningRun::State::Verify);
    EXPECT_EQ(page->LowerEdit(1)->text(), "  100");
    // Right after Start, the deviation of B is 0.
    EXPECT_EQ(page->LowLabel(1)->text(), "    0");
    EXPECT_FALSE(page->LowerEdit(1)->isReadOnly());
    EXPECT_EQ(page->Slider(1)->minimum(), 100);

    Insert({Coin(150, 88, 150)});
    // B=88 lies 12 below the lower bound 100, so the label shows -12 in red.
    EXPECT_EQ(page->LowLabel(1)->text(), "-   12");
    EXPECT_EQ(page->LowLabel(1)->BkColor(), kRed);
    EXPECT_EQ(page->LowerEdit(1)->BkColor(), kRed);
    EXPECT_EQ(page->LowLabel(0)->BkColor(), kGreen);
    Insert({Coin(150, 95, 150)});
    // B=95 lies only 5 below, so the label keeps the larger deviation, -12, now yellow.
    EXPECT_EQ(page->LowLabel(1)->text(), "-   12");
    EXPECT_EQ(page->LowLabel(1)->BkColor(), kYellow);
    uikit::test::SaveScreenshot(window, "validator_tuning_verify");

    Click(kAutoFix);
    // With auto-fix on, the bound edits become read-only.
    EXPECT_TRUE(page->LowerEdit(1)->isReadOnly());
    boxes.QueueAnswer(uikit::IDOK);
    Click(kStop);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Write data on selected channel ?"});
    const auto record = DeviceRecord(4);
    // Auto-fix widened B's lower bound to 88, the lowest B measured; B's upper bound 200, A's
    // lower bound 100, the coin and the options are kept.
    EXPECT_EQ(Word(record, 2), 88);
    EXPECT_EQ(Word(record, 3), 200);
    EXPECT_EQ(Word(record, 0), 100);
    EXPECT_EQ(record[40], 4);
    EXPECT_EQ(record[41], 0x02);
}

TEST_F(TuningPage, VerifyRefusesATypedBoundThatIsNoNumber) {
    Start();
    {
        std::lock_guard lock(sim->Slave().Mutex());
        sim->State().channels[0] = DeviceChannel(100, 200, 1, 0);
    }
    Operation(kVerify);
    Click(kStart);
    // 70000 exceeds 65535, so the whole write is refused after the question, even though the other
    // edit holds a valid number.
    page->UpperEdit(2)->setText("70000");
    page->LowerEdit(0)->setText(" 9 0");
    boxes.QueueAnswer(uikit::IDOK);
    Click(kStop);
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[1],
              "The upper bound of C is not a number from 0 to 65535: nothing was written.");
    Bench([](auto&, auto& state) { EXPECT_TRUE(state.windowData.empty()); });

    // Typed bounds that are numbers are written, blanks removed.
    Click(kStart);
    page->LowerEdit(0)->setText(" 9 0");
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDOK);
    Click(kStop);
    // " 9 0" is written as 90 once its blanks are removed; A's upper bound, left untouched, stays
    // 200.
    EXPECT_EQ(Word(DeviceRecord(1), 0), 90);
    EXPECT_EQ(Word(DeviceRecord(1), 1), 200);
}

TEST_F(TuningPage, SpinRestartWritesBackToTheChannelItRead) {
    Start();
    {
        std::lock_guard lock(sim->Slave().Mutex());
        sim->State().channels[3] = DeviceChannel(100, 200, 4, 0);
        sim->State().channels[4] = DeviceChannel(300, 400, 5, 0);
    }
    const auto fifth = DeviceRecord(5);
    Operation(kVerify);
    page->ChannelSpin()->setValue(4);
    Click(kStart);
    Insert({Coin(150, 150, 150)});
    page->LowerEdit(0)->setText("  99");
    boxes.QueueAnswer(uikit::IDOK);
    // The answer is queued first because the spin change asks its question inside setValue.
    page->ChannelSpin()->setValue(5); // stops (asks and writes channel 4), starts on 5
    ASSERT_TRUE(WaitFor([&] { return !page->CommandBusy(); })) << "the page's command never ended";
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Write data on selected channel ?"});
    EXPECT_EQ(Word(DeviceRecord(4), 0), 99);
    // Channel 5 is only read for the new run, not written.
    EXPECT_EQ(DeviceRecord(5), fifth);
    ASSERT_EQ(page->RunState(), CTuningRun::State::Verify);
    EXPECT_EQ(page->LowerEdit(0)->text(), "  300");
    // Cancel on the new run's question leaves channel 5 as it was.
    boxes.QueueAnswer(uikit::IDCANCEL);
    Click(kStop);
    EXPECT_EQ(DeviceRecord(5), fifth);
}

TEST_F(TuningPage, VerifyStartThatCannotReadClosesItsLog) {
    Start();
    const std::string log = dir.File("verify.csv");
    Operation(kVerify);
    SetLog(log);
    // The channel field fails, so the read that Start needs fails after the log has been opened.
    sim->FailField("channel");
    Click(kStart);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error executing Command"});
    EXPECT_EQ(page->RunState(), CTuningRun::State::Idle);
    EXPECT_TRUE(window->ButtonEnabled(kIdWrite));
    const int fd = ::open(log.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A non-blocking exclusive lock succeeds only if no other descriptor still holds the log.
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0); // nobody holds it any more
    ::close(fd);
}

TEST_F(TuningPage, WindowCommandStopsARunQuietly) {
    Start();
    const std::string log = dir.File("quiet.csv");
    Operation(kCalibration);
    SetLog(log);
    Click(kStart);
    Insert({Coin(500)});
    // The window's buttons are disabled during a run; its commands stop the run all the same.
    EXPECT_FALSE(window->ButtonEnabled(kIdRead));
    // The slot is called directly because the Read button is disabled during the run.
    window->OnRead();
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    EXPECT_EQ(page->RunState(), CTuningRun::State::Idle);
    EXPECT_FALSE(page->RunWorkerRunning());
    EXPECT_TRUE(boxes.Texts().empty());
    Bench([](auto&, auto& state) { EXPECT_TRUE(state.windowData.empty()); });
    // A coin measured after the stop is not logged.
    Bench([](auto& bench, auto&) { bench.measures.push_back(Coin(1)); });
    const std::string logged = testsupport::ReadWholeFile(log);
    // Two line ends mean the header plus the one coin inserted before the stop.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2);
}

// With the real Channels page: what a finished teach put into the device is what its grid shows.
class TuningWithChannelsPage : public validator_test::ValidatorSimWindowTest {
protected:
    // This fixture keeps the registered pages, so the Channels page is the real grid, and it uses
    // the "validator" preset.
    TuningWithChannelsPage() : ValidatorSimWindowTest({.size = {1250, 900}}, "validator") {}
};

TEST_F(TuningWithChannelsPage, FinishedTeachShowsInTheChannelGrid) {
    OpenWindow();
    auto* channels = static_cast<CQV7_ChannelsDialog*>(window->Tabs()->Page(PageSlot::Channels));
    auto* tuning = SelectPage<CQV7_TuningDialog>(PageSlot::Tuning);
    {
        std::lock_guard lock(sim.Slave().Mutex());
        sim.Tuning().teachCoins = {Coin(4321, 4400), Coin(4330, 4390)};
    }
    ById<QLineEdit>(tuning, kTeachChannel)->setText("9");
    ById<QPushButton>(tuning, kTeachStart)->click();
    ASSERT_TRUE(WaitFor([&] {
        // Row 9 is the teach's channel; column 1 shows A's lower bound, 4321, the lower of the two
        // teach coins.
        return channels->ChannelGrid()->GetItemText(9, 1).trimmed() == "4321";
    })) << "never held: channels->ChannelGrid()->GetItemText(9, 1).trimmed() == \"4321\"";
    ASSERT_TRUE(WaitFor([&] { return window->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled";
    EXPECT_TRUE(boxes.Texts().empty());
    CloseWindow();
    // One window was opened and one release was made.
    EXPECT_EQ(released.calls, 1);
}

} // namespace
} // namespace qv4hd
