// A data-key command reaches only the key the window showed when the user asked for it: key A
// shown, the command asked, then A taken out and key B put in before the command has its turn
// (while Reset Key's question is up, or while the poll cycle holds the key). B is left as it
// was, nothing is said as done, and the user is told which key was asked for and which one is
// there, or that no key answers. A download says whose audits the window shows.
#include "window/dk_window_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <filesystem>
#include <ostream>

#include <pluginsupport/SxGroupBox.h>

#include "testsupport/Files.h"
#include "uikit/test/screenshot.h"

namespace devsim {
// A key as a failure names it: its information and the size of its audit memory.
void PrintTo(const DataKeyContents& key, std::ostream* out) {
    *out << "info";
    for (const std::uint8_t b : key.info) {
        *out << ' ' << int{b};
    }
    *out << ", " << key.audit.size() << " audit bytes";
}
} // namespace devsim

using namespace tallivon;
using dktest::kKeySerial;
using dktest::WaitFor;

namespace {

constexpr std::uint32_t kOtherSerial = 7000777;
const std::uint16_t kOtherDate = PackKeyDate(2, 9, 2015);

// Key A as the fixture sets it up, one audit on it.
devsim::DataKeyContents KeyA() {
    return {devsim::DataKeyInfoBytes(kKeySerial, dktest::kOperator, PackKeyDate(14, 3, 2012), 7),
            devsim::BuildAuditMemory({devsim::SampleAudit(7, 3)})};
}

devsim::DataKeyContents KeyB() {
    return {devsim::DataKeyInfoBytes(kOtherSerial, 1111, kOtherDate, 5),
            devsim::BuildAuditMemory({devsim::SampleAudit(8, 2)})};
}

QString OtherKeyNotWritten(const QString& command) {
    return command + QStringLiteral(" was not carried out: key 3000123, which you asked for, is "
                                    "not in the reader; key 7000777 is there instead.\nNothing "
                                    "was written to any key.");
}

QString NoKeyNotWritten(const QString& command) {
    return command + QStringLiteral(" was not carried out: the key does not answer, nothing was "
                                    "written. Check that key 3000123 is plugged in and try "
                                    "again.");
}

const QString kOtherKeyNotRead =
    QStringLiteral("Download Audit was not carried out: key 3000123, which you asked for, is not "
                   "in the reader; key 7000777 is there instead.\nNo audit data were read.");

class CommandsReachTheirKeyTest : public dktest::WindowTest {
protected:
    CommandsReachTheirKeyTest() { key.SwapKey(KeyA()); }
    bool ShowsDateOfB() const {
        return window->StatusPane(CHJMainDialog::kPaneDate)->text() == "Date: 2/9/2015";
    }
    // What the boxes said, one per line; questions (Reset Key's, and the one over a typed
    // operator code when the window shows the key there) are not counted.
    std::string Said() const {
        QStringList out;
        for (const uikit::MessageBoxRequest& box : boxes.Boxes()) {
            if (box.buttons == uikit::MsgButtons::Ok) {
                out.push_back(box.text);
            }
        }
        return out.join('\n').toStdString();
    }
};

// Reset Key pressed with A shown; while its question is up, A is swapped for B (taken out
// first, or swapped at once) and the window shows B; then OK.
TEST_F(CommandsReachTheirKeyTest, ResetKeyWithTheKeySwappedWhileTheQuestionIsUpErasesNothing) {
    for (const bool pulledFirst : {true, false}) {
        SCOPED_TRACE(pulledFirst ? "A pulled, then B put in" : "A swapped for B at once");
        key.SwapKey(KeyA());
        Open();
        ASSERT_EQ(window->SerialEdit()->text(), "3000123");
        boxes.Clear();
        const uikit::MessageBoxHook recorder =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
                if (box.stringId == kIdsEraseQuestion) {
                    if (pulledFirst) {
                        key.SetPresent(false);
                        EXPECT_TRUE(WaitFor(
                            [&] { return !window->Button(kIdDownloadAudit)->isEnabled(); }));
                    }
                    key.SwapKey(KeyB());
                    EXPECT_TRUE(WaitFor([&] { return ShowsDateOfB(); }));
                }
                return recorder(box);
            });
        window->Button(kIdResetKey)->click();
        uikit::SetMessageBoxHook(recorder);
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
        EXPECT_EQ(key.Contents(), KeyB()) << "key B was changed";
        EXPECT_EQ(key.Erasures(), 0);
        EXPECT_EQ(Said(), OtherKeyNotWritten("Reset Key").toStdString());
        // The window shows the key that is there, its operator code masked.
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdResetKey)->isEnabled(); }));
        EXPECT_EQ(window->SerialEdit()->text(), "7000777");
        EXPECT_EQ(window->OperatorEdit()->text(), "0");
        EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
        uikit::test::SaveScreenshot(window, pulledFirst
                                                ? QStringLiteral("datakey_reset_key_pulled_then_b")
                                                : QStringLiteral("datakey_reset_key_swapped"));
        Close();
    }
}

// A command asked while the poll cycle holds the key waits its turn; meanwhile key A is
// swapped for B, or taken out. The command then finds another key, or none.
TEST_F(CommandsReachTheirKeyTest, ACommandWaitingItsTurnRunsOnlyOnTheKeyItWasAskedFor) {
    struct Case {
        const char* name;
        int button;
        bool swapped; // B put in; else A only taken out
        QString said;
    };
    const Case cases[] = {
        {"Write Settings, B put in", kIdWriteSettings, true, OtherKeyNotWritten("Write Settings")},
        {"Reset Key, B put in", kIdResetKey, true, OtherKeyNotWritten("Reset Key")},
        {"Download Audit, B put in", kIdDownloadAudit, true, kOtherKeyNotRead},
        {"Write Settings, A taken out", kIdWriteSettings, false, NoKeyNotWritten("Write Settings")},
        {"Reset Key, A taken out", kIdResetKey, false, NoKeyNotWritten("Reset Key")},
        {"Download Audit, A taken out", kIdDownloadAudit, false,
         "The key does not answer: no audit data were read. Check that it is plugged in and try "
         "again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key.SwapKey(KeyA());
        Open();
        const int writesBefore = key.SettingsWrites() + key.Erasures();
        TypeOperator(QStringLiteral("2468"));
        boxes.Clear();
        ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); })); // as the poll does
        window->Button(c.button)->click();
        ASSERT_TRUE(window->CommandRunning()) << "the click did nothing";
        if (c.swapped) {
            key.SwapKey(KeyB());
        } else {
            key.SetPresent(false);
        }
        window->IdleToken().Release(); // the poll's cycle ends
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
        EXPECT_EQ(key.Contents(), c.swapped ? KeyB() : KeyA()) << "a key was changed";
        EXPECT_EQ(key.SettingsWrites() + key.Erasures(), writesBefore);
        EXPECT_EQ(Said(), c.said.toStdString());
        EXPECT_EQ(window->RecordCount(), 0u) << "another key's audits are shown";
        if (c.button == kIdWriteSettings && c.swapped) {
            uikit::test::SaveScreenshot(window, QStringLiteral("datakey_write_settings_other_key"));
        }
        key.SetPresent(true);
        Close();
    }
}

// The operator code typed for key A reveals A's code, not the code of a key put in after it:
// the window shows B as another key, its code masked.
TEST_F(CommandsReachTheirKeyTest, AnotherKeyPutInIsShownWithItsCodeMasked) {
    for (const bool pulledFirst : {true, false}) {
        SCOPED_TRACE(pulledFirst ? "A pulled, then B put in" : "A swapped for B at once");
        key.SwapKey(KeyA());
        Open();
        TypeOperator(QString::number(dktest::kOperator));
        ASSERT_TRUE(window->OperatorRevealed());
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDYES); // read the key that is there
        if (pulledFirst) {
            key.SetPresent(false);
            ASSERT_TRUE(WaitFor([&] { return !window->OperatorEdit()->isEnabled(); }));
        }
        key.SwapKey(KeyB());
        ASSERT_TRUE(WaitFor([&] { return ShowsDateOfB(); }));
        EXPECT_TRUE(WaitFor([&] {
            return window->SerialEdit()->text() == "7000777" && window->OperatorEdit()->isEnabled();
        })) << "the window shows "
            << window->SerialEdit()->text().toStdString();
        EXPECT_FALSE(window->OperatorRevealed());
        EXPECT_EQ(window->OperatorEdit()->text().toStdString(), "0");
        EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
        if (!pulledFirst) {
            uikit::test::SaveScreenshot(window, QStringLiteral("datakey_other_key_shown"));
        }
        Close();
    }
}

// A code typed for key A, and B put in (A taken out first, or swapped at once): the window says
// that B is another key, by both serials; No keeps the code, and Write Settings asks before it
// writes it to B: No writes nothing.
TEST_F(CommandsReachTheirKeyTest, ACodeTypedForAnotherKeyIsWrittenToBOnlyWhenTheUserSays) {
    const QString otherKey =
        QStringLiteral("A different device has been reconnected!!!\n"
                       "It is the device with serial 7000777; the window's values are for serial "
                       "3000123.\n\nThe window holds changes that were not written to the "
                       "device.\nRead this device now? Yes reads it: all changes will be lost! No "
                       "keeps them, and a write asks before it sends them to this device.");
    const QString writeToOther = QStringLiteral(
        "Warning: the window's values are for another device (serial 3000123), not for the "
        "device connected now (serial 7000777): writing them replaces this device's "
        "configuration with them. Proceed ?");
    const auto questions = [this] {
        std::vector<std::string> out; // readable in a failure
        for (const uikit::MessageBoxRequest& box : boxes.Boxes()) {
            if (box.buttons == uikit::MsgButtons::YesNo) {
                out.push_back(box.text.toStdString());
            }
        }
        return out;
    };
    for (const bool pulledFirst : {true, false}) {
        SCOPED_TRACE(pulledFirst ? "A pulled, then B put in" : "A swapped for B at once");
        key.SwapKey(KeyA());
        Open();
        TypeOperator(QStringLiteral("77"));
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDNO); // keep the code
        if (pulledFirst) {
            key.SetPresent(false);
            ASSERT_TRUE(WaitFor([&] { return !window->OperatorEdit()->isEnabled(); }));
        }
        key.SwapKey(KeyB());
        ASSERT_TRUE(WaitFor(
            [&] { return ShowsDateOfB() && window->Button(kIdWriteSettings)->isEnabled(); }));
        EXPECT_EQ(questions(), std::vector<std::string>{otherKey.toStdString()});
        EXPECT_EQ(window->OperatorEdit()->text().toStdString(), "77");

        const int writesBefore = key.SettingsWrites();
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDNO);
        ASSERT_TRUE(WaitFor([&] { return window->IdleToken().TryTake(); })); // as the poll does
        window->Button(kIdWriteSettings)->click();
        window->IdleToken().Release();
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
        EXPECT_EQ(questions(), std::vector<std::string>{writeToOther.toStdString()});
        EXPECT_EQ(key.Contents(), KeyB()) << "B was changed";
        EXPECT_EQ(key.SettingsWrites(), writesBefore);
        EXPECT_EQ(window->OperatorEdit()->text().toStdString(), "77") << "the code is kept";
        if (!pulledFirst) {
            uikit::test::SaveScreenshot(window, QStringLiteral("datakey_code_kept_other_key"));
        }
        Close();
    }
}

// Download Audit says whose audits the window shows: the group names the key they came from,
// and they stay that key's (in the exports too) when another key is put in.
TEST_F(CommandsReachTheirKeyTest, DownloadAuditNamesTheKeyWhoseAuditsItShows) {
    Open();
    Command(kIdDownloadAudit);
    ASSERT_EQ(window->RecordCount(), 1u);
    EXPECT_EQ(window->Group(kIdAuditGroup)->Caption().toStdString(), "Audit Data of key 3000123");
    uikit::test::SaveScreenshot(window, QStringLiteral("datakey_audits_of_key"));

    key.SwapKey(KeyB());
    ASSERT_TRUE(WaitFor([&] { return ShowsDateOfB(); }));
    EXPECT_EQ(window->Group(kIdAuditGroup)->Caption().toStdString(), "Audit Data of key 3000123");
    // Exported now, A's audit names A as the key it was collected by.
    const std::string folder = home.Path() + "/out";
    std::filesystem::create_directory(folder);
    {
        dktest::FolderChoice choice(QString::fromStdString(folder));
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdExportAll)->isEnabled(); }));
        window->Button(kIdExportAll)->click();
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(testsupport::ReadWholeFile(entry.path().string()));
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("3000123"), std::string::npos);
    EXPECT_EQ(files[0].find("7000777"), std::string::npos);

    // Downloaded again, the audits are B's, and the group says so.
    Command(kIdDownloadAudit);
    EXPECT_EQ(window->Group(kIdAuditGroup)->Caption().toStdString(), "Audit Data of key 7000777");
    ASSERT_EQ(window->RecordCount(), 1u);
}

// An operator code typed for key A, and A swapped for B while the window holds it unwritten:
// the question over it names both keys; No keeps it. Write Settings then asks, by both
// serials, before the code typed for A goes to B: No writes nothing, Yes writes it to B (B
// keeps its own serial, date and key code).
TEST_F(CommandsReachTheirKeyTest, ACodeTypedForOneKeyGoesToAnotherOnlyWhenTheUserSays) {
    const QString readOther = QStringLiteral(
        "A different device has been reconnected!!!\nIt is the device with serial 7000777; the "
        "window's values are for serial 3000123.");
    const QString writeOther = QStringLiteral(
        "Warning: the window's values are for another device (serial 3000123), not for the "
        "device connected now (serial 7000777): writing them replaces this device's "
        "configuration with them. Proceed ?");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes: written to B" : "No: nothing written");
        key.SwapKey(KeyA());
        Open();
        TypeOperator(QStringLiteral("2468"));
        boxes.Clear();
        boxes.QueueAnswer(uikit::IDNO); // keep the code typed
        key.SwapKey(KeyB());
        ASSERT_TRUE(WaitFor([&] { return ShowsDateOfB(); }));
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWriteSettings)->isEnabled(); }));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(readOther))
            << boxes.Boxes()[0].text.toStdString();
        EXPECT_EQ(window->SerialEdit()->text(), "7000777");
        EXPECT_EQ(window->OperatorEdit()->text(), "2468");

        boxes.Clear();
        boxes.QueueAnswer(yes ? uikit::IDYES : uikit::IDNO);
        const int writesBefore = key.SettingsWrites();
        window->Button(kIdWriteSettings)->click();
        ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes()[0].text, writeOther);
        if (yes) {
            devsim::DataKeyContents written = KeyB();
            written.info = devsim::DataKeyInfoBytes(kOtherSerial, 2468, kOtherDate, 5);
            EXPECT_EQ(key.Contents(), written);
            EXPECT_EQ(Said(), dktest::kSettingsChanged.toStdString());
        } else {
            EXPECT_EQ(key.Contents(), KeyB()) << "key B took the code typed for key A";
            EXPECT_EQ(key.SettingsWrites(), writesBefore);
            EXPECT_EQ(Said(), "");
            // The code typed stays for the next write.
            EXPECT_EQ(window->OperatorEdit()->text(), "2468");
            EXPECT_TRUE(window->Button(kIdWriteSettings)->isEnabled());
            uikit::test::SaveScreenshot(window, QStringLiteral("datakey_code_for_other_key_kept"));
        }
        Close();
    }
}

// The host's exit stops the window while the key's answer to Write Settings or Reset Key is
// on the line; the key has carried the command out, and its confirmation arrives: the exit
// does not name it as not completed, and the window says its outcome.
TEST_F(CommandsReachTheirKeyTest, AnExitDuringAWriteTheKeyConfirmsDoesNotNameIt) {
    struct Case {
        const char* name;
        int button;
        QString said;
    };
    const Case cases[] = {
        {"Write Settings", kIdWriteSettings, dktest::kSettingsChanged},
        {"Reset Key", kIdResetKey, dktest::kErased},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key.SwapKey(KeyA());
        Open();
        TypeOperator(QStringLiteral("2468"));
        boxes.Clear();
        key.HoldWriteAnswers(true);
        const int writesBefore = key.SettingsWrites() + key.Erasures();
        window->Button(c.button)->click(); // Reset Key's question: OK
        ASSERT_TRUE(WaitFor([&] { return key.WriteAnswerHeld(); }));
        // The host's exit asks the window to close, then no longer waits for it.
        EXPECT_TRUE(window->RequestClose());
        const QStringList undone = window->StopForExit();
        key.HoldWriteAnswers(false);
        ASSERT_TRUE(WaitFor([&] { return window->ExitStopSettled(); }));
        const QStringList named = window->TakeExitOutcome();
        EXPECT_EQ(key.SettingsWrites() + key.Erasures(), writesBefore + 1);
        EXPECT_TRUE(undone.isEmpty()) << undone.join(", ").toStdString();
        EXPECT_TRUE(named.isEmpty())
            << "named as not completed: " << named.join(", ").toStdString();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(Said(), c.said.toStdString());
    }
}

} // namespace
