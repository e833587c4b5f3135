// A price typed on the reader pages and a reader that went silent and answers again, through the
// ModBus reader simulator: the window reads the pages back once the reader answers, but over
// edits not yet written it first asks, once; Yes reads the reader and loses them, No keeps them
// on enabled pages for the next write. Without edits it reads the pages back without a word.
#include "window_fixture.h"

#include "model/KeySystemTextIds.h"
#include "ui/PricePage.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <optional>

#include <gmock/gmock.h>

namespace window_test {
namespace {

using tolvane::CTLNReaderTabDialog_PriceDialog;

const QString kPingOk = QStringLiteral("Ping: OK");
const QString kPingKo = QStringLiteral("Ping: KO!!!");
const QString kQuestion =
    QStringLiteral("The device answers again.\n\n"
                   "The window holds changes that were not written to the device.\n"
                   "Read the device again now? Yes reads it again: all changes will be lost! "
                   "No keeps them for the next write.");

// Answers every Yes/No box with `answer` and every other box with OK, and records them all.
class QuestionAnswer {
public:
    explicit QuestionAnswer(int answer)
        : answer_(answer),
          previous_(uikit::SetMessageBoxHook([this](const uikit::MessageBoxRequest& r) {
              asked_.push_back(r);
              return r.buttons == uikit::MsgButtons::YesNo ? answer_ : uikit::IDOK;
          })) {}
    ~QuestionAnswer() { uikit::SetMessageBoxHook(previous_); }
    // The answer to the questions from now on.
    void SetAnswer(int answer) { answer_ = answer; }
    // Every box so far, questions or not.
    std::size_t Asked() const { return asked_.size(); }

    std::vector<uikit::MessageBoxRequest> Questions() const {
        std::vector<uikit::MessageBoxRequest> out;
        for (const auto& r : asked_) {
            if (r.buttons == uikit::MsgButtons::YesNo) {
                out.push_back(r);
            }
        }
        return out;
    }

private:
    int answer_;
    std::vector<uikit::MessageBoxRequest> asked_;
    uikit::MessageBoxHook previous_;
};

class EditsOverReloadTest : public WindowTest {
protected:
    EditsOverReloadTest() {
        SeedModBusReader(sim);
        sim.SetRegister(reader_map::kPriceManagement, 1);
        sim.SetRegister(reader_map::kCashPrices, 120); // line 1: 1.20
    }

    CTLNReaderTabDialog_PriceDialog* OpenPricePage() {
        window = Open(tolvane::kDeviceModBus, tolvane::LandedPages());
        if (window == nullptr) {
            return nullptr;
        }
        AwaitPagesReloaded(window);
        auto* page = dynamic_cast<CTLNReaderTabDialog_PriceDialog*>(
            window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Price));
        if (page != nullptr) {
            ShowReaderTab(window, page, "keysystem_edits_over_reload_opened");
            AwaitPagesReloaded(window); // a page built now was read with the token
        }
        return page;
    }

    // Types `text` into line 1's cash price as a user does, ending with Enter.
    static void TypePrice(uikit::CGridCtrl& grid, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(grid.EditCell(1, 1));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return grid.GetItemText(1, 1) == text; }));
    }

    // A window on reader 1001 showing its price page, and the mode page's serial field (the page
    // built and read); null where missing.
    struct Opened {
        CTLNReaderTabDialog_PriceDialog* page = nullptr;
        QLineEdit* serial = nullptr;
    };
    Opened OpenReader1001() {
        SetReaderSerial(1001);
        Opened opened;
        opened.page = OpenPricePage();
        QWidget* mode = opened.page != nullptr
                            ? window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode)
                            : nullptr;
        if (mode != nullptr) {
            AwaitPagesReloaded(window); // a page built now was read with the token
            opened.serial =
                qobject_cast<QLineEdit*>(uikit::FindControl(mode, tolvane::mode_page::kSerial));
        }
        return opened;
    }
    void SetReaderSerial(std::uint32_t serial) {
        sim.SetRegister(reader_map::kReaderSerialLow, std::uint16_t(serial & 0xFFFF));
        sim.SetRegister(reader_map::kReaderSerialHigh, std::uint16_t(serial >> 16));
    }
    void SetSilent(bool silent) {
        std::lock_guard lock(sim.Device().Mutex());
        sim.Device().GetFaults().silent = silent;
    }
    // The reader falls silent until the window shows the lost connection; meanwhile its line 1
    // becomes `price` (and its serial `serial`, as another reader put in its place); then it
    // answers again.
    void LoseAndBringBack(std::uint16_t price, std::optional<std::uint32_t> serial = {}) {
        SetSilent(true);
        ASSERT_TRUE(WaitForPing(window, kPingKo));
        EXPECT_FALSE(window->ReaderPage()->WriteAllButton()->isEnabled());
        sim.SetRegister(reader_map::kCashPrices, price);
        if (serial) {
            SetReaderSerial(*serial);
        }
        SetSilent(false);
        ASSERT_TRUE(WaitForPing(window, kPingOk));
    }

    devsim::ModbusReaderSim sim{ports, "COM1"};
    CTolvaneNewDialog* window = nullptr;
};

TEST_F(EditsOverReloadTest, WithoutEditsTheReaderIsReadBackWithoutAQuestion) {
    QuestionAnswer answer(uikit::IDNO);
    CTLNReaderTabDialog_PriceDialog* page = OpenPricePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Grid().GetItemText(1, 1), "1.20");
    LoseAndBringBack(220);
    AwaitPagesReloaded(window);
    ASSERT_TRUE(WaitFor([&] { return page->Grid().GetItemText(1, 1) == "2.20"; }));
    EXPECT_TRUE(answer.Questions().empty());
}

// Synch Time reads nothing back: what was typed stays, on enabled pages.
TEST_F(EditsOverReloadTest, SynchTimeKeepsWhatWasTyped) {
    QuestionAnswer answer(uikit::IDNO);
    CTLNReaderTabDialog_PriceDialog* page = OpenPricePage();
    ASSERT_NE(page, nullptr);
    TypePrice(page->Grid(), "3.40");
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->SynchTimeButton()));
    EXPECT_EQ(page->Grid().GetItemText(1, 1), "3.40");
    EXPECT_TRUE(page->Grid().isEnabled());
    EXPECT_TRUE(window->ReaderPage()->WriteAllButton()->isEnabled());
    EXPECT_TRUE(answer.Questions().empty());
}

// Another reader answers where the one the pages were read from was, over a price typed for the
// first one: the question names it as a different device by both serials; after No the price
// stays typed, and "Write M / P / V" asks before it sends it to this reader: No sends nothing,
// Yes writes it.
TEST_F(EditsOverReloadTest, AnotherReaderIsSaidAsSuchAndAWriteToItIsAskedFirst) {
    SetReaderSerial(1001);
    QuestionAnswer answer(uikit::IDNO);
    CTLNReaderTabDialog_PriceDialog* page = OpenPricePage();
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl& grid = page->Grid();
    TypePrice(grid, "3.40");

    LoseAndBringBack(220, 2002);
    ASSERT_TRUE(WaitFor([&] { return !answer.Questions().empty(); }, kPagesReadLimitMs));
    const QString said = answer.Questions().front().text;
    EXPECT_TRUE(said.startsWith("A different device has been reconnected!!!"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("serial 2002") && said.contains("serial 1001")) << said.toStdString();
    AwaitPagesReloaded(window);
    EXPECT_EQ(grid.GetItemText(1, 1), "3.40") << "No keeps what was typed";

    const std::uint32_t done = window->CommandsDone();
    window->ReaderPage()->WriteAllButton()->click();
    ASSERT_TRUE(WaitFor([&] { return answer.Questions().size() >= 2; })) << "written unasked";
    const QString asked = answer.Questions().at(1).text;
    EXPECT_TRUE(asked.contains("(serial 1001)") && asked.contains("(serial 2002)"))
        << asked.toStdString();
    ASSERT_TRUE(WaitFor([&] { return window->ReaderPage()->WriteAllButton()->isEnabled(); }));
    EXPECT_EQ(window->CommandsDone(), done) << "No sends nothing";
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 220);
    EXPECT_EQ(grid.GetItemText(1, 1), "3.40");
    ShowReaderTab(window, page, "keysystem_edits_for_another_reader");
    // Init Device sends the mode page's serial number: asked the same way, and No sends nothing
    // (its own warning does not come).
    const std::size_t boxesBefore = answer.Asked();
    window->ReaderPage()->InitDeviceButton()->click();
    ASSERT_TRUE(WaitFor([&] { return answer.Questions().size() >= 3; })) << "Init Device unasked";
    EXPECT_EQ(answer.Questions().at(2).text, asked);
    ASSERT_TRUE(WaitFor([&] { return window->ReaderPage()->InitDeviceButton()->isEnabled(); }));
    EXPECT_EQ(window->CommandsDone(), done);
    EXPECT_EQ(answer.Asked(), boxesBefore + 1) << "no other box";

    answer.SetAnswer(uikit::IDYES);
    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 340) << "Yes writes the typed price";
    EXPECT_EQ(answer.Questions().size(), 4u);
    // The values are this reader's now: the next write asks nothing.
    TypePrice(grid, "3.60");
    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 360);
    EXPECT_EQ(answer.Questions().size(), 4u);
}

// A serial typed on the mode page goes to the reader with Write M / P / V: that is this
// reader's new serial, not another reader, once the reader took it, whatever it refused of the
// rest (a price, or a register of the mode page written after the serial). What is left
// unwritten is asked about as a read-back of this reader, and the next write asks nothing.
struct RefusedRegister {
    const char* name;
    std::uint16_t address;
};

void PrintTo(const RefusedRegister& c, std::ostream* os) {
    *os << c.name;
}

class RenamedReaderTest : public EditsOverReloadTest,
                          public ::testing::WithParamInterface<RefusedRegister> {};

TEST_P(RenamedReaderTest, ASerialTheWriteGaveTheReaderIsNoOtherReader) {
    const std::uint16_t refused = GetParam().address;
    QuestionAnswer answer(uikit::IDNO);
    const auto [page, serial] = OpenReader1001();
    ASSERT_NE(serial, nullptr);
    ASSERT_EQ(serial->text(), "1001");
    serial->setText("1002");
    TypePrice(page->Grid(), "3.40");
    const std::uint16_t before = sim.Register(refused);
    sim.RefuseAccess(devsim::ModbusAccess::Write, refused, refused);

    const std::uint32_t done = window->CommandsDone();
    window->ReaderPage()->WriteAllButton()->click();
    ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done; }, kPagesReadLimitMs));
    EXPECT_EQ(sim.Register(reader_map::kReaderSerialLow), 1002);
    EXPECT_EQ(sim.Register(refused), before) << "refused";
    ASSERT_TRUE(WaitFor([&] { return !answer.Questions().empty(); }, kPagesReadLimitMs));
    const QString said = answer.Questions().front().text;
    EXPECT_FALSE(said.contains("different device")) << said.toStdString();
    AwaitPagesReloaded(window);
    EXPECT_EQ(page->Grid().GetItemText(1, 1), "3.40");
    ShowReaderTab(window, page,
                  (std::string("keysystem_renamed_reader_") + GetParam().name).c_str());

    sim.ClearRefusals();
    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 340);
    EXPECT_EQ(sim.Register(reader_map::kReaderSerialLow), 1002);
    ASSERT_EQ(answer.Questions().size(), 1u)
        << "the values are this reader's: " << answer.Questions().back().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Refusals, RenamedReaderTest,
                         ::testing::Values(RefusedRegister{"Price", reader_map::kCashPrices},
                                           RefusedRegister{"RechargeUnit",
                                                           reader_map::kRechargeUnit},
                                           RefusedRegister{"Currency", reader_map::kCurrency}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Yes" to writing the window's values to another reader gives it those values, not the serial
// of the reader they were read from: two readers never carry one serial unless the user typed
// it. A serial typed on the mode page is written as asked.
struct OtherReaderCase {
    const char* name;
    const char* typed; // into the mode page's serial after the question over the edits
    std::uint16_t serial;
};

void PrintTo(const OtherReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteToAnotherReaderTest : public EditsOverReloadTest,
                                 public ::testing::WithParamInterface<OtherReaderCase> {};

TEST_P(WriteToAnotherReaderTest, GivesItOnlyASerialTheUserTyped) {
    const OtherReaderCase& c = GetParam();
    QuestionAnswer answer(uikit::IDNO);
    const auto [page, serial] = OpenReader1001();
    ASSERT_NE(serial, nullptr);
    TypePrice(page->Grid(), "3.40");
    LoseAndBringBack(220, 2002);
    ASSERT_TRUE(WaitFor([&] { return !answer.Questions().empty(); }, kPagesReadLimitMs));
    AwaitPagesReloaded(window);
    EXPECT_EQ(serial->text(), "1001") << "No keeps the values read from reader 1001";
    if (c.typed != nullptr) {
        serial->setText(c.typed);
    }

    answer.SetAnswer(uikit::IDYES);
    WriteAllAndReload(window);
    ASSERT_EQ(answer.Questions().size(), 2u);
    EXPECT_TRUE(answer.Questions().back().text.contains("(serial 2002)"));
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 340) << "Yes writes the typed price";
    EXPECT_EQ(sim.Register(reader_map::kReaderSerialLow), c.serial);
    EXPECT_EQ(serial->text(), QString::number(c.serial)) << "read back";
    ShowReaderTab(window, page, (std::string("keysystem_other_reader_") + c.name).c_str());
    // The values are this reader's now: the next write asks nothing.
    TypePrice(page->Grid(), "3.60");
    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 360);
    EXPECT_EQ(answer.Questions().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Serials, WriteToAnotherReaderTest,
                         ::testing::Values(OtherReaderCase{"KeepsItsOwn", nullptr, 2002},
                                           OtherReaderCase{"Typed", "3003", 3003}),
                         [](const auto& info) { return std::string(info.param.name); });

// Init Device gives a legacy reader the serial typed on the mode page and the pages are read
// back, as ever: the window knows the reader by its new serial, asks nothing, and the next write
// asks nothing either.
class InitDeviceRenameTest : public WindowTest {
protected:
    InitDeviceRenameTest() {
        SeedLegacyReader(sim);
        sim.SetRecord(legacy_cmd::kReadSerial, {0x00, 0x00, 0x03, 0xE9}); // 1001
    }
    std::uint32_t ReaderSerial() const {
        const auto b = sim.Record(legacy_cmd::kReadSerial);
        return b.size() < 4 ? 0 : std::uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    }
    devsim::LegacyReaderSim sim{ports, "COM1"};
};

TEST_F(InitDeviceRenameTest, ASerialInitDeviceGaveTheReaderIsNoOtherReader) {
    QuestionAnswer answer(uikit::IDNO);
    CTolvaneNewDialog* window = Open(tolvane::kDeviceLegacy, tolvane::LandedPages());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPagesShown(window));
    QWidget* mode = window->ReaderPage()->Tabs()->Page(tolvane::PageSlot::Mode);
    ASSERT_NE(mode, nullptr);
    AwaitPagesReloaded(window); // a page built now was read with the token
    const auto field = [&](int id) {
        return qobject_cast<QLineEdit*>(uikit::FindControl(mode, id));
    };
    ASSERT_EQ(field(tolvane::mode_page::kSerial)->text(), "1001");
    field(tolvane::mode_page::kSerial)->setText("1002");

    const std::uint32_t done = window->CommandsDone();
    ASSERT_TRUE(ClickWhenEnabled(window->ReaderPage()->InitDeviceButton()));
    ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done; }, kPagesReadLimitMs));
    EXPECT_EQ(ReaderSerial(), 1002u);
    AwaitPagesReloaded(window);
    EXPECT_EQ(field(tolvane::mode_page::kSerial)->text(), "1002");
    ShowReaderTab(window, mode, "keysystem_init_device_renamed_reader");

    field(tolvane::mode_page::kOperator)->setText("4321");
    WriteAllAndReload(window);
    EXPECT_TRUE(answer.Questions().empty()) << answer.Questions().front().text.toStdString();
    EXPECT_EQ(sim.Record(legacy_cmd::kReadOperator), (devsim::LegacyReaderSim::Bytes{0x10, 0xE1}));
    EXPECT_EQ(ReaderSerial(), 1002u);
}

// How the typed price meets the lost reader: typed while it answered, or sent by a write it never
// received.
enum class Loss { Silence, WriteToSilentReader };

struct Case {
    const char* name;
    Loss loss;
    int answer;
};

class EditsOverReloadAnswerTest : public EditsOverReloadTest,
                                  public ::testing::WithParamInterface<Case> {};

TEST_P(EditsOverReloadAnswerTest, TheQuestionComesOnceAndItsAnswerHolds) {
    const Case& c = GetParam();
    QuestionAnswer answer(c.answer);
    CTLNReaderTabDialog_PriceDialog* page = OpenPricePage();
    ASSERT_NE(page, nullptr);
    uikit::CGridCtrl& grid = page->Grid();
    TypePrice(grid, "3.40");

    if (c.loss == Loss::WriteToSilentReader) {
        SetSilent(true);
        const std::uint32_t done = window->CommandsDone();
        window->ReaderPage()->WriteAllButton()->click();
        ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done; }, kPagesReadLimitMs));
    }
    LoseAndBringBack(220);
    ASSERT_TRUE(WaitFor([&] { return !answer.Questions().empty(); }, kPagesReadLimitMs));
    const uikit::MessageBoxRequest question = answer.Questions().front();
    EXPECT_EQ(question.text, kQuestion);
    EXPECT_EQ(question.owner, window->window()) << "raised on the top-level window";
    EXPECT_TRUE(question.owner->isEnabled());

    AwaitPagesReloaded(window);
    ShowReaderTab(window, page,
                  c.answer == uikit::IDYES ? "keysystem_edits_over_reload_yes"
                                           : "keysystem_edits_over_reload_no");
    if (c.answer == uikit::IDYES) {
        EXPECT_EQ(grid.GetItemText(1, 1), "2.20") << "read again: the edit is lost";
        EXPECT_EQ(sim.Register(reader_map::kCashPrices), 220);
        EXPECT_EQ(answer.Questions().size(), 1u);
        return;
    }
    EXPECT_EQ(grid.GetItemText(1, 1), "3.40") << "kept on the screen";
    EXPECT_TRUE(grid.isEnabled());
    EXPECT_FALSE(grid.IsItemReadOnly(1, 1));
    EXPECT_TRUE(window->ReaderPage()->WriteAllButton()->isEnabled());
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 220);

    WriteAllAndReload(window);
    EXPECT_EQ(sim.Register(reader_map::kCashPrices), 340) << "the next write sends the edit";
    EXPECT_EQ(grid.GetItemText(1, 1), "3.40");
    EXPECT_EQ(answer.Questions().size(), 1u) << "what was written is no unwritten edit";
}

INSTANTIATE_TEST_SUITE_P(Answers, EditsOverReloadAnswerTest,
                         ::testing::Values(Case{"SilenceYes", Loss::Silence, uikit::IDYES},
                                           Case{"SilenceNo", Loss::Silence, uikit::IDNO},
                                           Case{"WriteYes", Loss::WriteToSilentReader,
                                                uikit::IDYES},
                                           Case{"WriteNo", Loss::WriteToSilentReader, uikit::IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace window_test
