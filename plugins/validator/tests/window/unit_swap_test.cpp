// Another validator put in the place of the one the window's values are for, offscreen
// against the validator simulator: at the moment a command starts, or pulled during one of its
// exchanges with the other plugged in before the next. Whatever the moment, the other validator
// receives nothing that changes it, and the user hears which validator the command was for and
// which is on the line.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <functional>

#include "model/PageModel.h"
#include "model/TestPageIds.h"
#include "model/TuningPageIds.h"
#include "model/ValidatorTextIds.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7Page.h"
#include "ui/QV7TabCtrl.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

constexpr std::uint32_t kSerialA = 1001;
constexpr std::uint32_t kSerialB = 2002;
// Attempts of one exchange: all of them go unanswered while a validator is pulled.
constexpr std::size_t kAttempts = 3;

// Refused before anything was sent.
const QString kNothingSent =
    QStringLiteral("Nothing was written: the write was for the device with serial %1, and the "
                   "device connected now has serial %2.")
        .arg(kSerialA)
        .arg(kSerialB);
// A command the validator would carry out (a reset, a test), refused before it was sent.
const QString kNotCarriedOut =
    QStringLiteral("The command was not carried out: it was for the device with serial %1, and "
                   "the device connected now has serial %2.")
        .arg(kSerialA)
        .arg(kSerialB);
// Stopped after some of it was sent.
const QString kStopped =
    QStringLiteral("The command was stopped part way: it was for the validator with serial %1, "
                   "and the validator connected now has serial %2. Nothing more was sent.")
        .arg(kSerialA)
        .arg(kSerialB);

class UnitSwap : public validator_test::ValidatorSimWindowTest {
protected:
    UnitSwap()
        : ValidatorSimWindowTest({.size = {1300, 860}, .maximized = true}, "validator-full") {}

    // A's window, read whole.
    void OpenOnA() {
        sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, kSerialA);
        OpenWindow();
        boxes.Clear();
    }
    void WaitIdle() {
        ASSERT_TRUE(validator_test::WaitFor([&] { return !window->CommandRunning(); }))
            << "the command never ended";
    }
    bool Told(const QString& text) const {
        const std::vector<QString> texts = boxes.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string Shown() const {
        std::string out;
        for (const QString& t : boxes.Texts()) {
            out += "[" + t.toStdString() + "] ";
        }
        return out;
    }
};

// The main Write with A pulled during its first, middle and last change and B plugged in before
// the next request (every change is taken in turn by the model's own table): B receives nothing
// of A's values and the user is told.
TEST_F(UnitSwap, AWriteMeetingAnotherValidatorAfterAnUnansweredChangeSendsItNothing) {
    OpenOnA();
    const std::size_t before = sim.ChangingRequests();
    window->OnWrite();
    WaitIdle();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t changes = sim.ChangingRequests() - before;
    ASSERT_GT(changes, 10u) << "a Write changes every page";
    CloseWindow();

    for (const std::size_t n : {std::size_t{1}, changes / 2, changes}) {
        SCOPED_TRACE("A pulled at change " + std::to_string(n));
        OpenOnA();
        sim.SwapUnitAtChange(n, kAttempts, kSerialB);
        window->OnWrite();
        WaitIdle();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(validator_test::WaitFor([&] { return !boxes.Texts().empty(); }))
            << "nothing was said";
        EXPECT_TRUE(sim.Swapped());
        EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u) << Shown();
        EXPECT_TRUE(Told(kStopped)) << Shown();
        if (n == changes / 2) {
            uikit::test::SaveScreenshot(window, "validator_write_stopped_other_unit");
        }
        CloseWindow();
        sim.SwapUnit(kSerialA); // A back on the line for the next case
    }
}

// Commands without a question of their own, the validator swapped just as they are asked
// for: nothing reaches B and the user is told that the write was not made, or that the command
// was not carried out; the pages' values stay A's.
TEST_F(UnitSwap, ACommandAskedForWithAnotherValidatorOnTheLineSendsItNothing) {
    struct Case {
        const char* name;
        std::function<void()> command;
        const QString& told;
        std::function<void()> before = {};
    };
    const Case cases[] = {
        {"Reset", [&] { window->OnReset(); }, kNotCarriedOut},
        {"Write", [&] { window->OnWrite(); }, kNothingSent},
        {"Status: comms reset", [&] { ClickPageButton(PageSlot::Status, 7018); }, kNotCarriedOut},
        {"Tuning: teach", [&] { ClickPageButton(PageSlot::Tuning, tuning_page::kTeachStart); },
         kNotCarriedOut},
        {"Test: output lines",
         [&] { ClickPageButton(PageSlot::Test, test_page::kTestOutputLines); }, kNotCarriedOut},
        {"Test: solenoids", [&] { ClickPageButton(PageSlot::Test, test_page::kTestSolenoids); },
         kNotCarriedOut},
        {"Test: counters stored", [&] { ClickPageButton(PageSlot::Test, test_page::kStore); },
         kNotCarriedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOnA();
        if (c.before) {
            c.before();
            ASSERT_FALSE(HasFatalFailure());
        }
        sim.SwapUnit(kSerialB);
        c.command();
        WaitIdle();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(validator_test::WaitFor([&] { return Told(c.told); })) << Shown();
        EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u) << Shown();
        uikit::test::SaveScreenshot(window, "validator_command_other_unit");
        CloseWindow();
        sim.SwapUnit(kSerialA);
    }
}

// The benign side of the same look: the validator a command is for, silent from the command's
// change until the monitor's next poll (a cable glitch), refuses that command only, and says
// so; once the window has read it again, the same command reaches it. (A twin put in as the
// command is given is refused: above.)
TEST_F(UnitSwap, ACommandRefusedByAGlitchLeavesTheNextOneToTheSameValidator) {
    constexpr std::uint8_t kSimplePoll = 254;
    const QString kGlitch =
        QStringLiteral("The command was stopped part way: it was for the validator with serial "
                       "%1, and no validator answers on the line now. Nothing more was sent.")
            .arg(kSerialA);
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    // A window command and a page command (the Test page's other changes take the same path);
    // each glitch waits out four reply time-outs.
    const Case cases[] = {
        {"Reset", [&] { window->OnReset(); }},
        {"Test: counters stored", [&] { ClickPageButton(PageSlot::Test, test_page::kStore); }},
    };
    OpenOnA();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SilenceAtChange(1, kSimplePoll);
        c.command();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(validator_test::WaitFor([&] { return Told(kGlitch); })) << Shown();
        ASSERT_TRUE(validator_test::WaitFor([&] {
            return !window->CommandRunning() && window->ButtonEnabled(kIdWrite);
        })) << "A was never read again";
        boxes.Clear();
        const std::size_t before = sim.ChangingRequests();
        c.command();
        ASSERT_FALSE(HasFatalFailure());
        WaitIdle();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(sim.ChangingRequests(), before + 1) << Shown();
        EXPECT_TRUE(boxes.Texts().empty()) << Shown();
        ASSERT_TRUE(validator_test::WaitFor([&] { return window->ButtonEnabled(kIdWrite); }));
    }
    uikit::test::SaveScreenshot(window, "validator_command_after_glitch");
}

} // namespace
} // namespace qv4hd
