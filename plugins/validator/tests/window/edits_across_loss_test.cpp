// What the validator window's pages hold across a lost device, offscreen against the validator
// simulator: a lost validator greys the pages and keeps what they show; when it answers again
// over edits not written the window asks once whether to read it again; what is enabled
// follows whether the validator answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <numeric>

#include "model/ChannelsPageIds.h"
#include "model/TestPageIds.h"
#include "model/TuningPageIds.h"
#include "model/ValidatorTextIds.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/CoinsPage.h"
#include "ui/QV7MainDialog.h"
#include "ui/QV7TabCtrl.h"
#include "ui/QV7TuningDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/event_wait.h"
#include "uikit/test/screenshot.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

constexpr int kPriceEdit = 7293;      // the Coins page's "Price", 0.70 as the simulator starts
constexpr std::size_t kPriceByte = 9; // in units of the base value 0.05

const QString kAnswersAgainQuestion =
    QStringLiteral("The device answers again.\n\n"
                   "The window holds changes that were not written to the device.\n"
                   "Read the device again now? Yes reads it again: all changes will be lost! "
                   "No keeps them for the next write.");

class EditsAcrossLoss : public validator_test::ValidatorSimWindowTest {
protected:
    EditsAcrossLoss()
        : ValidatorSimWindowTest({.size = {1300, 860}, .maximized = true}, "validator-full") {}

    // The window on a validator in Totalizer mode, its Coins page in front.
    CQV7_CoinsDialog* Open() {
        sim.SetField("option", {0xFF, 0xFE, 0xFF, 0xFF});
        sim.SetField("base-values", {0x00, 0x05, 2, 0, 1, 2, 0, 1, 0});
        sim.SetField("k52-params", {0, 20, 0, 1, 0, 40, 0, 3, 0, 14, 25, 10, 0x80 | (1 << 3)});
        OpenWindow();
        auto* page = SelectPage<CQV7_CoinsDialog>(PageSlot::Coins);
        EXPECT_EQ(Price(page)->text(), "0.70");
        return page;
    }
    QLineEdit* Price(CQV7_CoinsDialog* page) {
        return qobject_cast<QLineEdit*>(page->Control(kPriceEdit));
    }
    bool PingIs(const char* text) { return window->PaneText(6) == text; }
    void Unplug() {
        sim.Unplug();
        ASSERT_TRUE(uikit::test::WaitFor([&] { return PingIs("Ping KO!!"); }));
    }
    // Plugged in again: waits until the window has read the validator and shows it (Write
    // enabled again), whatever it asked on the way.
    void Replug() {
        sim.Replug();
        ASSERT_TRUE(uikit::test::WaitFor(
            [&] { return PingIs("Ping OK") && window->ButtonEnabled(kIdWrite); }, 60000));
    }
    std::vector<uikit::MessageBoxRequest> Questions() const {
        std::vector<uikit::MessageBoxRequest> out;
        for (const auto& box : boxes.Boxes()) {
            if (box.buttons == uikit::MsgButtons::YesNo) {
                out.push_back(box);
            }
        }
        return out;
    }
};

// A price typed and not written, the validator unplugged and plugged in again: one question;
// Yes shows what the validator holds, No keeps the price on an enabled page and the next Write
// sends it.
TEST_F(EditsAcrossLoss, ATypedPriceIsAskedAboutWhenTheValidatorAnswersAgain) {
    for (const int answer : {uikit::IDYES, uikit::IDNO}) {
        SCOPED_TRACE(answer == uikit::IDYES ? "Yes" : "No");
        CQV7_CoinsDialog* page = Open();
        Price(page)->setText("1.95");
        boxes.Clear();
        boxes.QueueAnswer(answer);
        Unplug();
        EXPECT_FALSE(window->ButtonEnabled(kIdWrite));
        EXPECT_FALSE(Price(page)->isEnabled()) << "greyed while the validator is lost";
        EXPECT_EQ(Price(page)->text(), "1.95") << "and still showing what was typed";
        Replug();
        const auto questions = Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, kAnswersAgainQuestion);
        EXPECT_EQ(questions[0].owner, window->window());
        EXPECT_TRUE(Price(page)->isEnabled());
        if (answer == uikit::IDYES) {
            EXPECT_EQ(Price(page)->text(), "0.70") << "read again: the edit is lost";
            uikit::test::SaveScreenshot(window, "validator_edits_read_again");
        } else {
            EXPECT_EQ(Price(page)->text(), "1.95") << "kept for the next write";
            uikit::test::SaveScreenshot(window, "validator_edits_kept");
            window->OnWrite();
            ASSERT_TRUE(uikit::test::WaitFor(
                [&] { return !window->CommandRunning() && window->ButtonEnabled(kIdWrite); }));
            EXPECT_EQ(sim.Field("k52-params").at(kPriceByte), 39) << "1.95 in units of 0.05";
            EXPECT_EQ(Price(page)->text(), "1.95");
        }
        EXPECT_EQ(Questions().size(), 1u);
        CloseWindow();
    }
}

// Without edits nothing is asked: what the validator holds now is shown.
TEST_F(EditsAcrossLoss, WithoutEditsTheValidatorIsReadAgainWithoutAQuestion) {
    CQV7_CoinsDialog* page = Open();
    Unplug();
    auto params = sim.Field("k52-params");
    params[kPriceByte] = 30; // changed meanwhile elsewhere: 1.50
    sim.SetField("k52-params", params);
    Replug();
    ASSERT_TRUE(uikit::test::WaitFor([&] { return Price(page)->text() == "1.50"; }));
    EXPECT_TRUE(Questions().empty());
}

// A Write asked as the validator went silent, refused for a value it cannot hold: the pages
// keep what was typed but stay greyed, with Write, while "Ping KO!!" shows; once it answers
// again the question comes, and No enables them.
TEST_F(EditsAcrossLoss, ARefusedWriteEnablesNothingWhileTheValidatorIsLost) {
    CQV7_CoinsDialog* page = Open();
    Price(page)->setText("99999");
    Unplug();
    boxes.Clear();
    window->OnWrite(); // asked before the pages were greyed
    ASSERT_TRUE(uikit::test::WaitFor([&] { return !window->CommandRunning(); }));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(boxes.Texts()[0].startsWith("Page Coins, Price:"));
    EXPECT_TRUE(PingIs("Ping KO!!"));
    EXPECT_FALSE(window->ButtonEnabled(kIdWrite));
    EXPECT_FALSE(window->ButtonEnabled(kIdRead));
    EXPECT_FALSE(Price(page)->isEnabled());
    EXPECT_EQ(Price(page)->text(), "99999");
    uikit::test::SaveScreenshot(window, "validator_refused_write_while_lost");

    boxes.QueueAnswer(uikit::IDNO);
    Replug();
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Price(page)->text(), "99999");
    EXPECT_TRUE(Price(page)->isEnabled());
}

// Two validators on the same line, one after the other: A, whose values the window shows and
// the user edits, then B in its place (another serial, another price).
class SwappedValidator : public EditsAcrossLoss {
protected:
    static constexpr std::uint32_t kSerialA = 1001;
    static constexpr std::uint32_t kSerialB = 2002;
    static constexpr std::uint8_t kPriceOfB = 30; // 1.50

    const QString kOtherUnitQuestion =
        QStringLiteral("A different device has been reconnected!!!\n"
                       "It is the device with serial %1; the window's values are for serial %2."
                       "\n\nThe window holds changes that were not written to the device.\n"
                       "Read this device now? Yes reads it: all changes will be lost! No keeps "
                       "them, and a write asks before it sends them to this device.");
    const QString kWriteQuestion = QStringLiteral(
        "Warning: the window's values are for another device (serial %1), not for the device "
        "connected now (serial %2): writing them replaces this device's configuration with "
        "them. Proceed ?");

    void Serial(std::uint32_t serial) { sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, serial); }
    // A's window with the price typed, A unplugged and B plugged in; No to the question.
    CQV7_CoinsDialog* SwapUnderEdits() {
        Serial(kSerialA);
        CQV7_CoinsDialog* page = Open();
        Price(page)->setText("1.95");
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDNO);
        Unplug();
        Serial(kSerialB);
        auto params = sim.Field("k52-params");
        params[kPriceByte] = kPriceOfB;
        sim.SetField("k52-params", params);
        Replug();
        return page;
    }
    // What B holds of what the window writes.
    std::vector<std::vector<std::uint8_t>> Held() {
        return {sim.Field("option"), sim.Field("base-values"), sim.Field("k52-params")};
    }
    void WaitForWrite() {
        ASSERT_TRUE(uikit::test::WaitFor(
            [&] { return !window->CommandRunning() && window->ButtonEnabled(kIdWrite); }));
    }
};

// B answering over A's edits is said to be another validator, by both serials; No keeps the
// edits, and a Write asks before it sends A's values to B: No sends nothing, Yes writes them
// (and makes them B's: the next Write asks nothing).
TEST_F(SwappedValidator, AnotherValidatorIsSaidAndGetsTheValuesOnlyWhenTheUserAgrees) {
    CQV7_CoinsDialog* page = SwapUnderEdits();
    auto questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, kOtherUnitQuestion.arg(kSerialB).arg(kSerialA));
    EXPECT_EQ(window->PaneText(3), QStringLiteral("Serial: %1").arg(kSerialB));
    EXPECT_EQ(Price(page)->text(), "1.95") << "kept";
    uikit::test::SaveScreenshot(window, "validator_other_unit_edits_kept");

    const auto before = Held();
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDNO);
    window->OnWrite();
    WaitForWrite();
    questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, kWriteQuestion.arg(kSerialA).arg(kSerialB));
    EXPECT_EQ(Held(), before) << "No: nothing of A's values reached B";
    EXPECT_EQ(Price(page)->text(), "1.95") << "and the edits are still there";

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    window->OnWrite();
    WaitForWrite();
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_EQ(sim.Field("k52-params").at(kPriceByte), 39) << "Yes: 1.95 written to B";

    boxes.Clear();
    Price(page)->setText("2.00");
    window->OnWrite();
    WaitForWrite();
    EXPECT_TRUE(Questions().empty()) << "the values are B's now";
    EXPECT_EQ(sim.Field("k52-params").at(kPriceByte), 40);
}

// Another validator put in while the write's question is up (no poll in between saw it go):
// the Write finds it before it sends anything, writes nothing to it and says so by both
// serials; the window then reads it as another validator.
TEST_F(SwappedValidator, AValidatorSwappedBeforeTheWriteRunsIsNotWritten) {
    constexpr std::uint32_t kSerialC = 3003;
    SwapUnderEdits();
    const auto before = Held();
    boxes.Clear();
    std::vector<QString> texts;
    const uikit::MessageBoxHook recorder =
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            texts.push_back(box.text);
            if (box.text == kWriteQuestion.arg(kSerialA).arg(kSerialB)) {
                Serial(kSerialC); // C in B's place as the user answers
                return uikit::IDYES;
            }
            return box.buttons == uikit::MsgButtons::YesNo ? uikit::IDNO : uikit::IDOK;
        });
    window->OnWrite();
    const QString refused = QStringLiteral("Nothing was written: the write was for the device "
                                           "with serial %1, and the device connected now has "
                                           "serial %2.")
                                .arg(kSerialB)
                                .arg(kSerialC);
    ASSERT_TRUE(uikit::test::WaitFor([&] {
        return std::find(texts.begin(), texts.end(), refused) != texts.end();
    })) << (texts.empty() ? QString() : texts.back()).toStdString();
    EXPECT_EQ(Held(), before) << "nothing reached C";
    const QString asked = kOtherUnitQuestion.arg(kSerialC).arg(kSerialB);
    ASSERT_TRUE(uikit::test::WaitFor(
        [&] { return std::find(texts.begin(), texts.end(), asked) != texts.end(); }));
    uikit::test::SaveScreenshot(window, "validator_swapped_before_write");
    uikit::SetMessageBoxHook(recorder);
}

// After the No, a command that sends none of the window's values is for the validator on the
// line, B, whose serial the status bar shows: each reaches B, with no question and no refusal,
// and the edits stay for the next write. Reset comes last: it reads B again, and the question
// over the edits is asked anew (No once more).
TEST_F(SwappedValidator, ACommandCarryingNoneOfTheWindowsValuesGoesToTheValidatorOnTheLine) {
    struct Case {
        const char* name;
        std::uint8_t header; // what the command sends
        std::function<void()> command;
        bool readsAgain = false; // B is read again after it: one question over the edits
    };
    const Case cases[] = {
        {"Test: output lines", 238,
         [&] { ClickPageButton(PageSlot::Test, test_page::kTestOutputLines); }},
        {"Test: solenoids", 240,
         [&] { ClickPageButton(PageSlot::Test, test_page::kTestSolenoids); }},
        {"Test: counters stored", 198, [&] { ClickPageButton(PageSlot::Test, test_page::kStore); }},
        {"Reset", 1, [&] { window->OnReset(); }, true},
    };
    CQV7_CoinsDialog* page = SwapUnderEdits();
    ASSERT_EQ(window->PaneText(3), QStringLiteral("Serial: %1").arg(kSerialB));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Slave().ClearRequests();
        boxes.Clear();
        if (c.readsAgain) {
            boxes.QueueAnswer(uikit::IDNO);
        }
        c.command();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(uikit::test::WaitFor([&] {
            return !window->CommandRunning() && window->ButtonEnabled(kIdWrite);
        })) << "the command never ended";
        std::string said;
        for (const QString& text : boxes.Texts()) {
            said += "[" + text.toStdString() + "] ";
        }
        EXPECT_EQ(sim.Slave().RequestCount(c.header), 1u) << said;
        const std::size_t questions = c.readsAgain ? 1 : 0;
        EXPECT_EQ(Questions().size(), questions) << said;
        EXPECT_EQ(boxes.Boxes().size(), questions) << said;
        EXPECT_EQ(Price(page)->text(), "1.95") << "the edits are still there";
    }
    uikit::test::SaveScreenshot(window, "validator_command_for_unit_on_line");
}

// After the No, every page command that changes the validator asks the same question before it
// sends anything, and a No sends nothing: the Status page's comms reset, the Coins
// page's counter reset, the Channels page's normalisation file, the Tuning page's teach and the
// channel a verify run writes back.
TEST_F(SwappedValidator, APageCommandAsksBeforeItChangesAnotherValidator) {
    testsupport::TempDir dir;
    const std::string nrx = dir.File("norm.nrx");
    testsupport::WriteWholeFile(nrx, std::string(815, '\x11') + std::string(1, '\0'));
    const auto click = [this](PageSlot slot, int id) { ClickPageButton(slot, id); };
    const auto idle = [this] {
        ASSERT_TRUE(uikit::test::WaitFor([&] { return !window->CommandRunning(); }))
            << "the command never ended";
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> headers; // what the command would send
        std::function<void()> command;
        std::function<void()> before = {}; // brings the page to the command
        bool confirmed = false;            // the command asks its own question first: OK
    };
    const Case cases[] = {
        {"Status: comms reset", {3}, [&] { click(PageSlot::Status, 7018); }},
        {"Coins: counter reset",
         {79},
         [&] { click(PageSlot::Coins, 7138); },
         [&] { click(PageSlot::Coins, 7140); }}, // "Allow reset" first
        {"Channels: normalisation file",
         {71, 96, 214},
         [&] {
             uikit::SetFileDialogHook([&nrx](const uikit::FileDialogRequest&) {
                 return std::optional<QString>(QString::fromStdString(nrx));
             });
             click(PageSlot::Channels, channels_page::kUploadNrx);
         }},
        {"Tuning: teach", {202}, [&] { click(PageSlot::Tuning, tuning_page::kTeachStart); }},
        {"Tuning: verify written back",
         {183},
         [&] { click(PageSlot::Tuning, tuning_page::kStop); },
         [&] {
             click(PageSlot::Tuning, tuning_page::kVerify);
             idle();
             click(PageSlot::Tuning, tuning_page::kStart);
             ASSERT_TRUE(uikit::test::WaitFor([&] {
                 auto* tuning =
                     static_cast<CQV7_TuningDialog*>(window->Tabs()->Page(PageSlot::Tuning));
                 return !tuning->CommandBusy() && !window->CommandRunning() &&
                        tuning->RunState() == CTuningRun::State::Verify;
             })) << "the verify run never started";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQV7_CoinsDialog* page = SwapUnderEdits();
        ASSERT_EQ(Questions().size(), 1u);
        if (c.before) {
            c.before();
            ASSERT_FALSE(HasFatalFailure());
        }
        const auto sent = [&] {
            return std::accumulate(
                c.headers.begin(), c.headers.end(), std::size_t{0},
                [&](std::size_t n, std::uint8_t h) { return n + sim.Slave().RequestCount(h); });
        };
        sim.Slave().ClearRequests();
        const auto held = Held();
        boxes.Clear();
        if (c.confirmed) {
            boxes.QueueAnswer(uikit::IDOK);
        }
        boxes.QueueAnswer(uikit::IDNO);
        c.command();
        idle();
        if (HasFatalFailure()) {
            return;
        }
        const auto questions = Questions();
        EXPECT_EQ(questions.size(), 1u) << "asked before anything is sent";
        if (!questions.empty()) {
            EXPECT_EQ(questions[0].text, kWriteQuestion.arg(kSerialA).arg(kSerialB));
        }
        EXPECT_EQ(sent(), 0u) << "No: nothing reached B";
        EXPECT_EQ(Held(), held);
        EXPECT_EQ(Price(page)->text(), "1.95") << "the edits are still there";
        uikit::test::SaveScreenshot(window, "validator_page_command_other_unit");
        uikit::SetFileDialogHook({});
        CloseWindow();
    }
}

} // namespace
} // namespace qv4hd
