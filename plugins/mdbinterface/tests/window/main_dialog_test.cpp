// The MDB interface window against the interface simulator through Serilon: start, status
// panes, the coin grid by mode, Write, Re Read, Defaults, Save and Load, losing and finding
// the interface, and closing.
#include "window/window_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include "files/Tq3File.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/HexEdit.h"
#include "ui/MdbTexts.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/ui_thread_wire_calls.h"

#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using namespace tq3mdb;
using devsim::MdbInterfaceSim;
using devsim::cctalk::Reply;
using mdbtest::FileChoice;
using mdbtest::TypeCoin;
using mdbtest::WaitFor;

namespace {

class MainDialogTest : public mdbtest::WindowTest {
protected:
    QString Cell(int row) const { return window->Grid()->GetItemText(row, 1); }
    void SetCell(int row, const QString& text) { window->Grid()->SetItemText(row, 1, text); }
    std::size_t Writes() const { return sim.Writes().size(); }
    // Every request since the last ClearRequests other than polls.
    std::size_t NonPollRequests() {
        std::size_t n = 0;
        for (const auto& r : sim.Slave().Requests()) {
            n += r.header != MdbInterfaceSim::kSimplePoll ? 1 : 0;
        }
        return n;
    }
};

} // namespace

TEST_F(MainDialogTest, ShowsTheInterfaceAndItsConfiguration) {
    Open();
    EXPECT_EQ(window->StatusPane(CTQ3MDB_MainDialog::kPaneDevice)->text(), "MDB INT @ COM  3");
    EXPECT_EQ(window->StatusPane(CTQ3MDB_MainDialog::kPaneRevision)->text(), "Rev. 100");
    EXPECT_EQ(window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text(), "Ping OK");
    EXPECT_EQ(window->Bar()->palette().color(QPalette::Window), QColor(190, 190, 190));
    EXPECT_EQ(window->SerialEdit()->text(), "74565");
    EXPECT_EQ(window->BaseValueEdit()->text(), "0.05");
    EXPECT_EQ(window->CurrencyEdit()->text(), "0x1978");
    EXPECT_TRUE(window->BinaryButton()->isChecked());
    EXPECT_EQ(Cell(1), "0.05");
    EXPECT_EQ(Cell(4), "0.50");
    EXPECT_EQ(Cell(7), "T");
    EXPECT_EQ(Cell(16), "0.15");
    // Binary: every row editable.
    for (int r = 1; r <= 16; ++r) {
        EXPECT_FALSE(window->Grid()->IsItemReadOnly(r, 1)) << r;
    }
    uikit::test::SaveScreenshot(window, "mdbinterface_window_binary");
    // Every group's title, with the room its frame needs around it, fits the group.
    for (const QGroupBox* group : window->findChildren<QGroupBox*>()) {
        EXPECT_LE(group->minimumSizeHint().width(), group->width()) << group->title().toStdString();
    }
    EXPECT_TRUE(boxes.Texts().empty());
    Close();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(MainDialogTest, ParallelLocksRowsSevenToSixteen) {
    auto record = MdbInterfaceSim::FactoryRecord();
    record[5] = 0;
    sim.SetRecord(record);
    Open();
    EXPECT_TRUE(window->ParallelButton()->isChecked());
    for (int r = 1; r <= 16; ++r) {
        EXPECT_EQ(window->Grid()->IsItemReadOnly(r, 1), r >= 7) << r;
        EXPECT_EQ(window->Grid()->GetItemBkColour(r, 1),
                  r >= 7 ? QColor(255, 0, 0) : QColor(255, 255, 224))
            << r;
    }
    uikit::test::SaveScreenshot(window, "mdbinterface_window_parallel");
}

TEST_F(MainDialogTest, WriteSendsTheEditsAndReReadShowsThemAgain) {
    Open();
    window->BaseValueEdit()->setText("0.10");
    window->CurrencyEdit()->setText("0x1756");
    window->ParallelButton()->setChecked(true);
    SetCell(1, "0.30");
    SetCell(2, "t");
    SetCell(3, "25.40"); // the largest value at this base
    SetCell(16, "0.20"); // 0.15 is no whole number of 0.10
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return Writes() == 1 && window->Button(kIdWrite)->isEnabled(); }));
    const TQ3ConfigBlock stored = FromDeviceOrder(sim.GetRecord());
    EXPECT_EQ(stored.firstByte, 0xA5); // sent back as read
    EXPECT_EQ(stored.serialNumber, 0x12345u);
    EXPECT_EQ(stored.mode, kModeParallel);
    EXPECT_EQ(stored.currencyCode, 0x1756);
    EXPECT_EQ(stored.scalingFactor, 10);
    EXPECT_EQ(stored.decimalPlaces, 2);
    EXPECT_EQ(stored.coinValues[0], 3);
    EXPECT_EQ(stored.coinValues[1], 255);
    EXPECT_EQ(stored.coinValues[2], 254);
    EXPECT_EQ(Cell(3), "25.40");

    SetCell(1, "0.00");
    window->Button(kIdReRead)->click();
    ASSERT_TRUE(
        WaitFor([&] { return Cell(1) == "0.30" && window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(window->WorkingCopy(), stored);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(MainDialogTest, RefusedEntriesSendNothing) {
    Open();
    struct Case {
        const char* base;
        const char* currency;
        const char* message;
    };
    const Case cases[] = {
        {"0.0a", "0x1978", "Base value is incorrect!"},
        {"1.2.3", "0x1978", "Base value is incorrect!"},
        {"0", "0x1978", "Base value is incorrect!"},
        {"2.56", "0x1978", "Base value is incorrect!"},
        {"0.01", "0x10000", nullptr},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        window->BaseValueEdit()->setText(c.base);
        window->CurrencyEdit()->setText(c.currency);
        window->Button(kIdWrite)->click();
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.base;
        if (c.message != nullptr) {
            EXPECT_EQ(boxes.Texts()[0], c.message);
        } else {
            EXPECT_TRUE(boxes.Texts()[0].startsWith("Currency code is incorrect!"));
        }
        EXPECT_TRUE(window->Button(kIdWrite)->isEnabled()) << c.base;
    }
    EXPECT_EQ(Writes(), 0u);
}

// A mode the window cannot show (neither button checked) is never written back unseen: Write
// names it and sends nothing until the user has chosen one.
TEST_F(MainDialogTest, UnknownModeIsNotWrittenUntilOneIsChosen) {
    auto record = MdbInterfaceSim::FactoryRecord();
    record[5] = 7;
    sim.SetRecord(record);
    Open();
    EXPECT_FALSE(window->ParallelButton()->isChecked());
    EXPECT_FALSE(window->BinaryButton()->isChecked());
    EXPECT_FALSE(window->Grid()->IsItemReadOnly(16, 1));
    window->Button(kIdWrite)->click();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "The configuration cannot be written:\n\nMode: must be Parallel (0) "
              "or Binary (1), is 7");
    EXPECT_TRUE(window->Button(kIdWrite)->isEnabled());
    EXPECT_EQ(Writes(), 0u);

    window->BinaryButton()->setChecked(true);
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return Writes() == 1 && window->Button(kIdWrite)->isEnabled(); }));
    record[5] = kModeBinary;
    EXPECT_EQ(sim.GetRecord(), record);
}

// A coin value beyond 254 units is refused with its range where it was typed, never cut to the
// largest value.
TEST_F(MainDialogTest, ACoinValueTooLargeIsRefusedWithItsRange) {
    Open();
    window->BaseValueEdit()->setText("0.01");
    for (const char* typed : {"99999", "2.55", "655.36"}) {
        boxes.Clear();
        SetCell(3, typed);
        window->Button(kIdWrite)->click();
        ASSERT_EQ(boxes.Texts().size(), 1u) << typed;
        EXPECT_EQ(boxes.Texts()[0],
                  "Coin 3: enter a value between 0.00 and 2.54, or T for a token.");
        EXPECT_EQ(window->Grid()->GetFocusCell().row, 3);
        EXPECT_TRUE(window->Button(kIdWrite)->isEnabled());
    }
    EXPECT_EQ(Writes(), 0u);
    boxes.Clear();
    SetCell(3, "2.54");
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return Writes() == 1 && window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(FromDeviceOrder(sim.GetRecord()).coinValues[2], 254);
}

// A file of 42 bytes 0xFF loads with a warning that names what lies outside the ranges, and
// Write sends none of it.
TEST_F(MainDialogTest, GarbageFileIsShownWithAWarningAndNeverWritten) {
    Open();
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("garbage.tq3"), std::string(42, '\xFF'));
    {
        FileChoice choice(QString::fromStdString(dir.File("garbage.tq3")));
        window->Button(kIdLoad)->click();
    }
    ASSERT_EQ(boxes.Texts().size(), 1u);
    const QString warning = boxes.Texts()[0];
    EXPECT_TRUE(warning.startsWith("The configuration holds values the interface does not know:"));
    EXPECT_TRUE(warning.contains("Mode: must be Parallel (0) or Binary (1), is 255"));
    EXPECT_TRUE(
        warning.contains("Base value: the decimal places must lie between 0 and 9, are 255"));
    for (int coin = 1; coin <= 16; ++coin) {
        EXPECT_TRUE(warning.contains(
            QStringLiteral(
                "Coin %1: the value must lie between 0 and 254 units (255 for a token), is 65535")
                .arg(coin)))
            << coin;
    }
    uikit::test::SaveScreenshot(window, "mdbinterface_garbage_file_loaded");
    boxes.Clear();
    window->Button(kIdWrite)->click();
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(sim.GetRecord(), MdbInterfaceSim::FactoryRecord());
}

TEST_F(MainDialogTest, FailedWriteSaysSoAndShowsTheWorkingCopy) {
    Open();
    sim.Slave().Script(MdbInterfaceSim::kWriteBlock, {Reply::Nak(), Reply::Nak(), Reply::Nak()});
    SetCell(1, "1.00");
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts()[0], "Error writing configuration!");
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(Cell(1), "1.00");
    EXPECT_EQ(sim.GetRecord(), MdbInterfaceSim::FactoryRecord());
}

// The interface keeps whole units of the base value: a new base value that cuts coin values
// down names each such coin before anything is written. No sends nothing and leaves the page as
// typed; Yes writes the values named.
TEST_F(MainDialogTest, ABaseValueThatChangesCoinsIsAskedAboutBeforeWriting) {
    struct Case {
        const char* name;
        const char* base;
        int answer;
        const char* coins; // the question's lines
    };
    const Case cases[] = {
        {"no", "0.10", uikit::IDNO, "Coin 1: 0.05 becomes 0.00\nCoin 16: 0.15 becomes 0.10"},
        {"first five", "0.03", uikit::IDNO,
         "Coin 1: 0.05 becomes 0.03\nCoin 2: 0.10 becomes 0.09\nCoin 3: 0.20 becomes 0.18\n"
         "Coin 4: 0.50 becomes 0.48\nCoin 5: 1.00 becomes 0.99\nand 1 more"},
        {"yes", "0.10", uikit::IDYES, "Coin 1: 0.05 becomes 0.00\nCoin 16: 0.15 becomes 0.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetRecord(MdbInterfaceSim::FactoryRecord());
        Open();
        boxes.Clear();
        sim.Slave().ClearRequests();
        window->BaseValueEdit()->setText(c.base);
        boxes.QueueAnswer(c.answer);
        window->Button(kIdWrite)->click();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].buttons, uikit::MsgButtons::YesNo);
        EXPECT_EQ(boxes.Texts()[0],
                  QStringLiteral("The interface holds coin values in whole units of the base "
                                 "value %1.\nThese coin values do not keep their value:\n\n%2\n\n"
                                 "Write with these values?")
                      .arg(c.base, c.coins));
        if (c.answer == uikit::IDNO) {
            EXPECT_FALSE(window->CommandRunning());
            // A poll goes by: the window runs on, and nothing else reached the interface.
            ASSERT_TRUE(WaitFor([&] { return !sim.Slave().Requests().empty(); }));
            ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
            EXPECT_EQ(NonPollRequests(), 0u);
            EXPECT_EQ(sim.GetRecord(), MdbInterfaceSim::FactoryRecord());
            EXPECT_TRUE(window->Button(kIdWrite)->isEnabled());
            EXPECT_EQ(window->BaseValueEdit()->text(), c.base);
            EXPECT_EQ(Cell(1), "0.05");
            EXPECT_EQ(Cell(16), "0.15");
            EXPECT_EQ(window->WorkingCopy(), FromDeviceOrder(MdbInterfaceSim::FactoryRecord()));
        } else {
            ASSERT_TRUE(
                WaitFor([&] { return Writes() == 1 && window->Button(kIdWrite)->isEnabled(); }));
            const TQ3ConfigBlock stored = FromDeviceOrder(sim.GetRecord());
            EXPECT_EQ(stored.scalingFactor, 10);
            EXPECT_EQ(stored.coinValues[0], 0);
            EXPECT_EQ(stored.coinValues[1], 1);
            EXPECT_EQ(stored.coinValues[15], 1);
            EXPECT_EQ(Cell(1), "0.00");
            EXPECT_EQ(Cell(16), "0.10");
            EXPECT_EQ(boxes.Texts().size(), 1u);
        }
        uikit::test::SaveScreenshot(window, QStringLiteral("mdbinterface_base_change_") + c.name);
        Close();
    }
}

// Save asks the same before a file gets coin values other than those shown.
TEST_F(MainDialogTest, SaveNamesTheCoinsANewBaseValueChanges) {
    Open();
    testsupport::TempDir dir;
    const std::string path = dir.File("cut.tq3");
    window->BaseValueEdit()->setText("0.10");
    for (const int answer : {uikit::IDNO, uikit::IDYES}) {
        SCOPED_TRACE(answer == uikit::IDYES ? "Yes" : "No");
        boxes.Clear();
        boxes.QueueAnswer(answer);
        {
            FileChoice choice(QString::fromStdString(path));
            window->Button(kIdSave)->click();
        }
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0],
                  "The interface holds coin values in whole units of the base value 0.10.\n"
                  "These coin values do not keep their value:\n\n"
                  "Coin 1: 0.05 becomes 0.00\nCoin 16: 0.15 becomes 0.10\n\n"
                  "Save with these values?");
        const Tq3LoadResult saved = LoadTq3File(path);
        if (answer == uikit::IDNO) {
            EXPECT_EQ(saved.status, Tq3LoadStatus::CannotOpen) << "no file was written";
            EXPECT_EQ(Cell(1), "0.05");
            EXPECT_EQ(Cell(16), "0.15");
        } else {
            ASSERT_EQ(saved.status, Tq3LoadStatus::Ok);
            const TQ3ConfigBlock block = FromDeviceOrder(saved.image);
            EXPECT_EQ(block.scalingFactor, 10);
            EXPECT_EQ(block.coinValues[0], 0);
            EXPECT_EQ(block.coinValues[15], 1);
        }
    }
    EXPECT_EQ(Writes(), 0u);
}

// Yes to the coin question was for the page as it was asked about: when the page changed while
// the question was open, nothing is written or saved, and the user, who said Yes, is told so.
TEST_F(MainDialogTest, AYesForAPageThatChangedMeanwhileSaysNothingWasDone) {
    testsupport::TempDir dir;
    const std::string path = dir.File("changed.tq3");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Save" : "Write");
        sim.SetRecord(MdbInterfaceSim::FactoryRecord());
        Open();
        boxes.Clear();
        sim.Slave().ClearRequests();
        window->BaseValueEdit()->setText("0.10");
        std::vector<QString> texts;
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                texts.push_back(r.text);
                if (texts.size() == 1) {
                    SetCell(2, "0.30"); // typed on while the question was open
                    return uikit::IDYES;
                }
                uikit::test::SaveScreenshot(window, QStringLiteral("mdbinterface_yes_for_") +
                                                        (save ? "save" : "write") +
                                                        "_page_changed");
                return uikit::IDOK;
            });
        {
            FileChoice choice(QString::fromStdString(path));
            window->Button(save ? kIdSave : kIdWrite)->click();
        }
        uikit::SetMessageBoxHook(previous);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(
            texts[0].endsWith(save ? "Save with these values?" : "Write with these values?"));
        EXPECT_EQ(texts[1], save ? "Nothing was saved: the page changed while the question was "
                                   "open. Look at it again, then save."
                                 : "Nothing was written: the page changed while the question was "
                                   "open. Look at it again, then write.");
        EXPECT_FALSE(window->CommandRunning());
        EXPECT_EQ(NonPollRequests(), 0u);
        EXPECT_EQ(sim.GetRecord(), MdbInterfaceSim::FactoryRecord());
        EXPECT_EQ(LoadTq3File(path).status, Tq3LoadStatus::CannotOpen) << "no file was written";
        EXPECT_TRUE(window->Button(kIdWrite)->isEnabled());
        EXPECT_EQ(window->BaseValueEdit()->text(), "0.10") << "the page keeps what was typed";
        EXPECT_EQ(Cell(2), "0.30");
        Close();
    }
}

// A window closed while the failed write's message or Load's file dialog is up takes nothing
// up again once it is answered: its controls stay grey until it goes.
TEST_F(MainDialogTest, AWindowClosedWhileItsDialogIsUpStaysGrey) {
    testsupport::TempDir dir;
    ASSERT_TRUE(SaveTq3File(dir.File("other.tq3"), FromDeviceOrder(sim.GetRecord())));
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "load" : "write error");
        Open();
        std::vector<int> enabledAfterward;
        bool checked = false;
        // Closes the window from inside the dialog; the check runs once the code after the
        // dialog has returned to the event loop.
        const auto closeThenCheck = [&] {
            window->CloseWindow();
            QTimer::singleShot(0, &frame, [&] {
                for (const int id :
                     {kIdWrite, kIdReRead, kIdDefaults, kIdSave, kIdLoad, kIdCancel}) {
                    if (window && window->Button(id)->isEnabled()) {
                        enabledAfterward.push_back(id);
                    }
                }
                checked = true;
            });
        };
        if (load) {
            const uikit::FileDialogHook previous =
                uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
                    closeThenCheck();
                    return std::optional<QString>(QString::fromStdString(dir.File("other.tq3")));
                });
            window->Button(kIdLoad)->click();
            uikit::SetFileDialogHook(previous);
        } else {
            sim.Slave().Script(MdbInterfaceSim::kWriteBlock,
                               {Reply::Nak(), Reply::Nak(), Reply::Nak()});
            SetCell(1, "1.00");
            const uikit::MessageBoxHook previous =
                uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                    EXPECT_EQ(r.text, "Error writing configuration!");
                    closeThenCheck();
                    return uikit::IDOK;
                });
            window->Button(kIdWrite)->click();
            ASSERT_TRUE(WaitFor([&] { return checked; }));
            uikit::SetMessageBoxHook(previous);
        }
        ASSERT_TRUE(WaitFor([&] { return checked; }));
        EXPECT_EQ(enabledAfterward, std::vector<int>{});
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    }
    EXPECT_EQ(released.calls, 2);
}

TEST_F(MainDialogTest, FailedReReadIsReadAgainByTheWorker) {
    Open();
    sim.Slave().Script(MdbInterfaceSim::kReadBlock, {Reply::Ack(std::vector<std::uint8_t>(43, 1))});
    window->Button(kIdReRead)->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts()[0], "Error reading configuration!");
    // The worker reads the block again; the window does not stay disabled.
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(Cell(1), "0.05");
}

TEST_F(MainDialogTest, DefaultsSaveAndLoadSendNothing) {
    Open();
    testsupport::TempDir dir;
    sim.Slave().ClearRequests();

    window->Button(kIdDefaults)->click();
    EXPECT_EQ(window->WorkingCopy(), DefaultConfiguration(0x12345));
    EXPECT_EQ(window->BaseValueEdit()->text(), "0.01");
    EXPECT_EQ(Cell(6), "2.00");
    EXPECT_TRUE(window->Grid()->IsItemReadOnly(7, 1)); // defaults are Parallel

    // Save the defaults with an edit; load a file from another interface.
    SetCell(1, "0.07");
    {
        FileChoice choice(QString::fromStdString(dir.File("a.tq3")));
        window->Button(kIdSave)->click();
    }
    const Tq3LoadResult saved = LoadTq3File(dir.File("a.tq3"));
    ASSERT_EQ(saved.status, Tq3LoadStatus::Ok);
    EXPECT_EQ(FromDeviceOrder(saved.image).coinValues[0], 7);

    TQ3ConfigBlock other = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    other.serialNumber = 999;
    other.coinValues[0] = 33;
    ASSERT_TRUE(SaveTq3File(dir.File("other.tq3"), other));
    {
        FileChoice choice(QString::fromStdString(dir.File("other.tq3")));
        window->Button(kIdLoad)->click();
    }
    EXPECT_EQ(window->SerialEdit()->text(), "74565"); // this interface's serial is kept
    EXPECT_EQ(Cell(1), "1.65");

    // File errors.
    testsupport::WriteWholeFile(dir.File("short.tq3"), std::string(41, '\1'));
    {
        FileChoice choice(QString::fromStdString(dir.File("short.tq3")));
        window->Button(kIdLoad)->click();
    }
    {
        FileChoice choice(QString::fromStdString(dir.File("missing.tq3")));
        window->Button(kIdLoad)->click();
    }
    {
        FileChoice choice(QString::fromStdString(dir.File("no/folder.tq3")));
        window->Button(kIdSave)->click();
    }
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error reading from file", "Error opening file",
                                                   "Error creating file"}));
    EXPECT_EQ(Cell(1), "1.65");
    EXPECT_EQ(NonPollRequests(), 0u);
}

TEST_F(MainDialogTest, UnplugAndReplug) {
    Open();
    sim.Unplug();
    ASSERT_TRUE(WaitFor(
        [&] { return window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text() == "Ping KO!!"; }));
    EXPECT_EQ(window->Bar()->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_FALSE(window->Button(kIdWrite)->isEnabled());
    EXPECT_TRUE(window->Button(kIdCancel)->isEnabled()); // the window can still be closed
    uikit::test::SaveScreenshot(window, "mdbinterface_window_unplugged");
    auto record = MdbInterfaceSim::FactoryRecord();
    record[11] = 9; // another record meanwhile
    sim.SetRecord(record);
    sim.Replug();
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text(), "Ping OK");
    EXPECT_EQ(window->StatusPane(CTQ3MDB_MainDialog::kPaneRevision)->text(), "Rev. 100");
    EXPECT_EQ(Cell(1), "0.45");
}

// Another interface (another serial) answers where the one whose values the window holds was,
// over edits not written: it is said to be another device, by both serials; No keeps the edits,
// and Write asks before it sends them to it: No sends nothing, Yes writes them, and the
// interface keeps its own serial number.
TEST_F(MainDialogTest, AnotherInterfaceOverEditsIsSaidAndGetsThemOnlyWhenTheUserAgrees) {
    Open();
    SetCell(1, "1.25");
    sim.Unplug();
    ASSERT_TRUE(WaitFor(
        [&] { return window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text() == "Ping KO!!"; }));
    TQ3ConfigBlock other = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    other.serialNumber = 0x54321;
    sim.SetRecord(ToDeviceOrder(other));
    const auto before = sim.GetRecord();
    boxes.QueueAnswer(uikit::IDNO);
    sim.Replug();
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "A different device has been reconnected!!!\nIt is the device with serial 344865; "
              "the window's values are for serial 74565.\n\nThe window holds changes that were "
              "not written to the device.\nRead this device now? Yes reads it: all changes will "
              "be lost! No keeps them, and a write asks before it sends them to this device.");
    EXPECT_EQ(Cell(1), "1.25");
    uikit::test::SaveScreenshot(window, "mdbinterface_other_interface_edits_kept");

    const QString question = "Warning: the window's values are for another device (serial "
                             "74565), not for the device connected now (serial 344865): writing "
                             "them replaces this device's configuration with them. Proceed ?";
    boxes.Clear();
    boxes.QueueAnswer(uikit::IDNO);
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return !window->CommandRunning(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{question});
    EXPECT_EQ(sim.GetRecord(), before) << "No: nothing sent";
    EXPECT_EQ(Writes(), 0u);
    EXPECT_EQ(Cell(1), "1.25");

    boxes.Clear();
    boxes.QueueAnswer(uikit::IDYES);
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return Writes() == 1 && window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{question});
    const TQ3ConfigBlock stored = FromDeviceOrder(sim.GetRecord());
    EXPECT_EQ(stored.serialNumber, 0x54321u) << "the interface keeps its own serial";
    EXPECT_EQ(window->SerialEdit()->text(), "344865");
    EXPECT_NE(sim.GetRecord(), before) << "Yes: the values written";
}

// The USB adapter pulled out and plugged in again: the window keeps its port and goes on.
TEST_F(MainDialogTest, AdapterPulledOutAndPluggedInAgain) {
    Open();
    ASSERT_TRUE(line.Unplug());
    ASSERT_TRUE(WaitFor(
        [&] { return window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text() == "Ping KO!!"; }));
    EXPECT_TRUE(window->Button(kIdCancel)->isEnabled());
    ASSERT_TRUE(line.Replug());
    ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text(), "Ping OK");
    uikit::test::SaveScreenshot(window, "mdbinterface_window_replugged");
    Close();
    EXPECT_EQ(released.calls, 1);
}

TEST_F(MainDialogTest, StartFailureShowsOneMessageAndReleasesTheConnection) {
    sim.Unplug();
    Open(false);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error connecting to device"}));
    EXPECT_EQ(released.calls, 1);
    EXPECT_TRUE(frame.findChildren<CTQ3MDB_MainDialog*>().isEmpty());
}

TEST_F(MainDialogTest, CancelWhileTheWorkerRestsOrTheLineIsSilent) {
    Open();
    Close(); // the worker rests between cycles: the stop wakes it
    EXPECT_EQ(released.calls, 1);

    Open();
    sim.Unplug();
    ASSERT_TRUE(WaitFor([&] { return !window->Button(kIdWrite)->isEnabled(); }));
    Close();
    EXPECT_EQ(released.calls, 2);
}

TEST_F(MainDialogTest, CancelCloseBoxAndCloseWindowsOnASilentLineNeverHoldUpTheWindow) {
    enum class Route { Cancel, CloseBox, CloseWindows };
    int releases = 0;
    for (Route route : {Route::Cancel, Route::CloseBox, Route::CloseWindows}) {
        SCOPED_TRACE(static_cast<int>(route));
        Open();
        // The worker now waits on the line for each reply that does not come.
        sim.Unplug();
        ASSERT_TRUE(WaitFor([&] { return !window->Button(kIdWrite)->isEnabled(); }));
        uikit::test::UiThreadWireCalls wireCalls;
        switch (route) {
        case Route::Cancel:
            window->Button(kIdCancel)->click();
            break;
        case Route::CloseBox:
            window->SubWindow()->close();
            break;
        case Route::CloseWindows:
            EXPECT_TRUE(window->RequestClose());
            break;
        }
        EXPECT_FALSE(window->Button(kIdCancel)->isEnabled()) << "the window is closing";
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_EQ(wireCalls.Calls(), std::vector<std::string>{}) << "on the window's thread";
        EXPECT_EQ(released.calls, ++releases);
        sim.Replug();
    }
}

// A write asked for while the poll cycle holds the interface, with the window's close begun
// before the write's turn came: the write reaches the interface before the window goes, and
// the user hears that it did.
TEST_F(MainDialogTest, AWriteAskedForBeforeTheCloseIsCarriedOutBeforeTheWindowGoes) {
    Open();
    SetCell(1, "0.30");
    boxes.Clear();
    ASSERT_TRUE(WaitFor([&] { return window->BusToken().TryTake(); }));
    window->Button(kIdWrite)->click();
    EXPECT_TRUE(window->RequestClose());
    ASSERT_TRUE(window->IsClosing());
    // Greyed, it says why it is still there.
    EXPECT_EQ(window->Bar()->currentMessage(), "Please wait...");
    uikit::test::SaveScreenshot(window, QStringLiteral("mdbinterface_close_before_write"));
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    ASSERT_EQ(Writes(), 1u) << "the write was dropped";
    EXPECT_EQ(FromDeviceOrder(sim.GetRecord()).coinValues[0], 6);
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"The configuration has been written to the interface."});
    EXPECT_EQ(released.calls, 1);
}

TEST_F(MainDialogTest, HostClosingTheWindowStopsTheWorker) {
    Open();
    window->DestroyWindow();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(released.calls, 1);
}

// Edits the interface never took, across an adapter pulled out after "Error writing
// configuration!": the window reads the interface again only after asking, once, on its
// top-level window; Yes loses the edits, No keeps them on enabled controls for the next Write.
// Without edits it reads the interface back without a word.
namespace {

const QString kAnswersAgainQuestion =
    QStringLiteral("The device answers again.\n\n"
                   "The window holds changes that were not written to the device.\n"
                   "Read the device again now? Yes reads it again: all changes will be lost! "
                   "No keeps them for the next write.");

class EditsAcrossUnplugTest : public MainDialogTest {
protected:
    std::vector<uikit::MessageBoxRequest> Questions() const {
        std::vector<uikit::MessageBoxRequest> out;
        for (const auto& r : boxes.Boxes()) {
            if (r.buttons == uikit::MsgButtons::YesNo) {
                out.push_back(r);
            }
        }
        return out;
    }
    void PullOutAndPlugIn(const MdbInterfaceSim::Record& meanwhile) {
        ASSERT_TRUE(line.Unplug());
        ASSERT_TRUE(WaitFor([&] {
            return window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text() == "Ping KO!!";
        }));
        EXPECT_FALSE(window->Button(kIdWrite)->isEnabled());
        sim.SetRecord(meanwhile);
        ASSERT_TRUE(line.Replug());
        ASSERT_TRUE(WaitFor([&] {
            return window->StatusPane(CTQ3MDB_MainDialog::kPanePing)->text() == "Ping OK";
        }));
    }
};

TEST_F(EditsAcrossUnplugTest, WithoutEditsTheInterfaceIsReadBackWithoutAQuestion) {
    Open();
    auto record = MdbInterfaceSim::FactoryRecord();
    record[11] = 9;
    PullOutAndPlugIn(record);
    ASSERT_TRUE(
        WaitFor([&] { return Cell(1) == "0.45" && window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_TRUE(Questions().empty());
}

TEST_F(EditsAcrossUnplugTest, AfterAFailedWriteTheQuestionComesAndItsAnswerHolds) {
    for (const int answer : {uikit::IDYES, uikit::IDNO}) {
        SCOPED_TRACE(answer == uikit::IDYES ? "Yes" : "No");
        sim.SetRecord(MdbInterfaceSim::FactoryRecord());
        Open();
        boxes.Clear();
        sim.Slave().Script(MdbInterfaceSim::kWriteBlock,
                           {Reply::Nak(), Reply::Nak(), Reply::Nak()});
        TypeCoin(window->Grid(), 1, "1.00");
        window->Button(kIdWrite)->click();
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Error writing configuration!"});
        EXPECT_EQ(Cell(1), "1.00");

        boxes.QueueAnswer(answer);
        auto record = MdbInterfaceSim::FactoryRecord();
        record[11] = 9;
        PullOutAndPlugIn(record);
        ASSERT_TRUE(WaitFor([&] { return !Questions().empty(); }));
        EXPECT_EQ(Questions().front().text, kAnswersAgainQuestion);
        EXPECT_EQ(Questions().front().owner, window->window()) << "raised on the top-level window";
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWrite)->isEnabled(); }));
        uikit::test::SaveScreenshot(window, answer == uikit::IDYES ? "mdbinterface_edits_read_again"
                                                                   : "mdbinterface_edits_kept");
        if (answer == uikit::IDYES) {
            EXPECT_EQ(Cell(1), "0.45") << "read again: the edit is lost";
        } else {
            EXPECT_EQ(Cell(1), "1.00") << "kept on the screen";
            EXPECT_FALSE(window->Grid()->IsItemReadOnly(1, 1));
            const std::size_t writes = Writes();
            window->Button(kIdWrite)->click();
            ASSERT_TRUE(WaitFor(
                [&] { return Writes() > writes && window->Button(kIdWrite)->isEnabled(); }));
            EXPECT_EQ(FromDeviceOrder(sim.GetRecord()).coinValues[0], 20) << "1.00 at 0.05";
        }
        EXPECT_EQ(Questions().size(), 1u);
        Close();
    }
}

// The interface keeps whole base values: what the cell would send is what it shows once left.
TEST_F(EditsAcrossUnplugTest, ACoinValueShowsAsWrittenOnceTheCellIsLeft) {
    Open();
    ASSERT_EQ(window->BaseValueEdit()->text(), "0.05");
    TypeCoin(window->Grid(), 2, "0.07");
    EXPECT_EQ(Cell(2), "0.05");
    TypeCoin(window->Grid(), 3, "t");
    EXPECT_EQ(Cell(3), "T");
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return Writes() == 1 && window->Button(kIdWrite)->isEnabled(); }));
    EXPECT_EQ(FromDeviceOrder(sim.GetRecord()).coinValues[1], 1);
    EXPECT_EQ(Cell(2), "0.05");
    uikit::test::SaveScreenshot(window, "mdbinterface_coin_as_written");
}

} // namespace

namespace {

// Write clicked while the poll holds the line; before the write's turn comes, another interface
// (another serial) is put in. Nothing reaches it; the user hears which interface the write was
// for and which one is there, the edits stay, and the interface on the line is read again,
// offered over them as the other interface it is.
TEST_F(MainDialogTest, AWriteWaitingItsTurnReachesOnlyTheInterfaceItWasFor) {
    Open();
    SetCell(1, "1.25");
    boxes.Clear();
    ASSERT_TRUE(WaitFor([&] { return window->BusToken().TryTake(); })); // as the poll does
    window->Button(kIdWrite)->click();
    TQ3ConfigBlock other = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    other.serialNumber = 0x54321;
    sim.SetRecord(ToDeviceOrder(other));
    const auto before = sim.GetRecord();
    boxes.QueueAnswer(uikit::IDOK);
    boxes.QueueAnswer(uikit::IDNO); // the edits are kept over the other interface's values
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] {
        return Writes() >= 1 ||
               (boxes.Boxes().size() == 2 && window->Button(kIdWrite)->isEnabled());
    }));
    const TQ3ConfigBlock stored = FromDeviceOrder(sim.GetRecord());
    EXPECT_EQ(Writes(), 0u) << "writes " << Writes() << ", stored serial " << stored.serialNumber;
    EXPECT_EQ(sim.GetRecord(), before) << "the other interface was written";
    const std::vector<QString> said = boxes.Texts();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "Nothing was written: the write was for the device with serial 74565, "
                       "and the device connected now has serial 344865.");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_TRUE(said[1].startsWith("A different device has been reconnected!!!\nIt is the device "
                                   "with serial 344865; the window's values are for serial 74565."))
        << said[1].toStdString();
    EXPECT_EQ(Cell(1), "1.25");
    EXPECT_EQ(window->SerialEdit()->text(), "74565");
    uikit::test::SaveScreenshot(window, "mdbinterface_write_found_another_interface");
}

// The host's exit stops the window while the write's answer is on the line, and the interface
// took the block: the exit does not name the write as not completed, and the user hears that
// the configuration was written.
TEST_F(MainDialogTest, AWriteTheInterfaceTookWholeDespiteTheExitsStopIsNotNamed) {
    Open();
    SetCell(1, "0.30");
    boxes.Clear();
    sim.Slave().HoldReply(MdbInterfaceSim::kWriteBlock);
    window->Button(kIdWrite)->click();
    ASSERT_TRUE(WaitFor([&] { return sim.Slave().ReplyHeld(); }));
    window->CloseWindow();
    EXPECT_EQ(window->StopForExit().join(", ").toStdString(), "");
    sim.Slave().ReleaseHeld();
    ASSERT_TRUE(WaitFor([&] { return window->ExitStopSettled(); }));
    EXPECT_EQ(window->TakeExitOutcome().join(", ").toStdString(), "") << "named as not completed";
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(Writes(), 1u);
    EXPECT_EQ(FromDeviceOrder(sim.GetRecord()).coinValues[0], 6);
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"The configuration has been written to the interface."});
    EXPECT_EQ(released.calls, 1);
}

// Another interface (serial 344865) takes the place of the one the write is for (74565) at
// the question before it, or while a send of the block is on the line and goes unanswered
// (the one taken out may have stored it), or none does: nothing more is sent, the other
// interface gets nothing, and the user hears which interface the write was for, which one
// is on the line, and whether the first may hold the block.
TEST_F(MainDialogTest, AnInterfaceSwappedDuringAWriteGetsNothingAndTheUserIsTold) {
    TQ3ConfigBlock other = FromDeviceOrder(MdbInterfaceSim::FactoryRecord());
    other.serialNumber = 0x54321;
    const MdbInterfaceSim::Record recordB = ToDeviceOrder(other);
    const QString sentToOther =
        "The write for the device with serial 74565 was not confirmed, and the device connected "
        "now has serial 344865: nothing more was sent. The device with serial 74565 may hold "
        "part or all of what was sent.";
    struct Case {
        const char* name;
        bool atQuestion; // else while the first send is on the line
        std::optional<MdbInterfaceSim::Record> next;
        bool tookIt;
        QString said;
    };
    const Case cases[] = {
        {"at_question", true, recordB, false,
         "Nothing was written: the write was for the device with serial 74565, and the device "
         "connected now has serial 344865."},
        {"send_lost_other_in", false, recordB, false, sentToOther},
        {"send_taken_other_in", false, recordB, true, sentToOther},
        {"send_lost_none_in", false, std::nullopt, false,
         "The write for the device with serial 74565 was not confirmed, and no device answers "
         "on the line now: nothing more was sent. The device with serial 74565 may hold part or "
         "all of what was sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Replug();
        sim.PlugIn(MdbInterfaceSim::FactoryRecord());
        Open();
        boxes.Clear();
        std::vector<QString> texts;
        const uikit::MessageBoxHook previous =
            uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& r) {
                texts.push_back(r.text);
                if (texts.size() == 1 && c.atQuestion) {
                    sim.PlugIn(recordB); // swapped while the question is up
                    return uikit::IDYES;
                }
                if (texts.size() == 1 || (texts.size() == 2 && c.atQuestion)) {
                    uikit::test::SaveScreenshot(window,
                                                QStringLiteral("mdbinterface_swapped_") + c.name);
                    return uikit::IDOK;
                }
                return uikit::IDNO; // the edits stay over the other interface's values
            });
        if (c.atQuestion) {
            window->BaseValueEdit()->setText("0.10"); // the coin question comes first
        } else {
            SetCell(1, "1.25");
            sim.PullAt(1, c.next, c.tookIt, MdbInterfaceSim::kWriteBlock);
        }
        window->Button(kIdWrite)->click();
        const std::size_t told = c.atQuestion ? 2 : 1;
        const bool settled = WaitFor(
            [&] { return Writes() > 0 || (texts.size() >= told && !window->CommandRunning()); });
        uikit::SetMessageBoxHook(previous);
        ASSERT_TRUE(settled);
        EXPECT_EQ(Writes(), 0u) << "the interface on the line took a write meant for another";
        if (c.next) {
            EXPECT_EQ(sim.GetRecord(), *c.next);
        }
        ASSERT_GE(texts.size(), told);
        EXPECT_EQ(texts[told - 1], c.said) << texts[told - 1].toStdString();
        const std::vector<MdbInterfaceSim::Unit> pulled = sim.Pulled();
        if (!c.atQuestion && c.next) {
            EXPECT_EQ(pulled.back().writes.size(), c.tookIt ? 1u : 0u);
        }
        sim.Replug();
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdCancel)->isEnabled(); }));
        Close();
    }
}

} // namespace
