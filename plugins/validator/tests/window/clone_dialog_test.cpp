// The clone dialog offscreen, through Serilon and the real serial layer against the validator
// simulator: its buttons, a transfer running on its worker, the file checks and questions, and
// the window's Clone command that runs it and resets the validator afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <iterator>
#include <utility>

#include "files/CloneFile.h"
#include "files/FileIo.h"
#include "model/ValidatorTextIds.h"
#include "serilon/Serilon.h"
#include "testsupport/TempDir.h"
#include "ui/QV7CloneDialog.h"
#include "ui/QV7MainDialog.h"
#include "uikit/file_dialog.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"
#include "validator/validator_sim.h"
#include "validator_test_util.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

constexpr std::uint16_t kBaseYear = 2000;

using validator_test::kCom3;
using validator_test::WaitFor;

template <class W> W* Control(QWidget* dialog, int id) {
    for (W* w : dialog->findChildren<W*>()) {
        if (uikit::ControlId(w) == id) {
            return w;
        }
    }
    return nullptr;
}

// The clone dialog the window shows, null while none is shown.
CQV7_CloneDialog* ShownCloneDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<CQV7_CloneDialog*>(top); d && d->isVisible()) {
            return d;
        }
    }
    return nullptr;
}

// A clone file's bytes as from another product (its product code changed), its closing sum made
// good again, so that only the product question tells it apart.
std::vector<std::uint8_t> AsFromAnotherProduct(std::vector<std::uint8_t> bytes) {
    bytes[8] = 'X';
    bytes.resize(bytes.size() - 2);
    std::uint16_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum = static_cast<std::uint16_t>(sum + b);
    }
    bytes.push_back(static_cast<std::uint8_t>(sum));
    bytes.push_back(static_cast<std::uint8_t>(sum >> 8));
    return bytes;
}

// The headers that change a validator's configuration.
std::size_t Writes(devsim::validator::ValidatorSim& sim) {
    return sim.Slave().RequestCount(214) + sim.Slave().RequestCount(183) +
           sim.Slave().RequestCount(185) + sim.Slave().RequestCount(70) +
           sim.Slave().RequestCount(24);
}

// A validator whose whole configuration a clone copies: its storage, coin identifiers and
// channels.
void PrepareForCloning(devsim::validator::ValidatorSim& sim) {
    {
        std::lock_guard lock(sim.Slave().Mutex());
        sim.Slave().Model().dataStorage = {2, 8, 32, 8, 32};
        for (std::uint8_t c = 1; c <= 64; ++c) {
            sim.Slave().Model().coinIds[c] = {'E', 'U', '0', '0', '1', 'A'};
        }
        for (auto& c : sim.State().channels) {
            for (std::size_t i = 0; i < 40; i += 2) {
                c[i] = 0x10;
                c[i + 1] = static_cast<std::uint8_t>(i);
            }
        }
    }
    sim.SetField("first-cfg", {2});
}

class CloneDialog : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareForCloning(sim);
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        dialog = std::make_unique<CQV7_CloneDialog>(session, 1, kBaseYear);
        dialog->ShowModeless();
        path = Control<QLineEdit>(dialog.get(), kIdClonePath);
        toFile = Control<QPushButton>(dialog.get(), kIdCloneToFile);
        fromFile = Control<QPushButton>(dialog.get(), kIdCloneFromFile);
        back = Control<QPushButton>(dialog.get(), kIdCloneBack);
        progress = Control<QProgressBar>(dialog.get(), kIdCloneProgress);
        ASSERT_TRUE(path && toFile && fromFile && back && progress);
    }
    void TearDown() override {
        dialog.reset();
        CCT_EndSession(session);
    }

    void Choose(const std::string& file) {
        const auto previous = uikit::SetFileDialogHook(
            [file](const uikit::FileDialogRequest& r) -> std::optional<QString> {
                EXPECT_EQ(r.filter, "QV4-HD cloning files (*.qvd)|*.qvd||");
                EXPECT_EQ(r.defaultExtension, "qvd");
                return QString::fromStdString(file);
            });
        dialog->OnBrowse();
        uikit::SetFileDialogHook(previous);
    }
    void Run(QPushButton* button) {
        button->click();
        EXPECT_TRUE(dialog->Transferring() || boxes.Boxes().size() > 0);
        ASSERT_TRUE(WaitFor([&] { return !dialog->Transferring(); }))
            << "the clone transfer never ended";
    }
    // A good clone file of this simulator, written by the dialog.
    std::vector<std::uint8_t> MakeFile(const std::string& file) {
        Choose(file);
        Run(toFile);
        EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Configuration Downloaded"}));
        boxes.Clear();
        return *ReadFileBytes(file, 100000);
    }

    uikit::test::ApplicationScope app;
    uikit::test::MessageBoxRecorder boxes;
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3"};
    std::uint8_t session = 0xFF;
    std::unique_ptr<CQV7_CloneDialog> dialog;
    QLineEdit* path = nullptr;
    QPushButton* toFile = nullptr;
    QPushButton* fromFile = nullptr;
    QPushButton* back = nullptr;
    QProgressBar* progress = nullptr;
    testsupport::TempDir dir;
};

TEST_F(CloneDialog, IdleButtonsFollowThePath) {
    EXPECT_EQ(dialog->windowTitle(), "Cloning");
    EXPECT_FALSE(toFile->isEnabled());
    EXPECT_FALSE(fromFile->isEnabled());
    EXPECT_FALSE(progress->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(path->isEnabled());
    uikit::test::SaveScreenshot(dialog.get(), "validator_clone_dialog_idle");
    Choose(dir.File("new.qvd"));
    EXPECT_EQ(path->text().toStdString(), dir.File("new.qvd"));
    EXPECT_TRUE(toFile->isEnabled());
    EXPECT_FALSE(fromFile->isEnabled()); // no such file yet
    ASSERT_TRUE(WriteFileWhole(dir.File("new.qvd"), std::vector<std::uint8_t>{1}));
    dialog->UpdateButtons();
    EXPECT_TRUE(fromFile->isEnabled());
}

TEST_F(CloneDialog, TransferRunsOnItsWorkerWithOnlyTheProgressBarEnabled) {
    Choose(dir.File("a.qvd"));
    sim.Slave().SetHeaderDelay(22, 20); // channels come slowly
    toFile->click();
    ASSERT_TRUE(dialog->Transferring());
    // The dialog's thread goes on while the channels are read.
    ASSERT_TRUE(WaitFor([&] { return dialog->ProgressCount() > 21 + 192; }))
        << "never held: dialog->ProgressCount() > 21 + 192";
    EXPECT_TRUE(progress->isEnabled());
    EXPECT_FALSE(toFile->isEnabled());
    EXPECT_FALSE(fromFile->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(path->isEnabled());
    EXPECT_EQ(progress->maximum(), 4888);
    uikit::test::SaveScreenshot(dialog.get(), "validator_clone_dialog_transferring");
    back->click();    // disabled: nothing
    dialog->reject(); // closing the window while transferring: nothing
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !dialog->Transferring(); }))
        << "the clone transfer never ended";
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Configuration Downloaded"}));
    EXPECT_EQ(dialog->ProgressCount(), 3096u + 6 * 32);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(fromFile->isEnabled());
}

TEST_F(CloneDialog, FileFaultsAndCancelledQuestionsWriteNothing) {
    const std::string good = dir.File("good.qvd");
    const std::vector<std::uint8_t> bytes = MakeFile(good);
    ASSERT_EQ(bytes.size(), 3096u + 6 * 32);

    auto changed = bytes;
    changed[100] ^= 1;
    auto truncated = bytes;
    truncated.pop_back();
    auto otherProduct = bytes;
    otherProduct[8] = 'X';
    auto otherFirmware = bytes;
    otherFirmware[0] = '9';
    auto otherType = bytes;
    otherType[bytes.size() - 3] ^= 1;
    auto longer = bytes; // L says 32 bytes more, and the file holds them
    longer[19] = static_cast<std::uint8_t>(longer[19] + 32);
    longer.insert(longer.begin() + 21, 32, 0xAB);
    for (auto* f : {&otherProduct, &otherFirmware, &otherType, &longer}) {
        f->resize(f->size() - 2);
        std::uint16_t sum = 0;
        for (std::uint8_t b : *f) {
            sum = static_cast<std::uint16_t>(sum + b);
        }
        f->push_back(static_cast<std::uint8_t>(sum));
        f->push_back(static_cast<std::uint8_t>(sum >> 8));
    }
    const QString k254 =
        "Warning, channles are from a wider or narrower conduct, do you want to proceed ?";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::vector<QString> texts; // every question answered with Cancel
    };
    const Case cases[] = {
        {"one changed byte", changed, {"Wrong Checksum!"}},
        {"truncated", truncated, {"Error reading from file."}},
        {"empty", {}, {"Error reading from file."}},
        {"other product",
         otherProduct,
         {"Warning: file generated from a differend product, proceed anyway ?"}},
        {"other firmware",
         otherFirmware,
         {"Warning: file generated from a different Firmware,  proceed anyway ?"}},
        {"other channel type", otherType, {k254}},
        {"configuration of another length",
         longer,
         {"Warning: configuration data lenght does not match receiving device storage, proceed "
          "anyway ?"}},
    };
    const std::string file = dir.File("case.qvd");
    Choose(file);
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileWhole(file, c.file));
        dialog->UpdateButtons();
        boxes.Clear();
        sim.Slave().ClearRequests();
        boxes.QueueAnswer(uikit::IDCANCEL);
        Run(fromFile);
        EXPECT_EQ(boxes.Texts(), c.texts) << c.name;
        EXPECT_EQ(Writes(sim), 0u) << c.name;
    }
    // A changed byte with another channel type: the type question comes first.
    auto both = otherType;
    both[100] ^= 1;
    ASSERT_TRUE(WriteFileWhole(file, both));
    boxes.Clear();
    Run(fromFile);
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{k254, "Wrong Checksum!"}));
    EXPECT_EQ(Writes(sim), 0u);
}

TEST_F(CloneDialog, AcceptedQuestionsWriteTheFileAndARefusedBlockStopsIt) {
    const std::string file = dir.File("other.qvd");
    ASSERT_TRUE(WriteFileWhole(file, AsFromAnotherProduct(MakeFile(file))));
    sim.Slave().ClearRequests();
    Run(fromFile); // OK to the question
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{
                  "Warning: file generated from a differend product, proceed anyway ?"}));
    EXPECT_EQ(sim.Slave().RequestCount(214), 6u);
    EXPECT_EQ(sim.Slave().RequestCount(183), 62u);
    EXPECT_EQ(sim.Slave().RequestCount(185), 64u);

    boxes.Clear();
    sim.Slave().ClearRequests();
    sim.Slave().Script(214, std::vector<devsim::cctalk::Reply>(3, devsim::cctalk::Reply::Nak()));
    Run(fromFile);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"Warning: file generated from a differend product, proceed "
                                    "anyway ?",
                                    "Error writing DataBlock, aborting"}));
    EXPECT_EQ(sim.Slave().RequestCount(183), 0u);
    EXPECT_TRUE(fromFile->isEnabled());
}

// The window's Clone command: the dialog runs modally under the device lock, the validator is
// reset afterwards.
class CloneCommand : public validator_test::ValidatorSimWindowTest {};

TEST_F(CloneCommand, RunsTheDialogAndResetsTheValidator) {
    CQV7MainDialog* w = OpenWindow();
    ASSERT_TRUE(w->ButtonEnabled(kIdWrite)) << "the pages were read";
    ASSERT_TRUE(w->ButtonEnabled(kIdClone));
    auto resets = [&] {
        std::lock_guard lock(sim.Slave().Mutex());
        return sim.State().resets;
    };
    const std::uint32_t before = resets();
    // The window takes the device lock first (its turn may come a moment later), then runs the
    // dialog.
    bool seen = false;
    QTimer finder;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<CQV7_CloneDialog*>(top); d && d->isVisible()) {
                seen = true;
                finder.stop();
                Control<QPushButton>(d, kIdCloneBack)->click();
            }
        }
    });
    finder.start(10);
    w->Button(kIdClone)->click();
    ASSERT_TRUE(WaitFor([&] { return seen; })) << "never held: seen";
    ASSERT_TRUE(WaitFor([&] { return resets() > before; })) << "never held: resets() > before";
    ASSERT_TRUE(WaitFor([&] { return w->ButtonEnabled(kIdWrite); }))
        << "Write never came back enabled"; // read again after the reset
    CloseWindow();
    EXPECT_EQ(released.calls, 1);
}

// The window closed (the host's Close Window(s)) while the clone dialog copies the validator
// into a file: the copy runs to its end on the session, which the close ends only after it,
// and the window goes once the dialog has ended, never under it.
TEST_F(CloneCommand, ATransferRunningWhenTheWindowClosesEndsBeforeTheSessionAndTheWindow) {
    PrepareForCloning(sim);
    QPointer<CQV7MainDialog> w = OpenWindow();
    testsupport::TempDir dir;
    const std::string file = dir.File("clone.qvd");
    uikit::SetFileDialogHook([file](const uikit::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromStdString(file);
    });
    QPointer<CQV7_CloneDialog> clone;
    bool closeAsked = false;
    bool windowThereWhenItEnded = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (clone.isNull() && !closeAsked) {
            clone = ShownCloneDialog();
            if (clone.isNull()) {
                return;
            }
            QObject::connect(clone, &QDialog::finished,
                             [&] { windowThereWhenItEnded = !w.isNull() && !w->IsDestroying(); });
            clone->OnBrowse();
            Control<QPushButton>(clone, kIdCloneToFile)->click();
            EXPECT_TRUE(clone->Transferring());
            EXPECT_TRUE(w->RequestClose());
            closeAsked = true;
            return;
        }
        // The user leaves the dialog once the copy has ended, if the close has not closed it.
        if (!clone.isNull() && clone->isVisible() && !clone->Transferring()) {
            Control<QPushButton>(clone, kIdCloneBack)->click();
        }
    });
    user.start(10);
    w->Button(kIdClone)->click();
    ASSERT_TRUE(WaitFor([&] { return closeAsked && w.isNull(); }))
        << "never held: closeAsked && w.isNull()";
    window = nullptr;
    EXPECT_TRUE(windowThereWhenItEnded) << "the window went while its clone dialog ran";
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Configuration Downloaded"}));
    EXPECT_TRUE(ReadFileBytes(file, 100000).has_value());
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(validator_test::AllSessionSlotsFree());
}

// The window closed while Clone From File reads the receiver: no further step runs, no question
// opens over the closing window, nothing of the file is written into the validator, and the
// user hears so.
TEST_F(CloneCommand, AFromFileClosedWhileItReadsTheReceiverWritesNothingAndSaysSo) {
    constexpr std::uint8_t kReadChannelType = 71; // the receiver read's last exchange
    PrepareForCloning(sim);
    QPointer<CQV7MainDialog> w = OpenWindow();
    testsupport::TempDir dir;
    const std::string file = dir.File("clone.qvd");
    uikit::SetFileDialogHook([file](const uikit::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromStdString(file);
    });
    QPointer<CQV7_CloneDialog> clone;
    enum class Step { Find, Saving, Reading, Closed } step = Step::Find;
    std::size_t writesBefore = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        switch (step) {
        case Step::Find:
            clone = ShownCloneDialog();
            if (!clone.isNull()) {
                clone->OnBrowse();
                Control<QPushButton>(clone, kIdCloneToFile)->click(); // the file to clone from
                step = Step::Saving;
            }
            return;
        case Step::Saving:
            if (!clone->Transferring()) {
                writesBefore = Writes(sim);
                sim.Slave().HoldReply(kReadChannelType);
                Control<QPushButton>(clone, kIdCloneFromFile)->click();
                step = Step::Reading;
            }
            return;
        case Step::Reading:
            if (sim.Slave().ReplyHeld()) {
                uikit::test::SaveScreenshot(w, "validator_clone_from_file_closing");
                EXPECT_TRUE(w->RequestClose());
                sim.Slave().ReleaseHeld();
                step = Step::Closed;
            }
            return;
        case Step::Closed:
            return;
        }
    });
    user.start(10);
    w->Button(kIdClone)->click();
    ASSERT_TRUE(WaitFor([&] { return step == Step::Closed && w.isNull(); }))
        << "the window never went";
    window = nullptr;
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"Configuration Downloaded",
                                    "The window closed before \"Clone From File\" could be "
                                    "carried out: it was not sent to the device."}));
    EXPECT_EQ(Writes(sim), writesBefore);
    EXPECT_EQ(released.calls, 1);
}

// Another validator put in while Clone From File's product question is up (the dialog holds
// the window's device lock, no poll sees it): OK writes nothing of the file into it, and the
// user is told which validator the clone was for and which is on the line.
TEST_F(CloneCommand, AFileConfirmedWithAnotherValidatorOnTheLineIsNotWrittenIntoIt) {
    PrepareForCloning(sim);
    sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, 1001);
    QPointer<CQV7MainDialog> w = OpenWindow();
    testsupport::TempDir dir;
    const std::string file = dir.File("clone.qvd");
    uikit::SetFileDialogHook([file](const uikit::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromStdString(file);
    });
    validator_test::AtQuestion answers([&] { sim.SwapUnit(2002); }); // B in A's place
    QPointer<CQV7_CloneDialog> clone;
    enum class Step { Find, Saving, Writing, Done } step = Step::Find;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        switch (step) {
        case Step::Find:
            clone = ShownCloneDialog();
            if (!clone.isNull()) {
                clone->OnBrowse();
                Control<QPushButton>(clone, kIdCloneToFile)->click();
                step = Step::Saving;
            }
            return;
        case Step::Saving:
            if (!clone->Transferring()) {
                ASSERT_TRUE(
                    WriteFileWhole(file, AsFromAnotherProduct(*ReadFileBytes(file, 100000))));
                Control<QPushButton>(clone, kIdCloneFromFile)->click();
                step = Step::Writing;
            }
            return;
        case Step::Writing:
            if (!clone->Transferring()) {
                uikit::test::SaveScreenshot(w, "validator_clone_other_unit");
                Control<QPushButton>(clone, kIdCloneBack)->click();
                step = Step::Done;
            }
            return;
        case Step::Done:
            return;
        }
    });
    user.start(10);
    w->Button(kIdClone)->click();
    ASSERT_TRUE(WaitFor([&] { return step == Step::Done && !w->CommandRunning(); }))
        << "the clone never ended";
    EXPECT_EQ(answers.texts,
              (std::vector<std::string>{
                  "Configuration Downloaded",
                  "Warning: file generated from a differend product, proceed anyway ?",
                  "Nothing was written: the write was for the device with serial 1001, "
                  "and the device connected now has serial 2002."}));
    EXPECT_EQ(sim.ChangesToSwappedUnit(), 0u);
}

// One dialog, several Clone From File in turn, each for the validator on the line as the user
// gives it and checked again after its question: a twin (another serial, all else the same)
// put in at the question, or a validator that does not answer then, gets nothing; the next
// Clone From File looks again, and reaches A put back, A answering again, or B put in before
// it is given. Back resets the validator the last clone was for.
TEST_F(CloneCommand, EachCloneFromFileIsForTheValidatorOnTheLineAsItIsGiven) {
    constexpr std::uint32_t kSerialA = 1001;
    constexpr std::uint32_t kSerialB = 2002;
    const QString kTwinAtQuestion =
        QStringLiteral("Nothing was written: the write was for the device with serial 1001, "
                       "and the device connected now has serial 2002.");
    const QString kSilentAtQuestion =
        QStringLiteral("Nothing was sent: the command was for the validator with serial 1001, "
                       "and no validator answers on the line now.");
    const QString kProductQuestion =
        QStringLiteral("Warning: file generated from a differend product, proceed anyway ?");
    struct Step {
        const char* name;
        std::function<void()> before;     // as the user clicks Clone From File
        std::function<void()> atQuestion; // while the product question is up
        QString refusal;                  // said after the question; none: written
    };
    const Step steps[] = {
        {"B put in at the question", [] {}, [&] { sim.SwapUnit(kSerialB); }, kTwinAtQuestion},
        {"A put back", [&] { sim.SwapUnit(kSerialA); }, [] {}, {}},
        {"A silent at the question", [] {}, [&] { sim.Unplug(); }, kSilentAtQuestion},
        {"A answering again", [&] { sim.Replug(); }, [] {}, {}},
        {"B put in before the click", [&] { sim.SwapUnit(kSerialB); }, [] {}, {}},
    };
    PrepareForCloning(sim);
    sim.SetAuxiliaryData(1, 2, 13, 3, 4, 12, kSerialA);
    OpenWindow();
    testsupport::TempDir dir;
    const std::string file = dir.File("clone.qvd");
    uikit::SetFileDialogHook([file](const uikit::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromStdString(file);
    });
    std::function<void()> atQuestion = [] {};
    validator_test::AtQuestion answers([&] { std::exchange(atQuestion, [] {})(); });
    const auto resets = [&] {
        std::lock_guard lock(sim.Slave().Mutex());
        return sim.State().resets;
    };

    struct Seen {
        std::vector<std::string> said;
        std::size_t written = 0; // changes that reached the validator on the line
    };
    std::vector<Seen> seen;
    std::size_t textsBefore = 0;
    std::size_t changesBefore = 0;
    std::uint32_t resetsBefore = 0;
    QPointer<CQV7_CloneDialog> clone;
    std::size_t next = 0; // 0: the file is made; then the steps; then Back
    bool back = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (clone.isNull() && (clone = ShownCloneDialog()).isNull()) {
            return;
        }
        if (back || clone->Transferring()) {
            return;
        }
        if (next > 1) { // the step before has ended
            seen.push_back(
                {{answers.texts.begin() + std::ptrdiff_t(textsBefore), answers.texts.end()},
                 sim.ChangingRequests() - changesBefore});
        }
        if (next == 0) {
            clone->OnBrowse();
            Control<QPushButton>(clone, kIdCloneToFile)->click();
        } else if (next == 1 + std::size(steps)) {
            resetsBefore = resets();
            Control<QPushButton>(clone, kIdCloneBack)->click();
            back = true;
        } else {
            if (next == 1) {
                ASSERT_TRUE(
                    WriteFileWhole(file, AsFromAnotherProduct(*ReadFileBytes(file, 100000))));
            }
            const Step& step = steps[next - 1];
            step.before();
            atQuestion = step.atQuestion;
            textsBefore = answers.texts.size();
            changesBefore = sim.ChangingRequests();
            Control<QPushButton>(clone, kIdCloneFromFile)->click();
        }
        ++next;
    });
    user.start(10);
    window->Button(kIdClone)->click();
    ASSERT_TRUE(WaitFor([&] { return back && !window->CommandRunning(); }))
        << "the clone never ended";
    ASSERT_EQ(seen.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        std::vector<std::string> said{kProductQuestion.toStdString()};
        if (!steps[i].refusal.isEmpty()) {
            said.push_back(steps[i].refusal.toStdString());
            EXPECT_EQ(seen[i].written, 0u);
        } else {
            EXPECT_GT(seen[i].written, 100u) << "the file was written";
        }
        EXPECT_EQ(seen[i].said, said);
    }
    EXPECT_EQ(sim.ChangesToSwappedUnit(), seen.back().written + 1)
        << "B took the last clone and the reset after it";
    EXPECT_EQ(resets(), resetsBefore + 1);
    ASSERT_TRUE(WaitFor([&] { return window->PaneText(3) == "Serial: 2002"; }))
        << "B was never read after the reset";
    uikit::test::SaveScreenshot(window, "validator_clone_each_for_unit_on_line");
}

} // namespace
} // namespace qv4hd
