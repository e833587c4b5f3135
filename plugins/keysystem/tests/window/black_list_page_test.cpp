// The black-list page in a real key-system window against the reader simulators, offscreen:
// the grid after Read List, Add through the entry dialog, the refusals and their messages,
// Delete on an empty cell, saving and loading the list file, and a read that fails part-way.
#include "black_list_reads.h"
#include "window_fixture.h"

#include "model/BlackListModel.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/BlackListEntryDialog.h"
#include "ui/BlackListPage.h"
#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/file_dialog.h"
#include "uikit/grid_ctrl.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <limits>
#include <map>

#include <gmock/gmock.h>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_BlackListDialog;
using namespace tolvane::black_list_page;
using Serials = std::vector<std::uint32_t>;

// Counts the entry dialogs that show while it lives and cancels each.
class EntryDialogCounter {
public:
    EntryDialogCounter() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<tolvane::CBlackListEntryDialog*>(
                    QApplication::activeModalWidget())) {
                ++shown;
                dialog->reject();
            }
        });
        timer_.start();
    }
    int shown = 0;

private:
    QTimer timer_;
};

class BlackListPageTest : public WindowTest {
protected:
    ~BlackListPageTest() override { uikit::SetFileDialogHook({}); }

    CTLNReaderTabDialog_BlackListDialog* OpenPage(std::uint8_t kind) {
        auto* page =
            OpenOnPage<CTLNReaderTabDialog_BlackListDialog>(kind, tolvane::PageSlot::BlackList);
        window = page != nullptr ? page->Window() : nullptr;
        return page;
    }
    bool Click(CTLNReaderTabDialog_BlackListDialog* page, int id) {
        return ClickAndWait(window, page->Button(id));
    }
    // Types `serial` into the entry dialog of the next Add and presses OK.
    bool AddSerial(CTLNReaderTabDialog_BlackListDialog* page, const QString& serial) {
        WhenDialogShows<tolvane::CBlackListEntryDialog>([serial](auto& dialog) {
            dialog.SerialEdit()->setText(serial);
            dialog.accept();
        });
        return Click(page, kAdd);
    }
    // Adds `serial` until the reader holds `after`: a legacy reader's list is read again before
    // the write, and when a loaded machine made that read fail nothing was written and the page
    // said so; the list is then read and the serial added again. The read-back after the write
    // is read again the same way.
    template <class Sim>
    void AddUntilWritten(CTLNReaderTabDialog_BlackListDialog* page, Sim& sim, const QString& serial,
                         const Serials& after) {
        for (int attempt = 0; attempt < 10 && sim.BlackList() != after; ++attempt) {
            boxes.Clear();
            ASSERT_TRUE(AddSerial(page, serial));
            if (sim.BlackList() != after) {
                ASSERT_EQ(boxes.Texts(), std::vector<QString>{kReadFailedText});
                boxes.Clear();
                ASSERT_TRUE(ReadListWhole(window, page, boxes));
            }
        }
        ASSERT_EQ(sim.BlackList(), after);
        ASSERT_TRUE(ReadAgainIfTheReadBackFailed(window, page, boxes));
    }
    static std::vector<bool> ButtonStates(CTLNReaderTabDialog_BlackListDialog* page) {
        std::vector<bool> states;
        for (int id : {kAdd, kDelete, kRead, kEmpty, kLoad, kSave, kWrite}) {
            states.push_back(page->Button(id)->isEnabled());
        }
        return states;
    }

    // A read of the list that fails after three entries (`failFourthRead`) shows no list and
    // says so; Add is refused without its entry dialog and writes nothing (a legacy reader
    // would have taken the serial at entry 4, over 504), until a read completes.
    template <class Sim>
    void FailedReadShowsNoList(std::uint8_t kind, Sim& sim,
                               const std::function<void()>& failFourthRead,
                               const std::function<void()>& clearFault, const char* screenshot) {
        Serials serials;
        for (std::uint32_t i = 1; i <= 8; ++i) {
            serials.push_back(500 + i);
        }
        sim.SetBlackList(serials);
        CTLNReaderTabDialog_BlackListDialog* page = OpenPage(kind);
        ASSERT_NE(page, nullptr);
        // Only the page reads the list, so the fourth read of an entry is the page's.
        failFourthRead();
        ASSERT_TRUE(Click(page, kRead));
        EXPECT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
        EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error reading from device!"}));
        EXPECT_EQ(page->Grid()->GetItemText(1, 1), "");
        EXPECT_EQ(page->Grid()->GetItemText(3, 1), "");
        EXPECT_EQ(ButtonStates(page),
                  (std::vector<bool>{false, false, true, false, true, false, false}));
        QApplication::processEvents();
        uikit::test::SaveScreenshot(window, screenshot);

        {
            EntryDialogCounter dialogs;
            boxes.Clear();
            const std::uint32_t done = window->CommandsDone();
            page->OnAddSerial(); // the button is grey; the handler still refuses
            ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty() || dialogs.shown > 0; }));
            EXPECT_EQ(dialogs.shown, 0);
            EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Error reading from device!"}));
            EXPECT_EQ(window->CommandsDone(), done);
            EXPECT_EQ(sim.BlackList(), serials);
        }

        clearFault();
        boxes.Clear();
        ASSERT_TRUE(ReadListWhole(window, page, boxes));
        EXPECT_EQ(page->Grid()->GetItemText(8, 1), "508");
        serials.push_back(9999);
        AddUntilWritten(page, sim, "9999", serials);
        EXPECT_EQ(page->Grid()->GetItemText(9, 1), "9999");
        EXPECT_TRUE(boxes.Texts().empty());
    }

    testsupport::TempDir dir;
    CTolvaneNewDialog* window = nullptr;
};

TEST_F(BlackListPageTest, ModBusListOf25FillsTwoColumns) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    Serials serials;
    for (std::uint32_t i = 1; i <= 25; ++i) {
        serials.push_back(i == 3 ? 0x80000000u + i : 70000 + i);
    }
    sim.SetBlackList(serials);
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // Before any read: Read, Load and Save only.
    EXPECT_EQ(ButtonStates(page),
              (std::vector<bool>{false, false, true, false, true, true, false}));
    ASSERT_TRUE(Click(page, kRead));
    uikit::CGridCtrl* grid = page->Grid();
    EXPECT_EQ(grid->GetColumnCount(), 6);
    EXPECT_EQ(grid->GetRowCount(), 21);
    EXPECT_EQ(grid->GetItemText(0, 0), "Row / Column");
    EXPECT_EQ(grid->GetItemText(1, 1), "70001");
    EXPECT_EQ(grid->GetItemText(3, 1), "2147483651");
    EXPECT_EQ(grid->GetItemText(20, 1), "70020");
    EXPECT_EQ(grid->GetItemText(1, 2), "70021");
    EXPECT_EQ(grid->GetItemText(5, 2), "70025");
    EXPECT_EQ(grid->GetItemText(6, 2), "");
    EXPECT_EQ(ButtonStates(page), (std::vector<bool>{true, true, true, true, true, true, false}));
    EXPECT_TRUE(page->StatusLabel()->text().isEmpty());
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_black_list_page_25_serials");

    // 0xFFFFFFFF would end the reader's list: refused, nothing written.
    const std::uint32_t done = window->CommandsDone();
    WhenDialogShows<tolvane::CBlackListEntryDialog>([](auto& dialog) {
        dialog.SerialEdit()->setText("4294967295");
        dialog.accept();
    });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kAdd)));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(window->CommandsDone(), done);
    EXPECT_THAT(boxes.Texts().back().toStdString(), testing::HasSubstr("end of the reader"));
    EXPECT_EQ(sim.BlackList(), serials);

    // Delete the focus cell's serial: row 2 of column 2 is entry 22.
    grid->SetFocusCell(2, 2);
    ASSERT_TRUE(Click(page, kDelete));
    serials.erase(serials.begin() + 21);
    EXPECT_EQ(sim.BlackList(), serials);
    EXPECT_EQ(grid->GetItemText(2, 2), "70023");
}

// A close while the page reads the reader's list, by Read List or after Add, stops the read at
// its next entry: the window goes long before a slow reader (each entry's command done only
// after fifteen polls of it) has given its whole list, and the Add itself reached the reader.
TEST_F(BlackListPageTest, AClosedWindowStopsReadingTheListAtItsNextEntry) {
    enum class Work { ReadList, AddThenReadBack };
    for (const Work work : {Work::ReadList, Work::AddThenReadBack}) {
        SCOPED_TRACE(work == Work::ReadList ? "Read List" : "Add, then the read back");
        devsim::ModbusReaderSim sim(ports, "COM1");
        SeedModBusReader(sim);
        Serials serials;
        for (std::uint32_t i = 1; i <= 60; ++i) {
            serials.push_back(800 + i);
        }
        sim.SetBlackList(serials);
        CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceModBus);
        ASSERT_NE(page, nullptr);
        if (work == Work::AddThenReadBack) {
            ASSERT_TRUE(Click(page, kRead)); // Add needs the reader's whole list first
            WhenDialogShows<tolvane::CBlackListEntryDialog>([](auto& dialog) {
                dialog.SerialEdit()->setText("9999");
                dialog.accept();
            });
        }
        QPointer<CTolvaneNewDialog> open = window;
        sim.SetCommandCompletion(devsim::CommandCompletion::AfterPolls, 15);
        const int before = sim.CommandCount(reader_map::kCmdReadBlackList);
        ASSERT_TRUE(ClickWhenEnabled(page->Button(work == Work::ReadList ? kRead : kAdd)));
        ASSERT_TRUE(
            WaitFor([&] { return sim.CommandCount(reader_map::kCmdReadBlackList) >= before + 2; },
                    kPagesReadLimitMs));
        QApplication::processEvents();
        uikit::test::SaveScreenshot(window, "keysystem_black_list_reading_before_close");
        const int atClose = sim.CommandCount(reader_map::kCmdReadBlackList);
        window->CancelButton()->click();
        ASSERT_TRUE(WaitFor([&] { return open.isNull(); }, kPagesReadLimitMs));
        window = nullptr;
        // The entry on the line at the close may end; a read that went on would ask for all 60.
        EXPECT_LE(sim.CommandCount(reader_map::kCmdReadBlackList), atClose + 1);
        if (work == Work::AddThenReadBack) {
            EXPECT_EQ(sim.BlackList().back(), 9999u) << "the Add did not reach the reader";
        }
    }
}

TEST_F(BlackListPageTest, LegacyOneColumnRefusesThe21stAndIgnoresEmptyCells) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    Serials serials;
    for (std::uint32_t i = 1; i <= 19; ++i) {
        serials.push_back(500 + i);
    }
    sim.SetBlackList(serials);
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    // Each read of the list (the page's, and the read-back after a change) is read again when
    // the loaded machine made the simulator miss an exchange.
    ASSERT_TRUE(ReadListWhole(window, page, boxes));
    EXPECT_EQ(page->Grid()->GetColumnCount(), 2);
    serials.push_back(9999);
    AddUntilWritten(page, sim, "9999", serials);
    EXPECT_EQ(page->Grid()->GetItemText(20, 1), "9999");
    EXPECT_TRUE(boxes.Texts().empty());

    ASSERT_TRUE(ClickWhenEnabled(page->Button(kAdd)));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"Black List already FULL! Delete some item first."}));

    // No focus cell: a message; the header: a message.
    boxes.Clear();
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kDelete)));
    ASSERT_TRUE(WaitFor([&] { return boxes.Texts().size() == 1; }));
    EXPECT_EQ(boxes.Texts().back(), "Select the serial on the grid first!");
    EXPECT_EQ(sim.BlackList(), serials);

    // Empty's own read of the list, or a deletion's read-back, that failed leaves entries on
    // the reader and says so: the list is read and emptied again.
    for (int attempt = 0; attempt < 10 && !sim.BlackList().empty(); ++attempt) {
        boxes.Clear();
        ASSERT_TRUE(Click(page, kEmpty));
        if (!sim.BlackList().empty()) {
            ASSERT_FALSE(boxes.Texts().empty()) << "entries left without a word";
            boxes.Clear();
            ASSERT_TRUE(ReadListWhole(window, page, boxes));
        }
    }
    EXPECT_EQ(sim.BlackList(), Serials{});
    ASSERT_TRUE(ReadAgainIfTheReadBackFailed(window, page, boxes));
    EXPECT_TRUE(boxes.Texts().empty());
    boxes.Clear();
    page->OnEmptyList(); // the button is grey now; the handler still refuses
    ASSERT_TRUE(WaitFor([&] { return boxes.Texts().size() == 1; }));
    EXPECT_EQ(boxes.Texts().back(), "Black List is empty!");
    EXPECT_EQ(ButtonStates(page),
              (std::vector<bool>{true, false, true, false, true, false, false}));
}

// The legacy reader gained 504 after the page read {501, 502, 503}: Delete of 502 would move
// the page's copy down over it. Nothing is written; the page says the list changed on the
// reader and shows the list it holds now.
TEST_F(BlackListPageTest, LegacyDeleteFromAStaleListWritesNothingAndReadsAgain) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetBlackList({501, 502, 503});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, kRead));
    ASSERT_EQ(page->Grid()->GetItemText(3, 1), "503");
    sim.SetBlackList({501, 502, 503, 504});
    page->Grid()->SetFocusCell(2, 1);
    boxes.Clear();
    ASSERT_TRUE(Click(page, kDelete));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"The black list changed on the reader since it was read: "
                                    "nothing was written.\nThe page shows the list the reader "
                                    "holds now."}));
    EXPECT_EQ(sim.BlackList(), (Serials{501, 502, 503, 504}));
    EXPECT_EQ(page->Grid()->GetItemText(4, 1), "504");
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_black_list_changed_on_reader");

    // Read as it is now, the list is the one shown: Delete goes through, without a message.
    boxes.Clear();
    page->Grid()->SetFocusCell(2, 1);
    ASSERT_TRUE(Click(page, kDelete));
    EXPECT_EQ(sim.BlackList(), (Serials{501, 503, 504}));
    EXPECT_TRUE(boxes.Texts().empty());
}

// Add waits for the bus token before its entry dialog (a legacy reader's poll cycle holds it
// through a key probe of seconds): meanwhile the wait cursor shows, and it goes once the
// dialog can open.
TEST_F(BlackListPageTest, AddShowsTheWaitCursorUntilItsDialogCanOpen) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetBlackList({501});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, kRead));
    // The test holds the token and Add can be pressed.
    QPushButton* add = page->Button(kAdd);
    ASSERT_TRUE(TakeTokenWhileEnabled(window, add));
    EntryDialogCounter dialogs;
    add->click();
    QApplication::processEvents();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(dialogs.shown, 0);
    window->BusToken().Release();
    // A poll cycle may take the token first and probe for a key for seconds.
    ASSERT_TRUE(WaitFor([&] { return dialogs.shown == 1; }, kPagesReadLimitMs));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(sim.BlackList(), Serials{501});
}

TEST_F(BlackListPageTest, DeleteOnAnEmptyCellDoesNothing) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetBlackList({11, 22});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, kRead));
    page->Grid()->SetFocusCell(5, 1);
    const std::uint32_t done = window->CommandsDone();
    sim.ClearExchanges();
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kDelete)));
    // The handler ran (Load and Save enabled, Write disabled) without a command or a message.
    ASSERT_TRUE(WaitFor([&] { return page->Button(kSave)->isEnabled(); }));
    QApplication::processEvents();
    EXPECT_EQ(window->CommandsDone(), done);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(sim.BlackList(), (Serials{11, 22}));
}

TEST_F(BlackListPageTest, SaveLoadAndWriteWholeList) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetBlackList({0xFFFFFFFEu, 12});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, kRead));

    std::vector<uikit::FileDialogRequest> requests;
    const std::string saved = dir.File("BlackList.txt");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest& r) {
        requests.push_back(r);
        return std::optional<QString>(QString::fromStdString(saved));
    });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kSave)));
    ASSERT_TRUE(WaitFor([&] { return !page->Button(kSave)->isEnabled(); }));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].defaultExtension, "txt");
    EXPECT_EQ(requests[0].defaultName, "BlackList");
    EXPECT_EQ(requests[0].title, "Save file as...");
    EXPECT_EQ(testsupport::ReadWholeFile(saved), "2\r\n4294967294\r\n12\r\n");

    // A file with a bad line is refused whole, naming the line.
    const std::string bad = dir.File("bad.txt");
    testsupport::WriteWholeFile(bad, "3\r\n5\r\n6\r\n0\r\n");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        return std::optional<QString>(QString::fromStdString(bad));
    });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kLoad)));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_THAT(boxes.Texts().back().toStdString(), testing::StartsWith("Line 4 of"));
    EXPECT_FALSE(page->Button(kWrite)->isEnabled());
    EXPECT_EQ(page->Grid()->GetItemText(1, 1), "4294967294");

    const std::string good = dir.File("good.txt");
    testsupport::WriteWholeFile(good, "2\r\n5\r\n6\r\n");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        return std::optional<QString>(QString::fromStdString(good));
    });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kLoad)));
    ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }));
    EXPECT_EQ(page->Grid()->GetItemText(1, 1), "5");
    EXPECT_EQ(ButtonStates(page),
              (std::vector<bool>{false, false, true, false, true, false, true}));
    ASSERT_TRUE(Click(page, kWrite));
    EXPECT_EQ(sim.BlackList(), (Serials{0xFFFFFFFEu, 12, 5, 6}));
    EXPECT_EQ(page->Grid()->GetItemText(4, 1), "6");
    EXPECT_EQ(ButtonStates(page), (std::vector<bool>{true, true, true, true, true, false, false}));
}

// Ten serials loaded and written onto a ModBus reader with room for two more: it takes two and
// refuses the third, the write ends there, and the page names the serial refused and says that
// the ones after it were not sent. The reader's room is small so
// the write is a few exchanges, not hundreds that a loaded machine could stretch past the
// replies' time-out.
TEST_F(BlackListPageTest, WriteWholeListSaysHowManyTheReaderRefused) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetBlackListCapacity(6);
    sim.SetBlackList({1, 2, 3, 4});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    std::string text = "10\r\n";
    for (int i = 1; i <= 10; ++i) {
        text += std::to_string(5000 + i) + "\r\n";
    }
    const std::string file = dir.File("ten.txt");
    testsupport::WriteWholeFile(file, text);
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        return std::optional<QString>(QString::fromStdString(file));
    });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kLoad)));
    ASSERT_TRUE(WaitFor([&] { return page->Button(kWrite)->isEnabled(); }));
    boxes.Clear();
    ASSERT_TRUE(Click(page, kWrite));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"Entry 3 (serial 5003) was not written: the reader did not "
                                    "take it. The 7 serials after it were not sent."}));
    EXPECT_EQ(sim.BlackList(), (Serials{1, 2, 3, 4, 5001, 5002}));
    EXPECT_EQ(page->Grid()->GetItemText(5, 1), "5001");
    EXPECT_EQ(page->Grid()->GetItemText(6, 1), "5002");
    EXPECT_EQ(page->Grid()->GetItemText(7, 1), "");
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_black_list_whole_list_refused");
}

// A ModBus reader that stops answering as Write Whole List begins: the write ends at the first
// serial the reader does not take (each one more would wait out the line's time-out for
// nothing), and one message says what became of the list.
TEST_F(BlackListPageTest, WriteWholeListOnASilentReaderStopsAtTheFirstSerialAndSaysOneThing) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceModBus);
    ASSERT_NE(page, nullptr);
    // Each serial's high word names it on the wire: the first request of its write.
    const Serials serials{0x00010001u, 0x00020002u, 0x00030003u};
    const std::string file = dir.File("three.txt");
    testsupport::WriteWholeFile(file, "3\r\n65537\r\n131074\r\n196611\r\n");
    uikit::SetFileDialogHook([&](const uikit::FileDialogRequest&) {
        return std::optional<QString>(QString::fromStdString(file));
    });
    ASSERT_TRUE(ClickWhenEnabled(page->Button(kLoad)));
    QAbstractButton* write = page->Button(kWrite);
    // The reader falls silent while the test holds the token, before the write's first request.
    ASSERT_TRUE(TakeTokenWhileEnabled(window, write));
    sim.InjectFault(devsim::ModbusFault::DropReply, std::numeric_limits<int>::max());
    sim.ClearRequests();
    boxes.Clear();
    const std::uint32_t done = window->CommandsDone();
    write->click();
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done; }, kPagesReadLimitMs));
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_black_list_write_silent_reader");

    std::map<std::uint16_t, int> sent; // requests per serial's high word
    for (const devsim::ModbusRequest& r : sim.Requests()) {
        if (r.function == 0x06 && r.address == reader_map::kCommandData + 1) {
            ++sent[r.word];
        }
    }
    EXPECT_GT(sent[1], 0) << "the first serial was not tried";
    EXPECT_EQ(sent[2], 0) << "a serial after the first one not taken was tried";
    EXPECT_EQ(sent[3], 0) << "a serial after the first one not taken was tried";
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"Entry 1 (serial 65537) may not have been written, and the "
                                    "reader's list could not be read back. The 2 serials after "
                                    "it were not sent."}));
    sim.ClearFaults();
}

// Empty List on a legacy reader that stops answering once Empty has read what to delete: the
// first deletion is not answered, nothing more is sent, the list cannot be read back, and one
// message says so.
TEST_F(BlackListPageTest, EmptyListOnAReaderGoneSilentAfterItsReadSaysOneThing) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetBlackList({501, 502});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ReadListWhole(window, page, boxes));
    ASSERT_EQ(page->Grid()->GetItemText(2, 1), "502");
    // Only the page reads the list: Empty's own read (two entries and the end mark) passes.
    sim.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    legacy_cmd::kWriteBlackList);
    sim.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    legacy_cmd::kReadBlackList, 3);
    boxes.Clear();
    ASSERT_TRUE(Click(page, kEmpty));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<QString>{"2 of 2 serials may not have been deleted, and the reader's "
                                    "list could not be read back."}));
    // The reader may have carried out the deletion it did not answer; the one after it was not
    // sent.
    ASSERT_FALSE(sim.BlackList().empty());
    EXPECT_EQ(sim.BlackList().front(), 501u);
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_black_list_empty_silent_reader");
    sim.ClearFaults();
}

TEST_F(BlackListPageTest, LegacyReadFailingPartWayShowsNoList) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    FailedReadShowsNoList(
        tolvane::kDeviceLegacy, sim,
        [&] {
            sim.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                            tolvane::legacy_cmd::kReadBlackList, 3);
        },
        [&] { sim.ClearFaults(); }, "keysystem_black_list_page_read_failed");
}

TEST_F(BlackListPageTest, ModBusReadFailingPartWayShowsNoList) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    FailedReadShowsNoList(
        tolvane::kDeviceModBus, sim,
        [&] {
            sim.ForceCommandResult(devsim::modbus_reader::kResultFailed,
                                   devsim::modbus_reader::Command::ReadBlackList, 3);
        },
        [&] { sim.ForceCommandResult(std::nullopt); },
        "keysystem_black_list_page_modbus_read_failed");
}

// Empty List empties the reader's list as the reader holds it, not the page's copy: a serial
// the ModBus reader gained since the page read the list goes too. A reader that keeps serials
// (a legacy reader that does not take the deletes) is named with how many it still holds.
TEST_F(BlackListPageTest, EmptyListEmptiesWhatTheReaderHoldsAndSaysWhatRemains) {
    {
        devsim::ModbusReaderSim sim(ports, "COM1");
        SeedModBusReader(sim);
        sim.SetBlackList({5, 6});
        CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceModBus);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Click(page, kRead));
        ASSERT_EQ(page->Grid()->GetItemText(2, 1), "6");
        sim.SetBlackList({5, 6, 7}); // a configuration key added 7 meanwhile
        boxes.Clear();
        ASSERT_TRUE(Click(page, kEmpty));
        EXPECT_EQ(sim.BlackList(), Serials{}) << "the serial gained since the read stays";
        EXPECT_EQ(page->Grid()->GetItemText(1, 1), "");
        EXPECT_TRUE(boxes.Texts().empty());
        window->CancelButton()->click();
        ASSERT_TRUE(WaitFor([&] { return PortIsFree(); }));
    }
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    sim.SetBlackList({501, 502});
    CTLNReaderTabDialog_BlackListDialog* page = OpenPage(tolvane::kDeviceLegacy);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Click(page, kRead));
    ASSERT_EQ(page->Grid()->GetItemText(2, 1), "502");
    // Every write of the list is dropped unanswered and not carried out.
    sim.InjectFault(devsim::LegacyFault::WrongParameterCount, devsim::LegacyReaderSim::kAlways,
                    legacy_cmd::kWriteBlackList);
    boxes.Clear();
    ASSERT_TRUE(Click(page, kEmpty));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"The list was not emptied: the reader still "
                                                   "holds 2 serials."}));
    EXPECT_EQ(sim.BlackList(), (Serials{501, 502}));
    EXPECT_EQ(page->Grid()->GetItemText(2, 1), "502") << "the page shows what the reader holds";
    QApplication::processEvents();
    uikit::test::SaveScreenshot(window, "keysystem_black_list_not_emptied");
}

} // namespace
} // namespace window_test
