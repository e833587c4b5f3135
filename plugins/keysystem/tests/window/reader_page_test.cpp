// The window's frame with small test pages: which pages are shown, the order in which the poll
// cycle reads and shows them, and the reader page's buttons (Write M / P / V, Synch Time, Init
// Device) with the bus token keeping the poll cycle off the wire while they run. The readers
// are the simulators; the pages record what they are asked.
#include "test_pages.h"
#include "window_fixture.h"

#include "ui/TLNReaderTabCtrl.h"
#include "ui/TLNReaderTabDialog.h"
#include "ui/TLNTabCtrl.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/ui_thread_wire_calls.h"

#include <pluginsupport/TransponderBanks.h>

#include <gmock/gmock.h>

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace window_test;
using testing::Contains;
using testing::Each;
using testing::Eq;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using tolvane::CTolvaneNewDialog;
using uikit::test::UiThreadWireCalls;

QStringList TabTexts(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) {
        texts << tabs->tabText(i);
    }
    return texts;
}

// A validator page whose write takes longer than several poll cycles: four reads of the
// enabled keys, a rest after each.
void SlowValidatorWrite(tolvane::CProtocolManager& manager) {
    for (int i = 0; i < 4; ++i) {
        std::uint16_t keys = 0;
        manager.ReadEnabledKeys(&keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

class ReaderPageTest : public WindowTest {
protected:
    // The frame's operations reach every page: each is built from the start.
    ReaderPageTest() { buildAllPages = true; }
    // The windows' workers use the pages' models and the settings: they close before these go.
    ~ReaderPageTest() override { host.reset(); }
    CTolvaneNewDialog* OpenLoaded(std::uint8_t kind) { return OpenLoaded(kind, pages.Factories()); }
    // Opens a window with `set` and waits until its pages show. A window that could not
    // identify the reader as it came up (every reply late on a loaded machine) says so and
    // goes by itself; it is opened again, as a user would: no test here is about that first
    // identification. Null (and a failure) when it never comes up.
    CTolvaneNewDialog* OpenLoaded(std::uint8_t kind, const tolvane::CTLNPageSet& set) {
        constexpr int kOpenings = 5;
        for (int opening = 0; opening < kOpenings; ++opening) {
            const int releasedBefore = released.calls;
            QPointer<CTolvaneNewDialog> window = Open(kind, set);
            if (!window.isNull()) {
                window->SetPluginSettings(&settings);
                const bool loaded = WaitFor(
                    [&] {
                        return window.isNull() ||
                               (window->Poll().pagesLoaded &&
                                window->ReaderPage()->WriteAllButton()->isEnabled());
                    },
                    kPagesReadLimitMs);
                if (!window.isNull()) {
                    EXPECT_TRUE(loaded);
                    return window;
                }
            }
            // Gone: once it has given the port back, what it left is forgotten.
            EXPECT_TRUE(WaitFor([&] { return released.calls > releasedBefore; }));
            released.calls = releasedBefore;
            pages.journal.Clear();
            boxes.Clear();
        }
        ADD_FAILURE() << "the window never identified the reader";
        return nullptr;
    }
    // Lets the poll cycle read the pages back after a button cleared the reload flag.
    void AwaitReload(CTolvaneNewDialog* window) {
        ASSERT_TRUE(WaitFor([&] {
            return window->Poll().pagesLoaded &&
                   window->ReaderPage()->WriteAllButton()->isEnabled();
        }));
    }

    TestPageSet pages;
    TestSettings settings;
};

TEST_F(ReaderPageTest, OnlyThePagesThePluginHasAreShown) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    tolvane::CTLNPageSet all = pages.Factories();
    tolvane::CTLNPageSet some;
    some.pages[tolvane::PageSlot::Price] = all.pages[tolvane::PageSlot::Price];
    some.pages[tolvane::PageSlot::Audit] = all.pages[tolvane::PageSlot::Audit];
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, some);
    EXPECT_EQ(TabTexts(window->PageTab()), QStringList{"Reader"});
    EXPECT_EQ(TabTexts(window->ReaderPage()->Tabs()), (QStringList{"Price", "Audit"}));
}

TEST_F(ReaderPageTest, FirstGoodCycleReadsOnTheWorkerAndShowsInOrder) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    EXPECT_EQ(TabTexts(window->PageTab()), (QStringList{"Transponder Key", "Reader"}));
    EXPECT_EQ(TabTexts(window->ReaderPage()->Tabs()),
              (QStringList{"Mode", "Price", "Black List", "Validators", "Audit"}));
    EXPECT_THAT(pages.journal.Starting("read"),
                ElementsAre("read mode", "read price", "read validators", "read audit"));
    EXPECT_THAT(
        pages.journal.Starting("show"),
        ElementsAre("show mode", "show price", "show blacklist", "show validators", "show audit"));
    // Every model learns the reader's sizes and version before it is read.
    for (const char* page : {"key", "mode", "price", "blacklist", "validators", "audit"}) {
        EXPECT_THAT(pages.journal.Entries(),
                    Contains(std::string("data lines 50 columns 5 firmware 519 ") + page));
    }
    // The key page as the window comes up, the reader pages for the reader identified.
    EXPECT_THAT(pages.journal.Starting("init"),
                ElementsAre("init key", "init mode", "init price", "init blacklist", "init audit"));
    ASSERT_TRUE(WaitFor([&] { return pages.priceModel->lastDecimals == 2; }));
    EXPECT_EQ(pages.auditModel->lastDecimals, 2);
    EXPECT_EQ(pages.keyModel->lastDecimals, 2);
    EXPECT_TRUE(window->CancelButton()->isEnabled());
    EXPECT_TRUE(window->ReaderPage()->InitDeviceButton()->isEnabled());
    EXPECT_FALSE(window->ReaderPage()->FirmwareUpdateButton()->isEnabled());
    EXPECT_TRUE(window->ReaderPage()->FirmwareUpdateButton()->isHidden());
    uikit::test::SaveScreenshot(window, "keysystem_window_test_pages");
}

TEST_F(ReaderPageTest, ShowingStopsAtTheFirstPageThatFails) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    pages.scripts["price"].shows = false;
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    EXPECT_THAT(pages.journal.Starting("show"), ElementsAre("show mode", "show price"));
    EXPECT_TRUE(window->ConfigurationButton()->isEnabled());
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
}

TEST_F(ReaderPageTest, APageThatCannotBeReadKeepsThePagesDisabledAndTriesAgain) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    pages.scripts["validators"].reads = false;
    CTolvaneNewDialog* window = Open(tolvane::kDeviceModBus, pages.Factories());
    ASSERT_TRUE(WaitFor([&] { return pages.journal.Starting("read audit").size() >= 2; }));
    // All four are read every time, whatever one of them answered.
    EXPECT_THAT(pages.journal.Starting("show"), IsEmpty());
    EXPECT_FALSE(window->ReaderPage()->WriteAllButton()->isEnabled());
    pages.scripts["validators"].reads = true;
    ASSERT_TRUE(WaitFor([&] { return window->ReaderPage()->WriteAllButton()->isEnabled(); }));
}

TEST_F(ReaderPageTest, WriteAllWritesThreePagesStoresAndReadsBack) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    pages.journal.Clear();
    const std::uint32_t done = window->CommandsDone();
    window->ReaderPage()->WriteAllButton()->click();
    // From the click on, the page's buttons are off and the window says so.
    EXPECT_EQ(window->StatusTextLabel()->text(), "Please wait...");
    // Cancel stays usable: a close waits for the write and says how it ended.
    EXPECT_TRUE(window->CancelButton()->isEnabled());
    EXPECT_FALSE(window->ReaderPage()->WriteAllButton()->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done; }));
    EXPECT_THAT(pages.journal.Starting("collect"),
                ElementsAre("collect mode", "collect price", "collect validators"));
    EXPECT_THAT(pages.journal.Starting("write"),
                ElementsAre("write mode", "write price", "write validators"));
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 1);
    AwaitReload(window);
    // The pages are read back after the write.
    const std::vector<std::string> entries = pages.journal.Entries();
    const auto lastWrite = std::find(entries.begin(), entries.end(), "write validators");
    std::vector<std::string> after;
    for (auto it = lastWrite; it != entries.end(); ++it) {
        if (it->rfind("read", 0) == 0) {
            after.push_back(*it);
        }
    }
    EXPECT_THAT(after, ElementsAre("read mode", "read price", "read validators", "read audit"));
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    EXPECT_TRUE(window->CancelButton()->isEnabled());
}

TEST_F(ReaderPageTest, NoPollTrafficInsideAButtonsOperation) {
    // The validator page's write takes longer than several poll cycles; the legacy reader's
    // transcript must show its requests as one block, with the poll's reads of the currency
    // (21) and the identity (1) only before and after it.
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    pages.scripts["validators"].write = SlowValidatorWrite;
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceLegacy);
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->WriteAllButton()));
    AwaitReload(window);

    std::vector<std::uint8_t> commands = sim.Commands();
    const auto first = std::find(commands.begin(), commands.end(), legacy_cmd::kReadEnabledKeys);
    const auto last = std::find(commands.rbegin(), commands.rend(), legacy_cmd::kReadEnabledKeys);
    ASSERT_NE(first, commands.end());
    const std::vector<std::uint8_t> inside(first, last.base());
    EXPECT_EQ(inside, std::vector<std::uint8_t>(4, legacy_cmd::kReadEnabledKeys));
    EXPECT_THAT(std::vector<std::uint8_t>(last.base(), commands.end()),
                Contains(legacy_cmd::kReadCurrency))
        << "the poll goes on after the operation";
}

TEST_F(ReaderPageTest, SynchTimeSetsTheClockAndKeepsTheModePageValues) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetClock({0, 0, 0, 1, 1, 0});
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    tolvane::CModeValues& v = pages.modeModel->Values();
    v.currencyDecimals = 2;
    v.maxRecharge = 150;
    v.baseValue = 5;
    v.rechargeUnit = 200;
    v.bailValue = 50;
    pages.journal.Clear();

    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->SynchTimeButton()));

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::array<std::uint8_t, 6> clock = sim.Clock();
    EXPECT_EQ(window->OutcomeLabel()->text(), "The reader's clock was set to the PC's time.");
    EXPECT_EQ(clock[3], local.tm_mday);
    EXPECT_EQ(clock[4], local.tm_mon + 1);
    EXPECT_EQ(clock[5], local.tm_year + 1900 - 2000);
    EXPECT_EQ(v.maxRecharge, 150u);
    EXPECT_EQ(v.baseValue, 5u);
    EXPECT_EQ(v.rechargeUnit, 200u);
    EXPECT_EQ(v.bailValue, 50u);
    EXPECT_THAT(
        pages.journal.Starting("show"),
        ElementsAre("show mode", "show price", "show blacklist", "show validators", "show audit"));
    EXPECT_TRUE(window->Poll().pagesLoaded) << "Synch Time reads nothing back";
    EXPECT_TRUE(window->ReaderPage()->SynchTimeButton()->isEnabled());
}

TEST_F(ReaderPageTest, InitDeviceAnsweredWithCancelChangesNothing) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceLegacy);
    boxes.QueueAnswer(uikit::IDCANCEL);
    pages.journal.Clear();
    sim.ClearExchanges();
    window->ReaderPage()->InitDeviceButton()->click();
    // The question comes once the mode page's entries were taken (a refused one is said
    // before it), and before the change waits for the reader.
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{
                                 "WARNING: this operation will ERASE your device. Are you sure ?"});
    ASSERT_TRUE(WaitFor([&] { return window->ReaderPage()->InitDeviceButton()->isEnabled(); }));
    EXPECT_THAT(pages.journal.Entries(), Contains("collect mode"));
    EXPECT_THAT(pages.journal.Starting("write"), IsEmpty());
    EXPECT_THAT(pages.journal.Starting("read"), IsEmpty());
    EXPECT_THAT(sim.Commands(), Not(Contains(legacy_cmd::kInitialise)));
    EXPECT_THAT(sim.Commands(), Not(Contains(legacy_cmd::kWriteSerial)));
    EXPECT_TRUE(window->Poll().pagesLoaded);
}

// The mode page refuses what is typed on it (its own message comes): Init Device, which would
// send the page's serial back to the erased reader, sends nothing, and the window is usable
// again with what was typed kept.
TEST_F(ReaderPageTest, InitDeviceWithARefusedModeEntrySendsNothing) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceLegacy);
    pages.scripts["mode"].collects = false;
    pages.journal.Clear();
    sim.ClearExchanges();
    const std::uint32_t done = window->CommandsDone();
    window->ReaderPage()->InitDeviceButton()->click();
    // Either the window is usable again with nothing done, or the command ran.
    ASSERT_TRUE(WaitFor([&] {
        return (window->ReaderPage()->InitDeviceButton()->isEnabled() &&
                window->StatusTextLabel()->text().isEmpty()) ||
               window->CommandsDone() > done;
    }));
    EXPECT_EQ(window->CommandsDone(), done) << "no command ran";
    EXPECT_EQ(sim.Initialisations(), 0) << "the reader was not erased";
    EXPECT_THAT(sim.Commands(), Not(Contains(legacy_cmd::kWriteSerial)));
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    EXPECT_TRUE(window->ReaderPage()->WriteAllButton()->isEnabled());
    EXPECT_THAT(pages.journal.Entries(), Contains("collect mode"));
}

TEST_F(ReaderPageTest, InitDeviceErasesALegacyExecutiveReaderUnlessTold) {
    struct Case {
        bool ignore120;
        bool erased;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.ignore120 ? "Ignore 120 prices" : "erase");
        devsim::LegacyReaderSim sim(ports, "COM1");
        SeedLegacyReader(sim);
        TestPageSet set;
        QPointer<CTolvaneNewDialog> window = Open(tolvane::kDeviceLegacy, set.Factories());
        window->SetPluginSettings(&settings);
        settings.ignore120 = c.ignore120;
        ASSERT_TRUE(WaitFor([&] { return window->ReaderPage()->InitDeviceButton()->isEnabled(); }));
        set.mode->serialInControl = 0x00123456;
        set.journal.Clear();
        sim.ClearExchanges();
        ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
        const std::vector<std::uint8_t> commands = sim.Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), legacy_cmd::kInitialise),
                  c.erased ? 1 : 0);
        EXPECT_THAT(commands, Contains(legacy_cmd::kWriteSerial));
        // Init Device ends by rebuilding the pages, the key page last, for the reader it
        // identified again. A reload of the poll cycle rebuilds the reader's pages too (never
        // the key page), before Init Device on a slow reader or just after it on a busy machine.
        const std::vector<std::string> inits = set.journal.Starting("init");
        const std::vector<std::string> rebuild{"init mode", "init price", "init blacklist",
                                               "init audit", "init key"};
        EXPECT_NE(std::search(inits.begin(), inits.end(), rebuild.begin(), rebuild.end()),
                  inits.end())
            << testing::PrintToString(inits);
        AwaitReload(window);
        window->CancelButton()->click();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        boxes.Clear();
    }
}

TEST_F(ReaderPageTest, InitDeviceOnAnOrvantaReaderClearsItsIdentificationCodes) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeOrvanta);
    sim.SetRegister(reader_map::kLocationCode, 11);
    sim.SetRegister(reader_map::kMachineCode, 12);
    sim.SetRegister(reader_map::kOperatorCode, 13);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    tolvane::CModeValues& v = pages.modeModel->Values();
    pages.mode->serialInControl = 0x00010002;
    v.savedLocationCode = 11;
    v.savedOperatorCode = 13;
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
    EXPECT_EQ(sim.Register(reader_map::kLocationCode), 0);
    EXPECT_EQ(sim.Register(reader_map::kMachineCode), 0);
    EXPECT_EQ(sim.Register(reader_map::kOperatorCode), 0);
    EXPECT_EQ(sim.Register(reader_map::kReaderSerialLow), 0x0002);
    EXPECT_EQ(sim.Register(reader_map::kReaderSerialHigh), 0x0001);
    EXPECT_EQ(v.savedLocationCode, 0);
    EXPECT_EQ(v.savedOperatorCode, 0);
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 1);
    EXPECT_EQ(window->PriceLineCount(), 10);
}

TEST_F(ReaderPageTest, MassProductionWithoutItsModeFileStopsAfterTheClock) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    sim.SetClock({0, 0, 0, 1, 1, 0});
    pages.scripts["mode"].loads = false;
    settings.production = {true, "missing.tlm", "p.tlp", "v.tlv"};
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    pages.journal.Clear();
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
    EXPECT_EQ(boxes.Texts().back(),
              "Loading of Mode settings failed!\nInitialization not complete!");
    EXPECT_NE(sim.Clock()[5], 0) << "the clock was written first";
    EXPECT_THAT(pages.journal.Starting("load"), ElementsAre("load missing.tlm mode"));
    EXPECT_THAT(pages.journal.Starting("write"), IsEmpty());
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    AwaitReload(window);
}

TEST_F(ReaderPageTest, MassProductionOnAModBusExecutiveReaderWritesOnlyTheModePage) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    settings.production = {true, "m.tlm", "p.tlp", "v.tlv"};
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    tolvane::CModeValues& v = pages.modeModel->Values();
    pages.mode->serialInControl = 7;
    v.machineSerial = 8;
    v.bailEnable = 1;
    v.priceManagement = 2;
    pages.journal.Clear();
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
    EXPECT_THAT(pages.journal.Starting("load"), ElementsAre("load m.tlm mode"));
    EXPECT_THAT(pages.journal.Starting("write"), ElementsAre("write mode"));
    EXPECT_THAT(pages.journal.Entries(), Contains("price management 2 price"));
    EXPECT_THAT(pages.journal.Entries(), Contains("identity 7 8 1 audit"));
    EXPECT_THAT(pages.journal.Starting("mode 0"),
                ElementsAre("mode 0 price", "mode 0 audit", "mode 0 validators"));
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 1);
    AwaitReload(window);
}

TEST_F(ReaderPageTest, MassProductionOnALegacyReaderLoadsAndWritesAllThree) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    settings.production = {true, "m.tlm", "p.tlp", "v.tlv"};
    settings.ignore120 = true;
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceLegacy);
    pages.journal.Clear();
    sim.ClearExchanges();
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
    EXPECT_THAT(pages.journal.Starting("load"),
                ElementsAre("load m.tlm mode", "load p.tlp price", "load v.tlv validators"));
    EXPECT_THAT(pages.journal.Starting("write"),
                ElementsAre("write mode", "write price", "write validators"));
    const std::vector<std::uint8_t> commands = sim.Commands();
    // Not erased by "Ignore 120 prices", but the production sequence always erases once.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), legacy_cmd::kInitialise), 1);
    EXPECT_THAT(commands, Contains(legacy_cmd::kWriteClock));
    AwaitReload(window);
}

// Write M / P / V and Synch Time say their outcome in the window's outcome line, one line wide;
// one short of a plain success (a page the reader did not take, a store it did not confirm, a
// clock it did not set) is said whole in a box as well, which the line would cut.
struct OutcomeCase {
    const char* name;
    bool clock; // Synch Time, else Write M / P / V
    bool storeConfirmed;
    bool priceTaken;
    bool clockTaken;
    const char* outcome;
    bool boxed;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class OutcomeTest : public ReaderPageTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, AnOutcomeShortOfAPlainSuccessIsSaidWhole) {
    const OutcomeCase& c = GetParam();
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    // As devsim's "keysystem-modbus:store=0" sets it up.
    ASSERT_TRUE(sim.ApplyOption("store", c.storeConfirmed ? "1" : "0"));
    pages.scripts["price"].writes = c.priceTaken;
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    if (!c.clockTaken) {
        // The reader never carries the clock out: the command ends at its time-out.
        sim.SetCommandCompletion(devsim::CommandCompletion::Never);
    }
    boxes.Clear();
    QAbstractButton* button =
        c.clock ? window->ReaderPage()->SynchTimeButton() : window->ReaderPage()->WriteAllButton();
    ASSERT_TRUE(ClickAndWait(window, button));
    const QString outcome = QString::fromUtf8(c.outcome);
    EXPECT_EQ(window->OutcomeLabel()->text(), outcome) << "the line keeps its form";
    if (c.boxed) {
        ASSERT_EQ(boxes.Texts(), std::vector<QString>{outcome});
        EXPECT_EQ(boxes.Boxes()[0].icon, uikit::MsgIcon::Warning);
    } else {
        EXPECT_EQ(boxes.Texts(), std::vector<QString>{});
    }
    if (!c.clock) {
        EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 1);
    }
    sim.SetCommandCompletion(devsim::CommandCompletion::Immediately);
    AwaitReload(window);
    uikit::test::SaveScreenshot(window, QStringLiteral("keysystem_outcome_") + c.name);
}

const OutcomeCase kOutcomeCases[] = {
    {"written", false, true, true, true, "Written: Mode, Price, Validators.", false},
    {"unstored", false, false, true, true,
     "Written: Mode, Price, Validators. The reader did not confirm storing the settings: it may "
     "lose them when it is switched off.",
     true},
    {"price_not_taken", false, true, false, true,
     "Written: Mode, Validators. Not taken by the reader: Price.", true},
    {"clock_set", true, true, true, true, "The reader's clock was set to the PC's time.", false},
    {"clock_not_set", true, true, true, false, "The reader did not take the PC's time.", true},
};

INSTANTIATE_TEST_SUITE_P(Commands, OutcomeTest, testing::ValuesIn(kOutcomeCases),
                         [](const testing::TestParamInfo<OutcomeCase>& info) {
                             return std::string(info.param.name);
                         });

// Init Device stops at the first step the reader did not take and names it, as it names a
// production file it could not load, and says that the initialization is not complete; nothing
// after that step is sent. Every step has its case, on each reader that takes it: on a legacy
// reader the serial read (without a mode page to give one), the erase, the serial; on a ModBus
// reader in Orvanta mode the cash-box reset, the identification codes and the store; on either
// the identification read that follows, and the production set-up's clock, files, erase, pages
// and store (a ModBus reader erases nothing and takes no serial number: nothing to refuse).
struct InitStepCase {
    const char* name;
    bool modbus = false;
    std::uint16_t modbusMode = 0; // the ModBus reader's mode of operation
    bool production = false;
    bool ignore120 = true;
    bool modePage = true;
    // What refuses the step, set once the window has read the reader.
    std::function<void(devsim::LegacyReaderSim&)> spoilLegacy;
    std::function<void(devsim::ModbusReaderSim&)> spoilModbus;
    std::function<void(TestPageSet&)> spoilPages;
    const char* failed = ""; // the message's first line; "Initialization not complete!" follows
    std::vector<std::string> writes;  // the pages written, in order
    std::vector<std::uint8_t> unsent; // legacy commands the failure kept off the wire
    // The ModBus reader was told to store its settings (a retried request may tell it twice).
    bool stored = false;
};

void PrintTo(const InitStepCase& c, std::ostream* out) {
    *out << c.name;
}

class InitDeviceStepTest : public ReaderPageTest,
                           public ::testing::WithParamInterface<InitStepCase> {};

TEST_P(InitDeviceStepTest, TheFailedStepIsNamed) {
    const InitStepCase& c = GetParam();
    std::optional<devsim::ModbusReaderSim> modbus;
    std::optional<devsim::LegacyReaderSim> legacy;
    if (c.modbus) {
        modbus.emplace(ports, "COM1");
        SeedModBusReader(*modbus, c.modbusMode);
    } else {
        legacy.emplace(ports, "COM1");
        SeedLegacyReader(*legacy);
    }
    settings.production = {c.production, "m.tlm", "p.tlp", "v.tlv"};
    settings.ignore120 = c.ignore120;
    tolvane::CTLNPageSet set = pages.Factories();
    if (!c.modePage) {
        set.pages.erase(tolvane::PageSlot::Mode);
    }
    CTolvaneNewDialog* window =
        OpenLoaded(c.modbus ? tolvane::kDeviceModBus : tolvane::kDeviceLegacy, set);
    ASSERT_NE(window, nullptr);
    if (legacy && c.spoilLegacy) {
        c.spoilLegacy(*legacy);
    }
    if (modbus && c.spoilModbus) {
        c.spoilModbus(*modbus);
    }
    if (c.spoilPages) {
        c.spoilPages(pages);
    }
    if (legacy) {
        legacy->ClearExchanges();
    }
    pages.journal.Clear();
    boxes.Clear();
    ASSERT_TRUE(ClickAndWait(window, window->ReaderPage()->InitDeviceButton()));
    ASSERT_TRUE(WaitFor([&] { return !boxes.Texts().empty(); }));
    EXPECT_EQ(boxes.Texts().back(),
              QString::fromUtf8(c.failed) + QStringLiteral("\nInitialization not complete!"));
    std::vector<std::string> written;
    for (const std::string& entry : pages.journal.Starting("write")) {
        written.push_back(entry.substr(std::string("write ").size()));
    }
    EXPECT_EQ(written, c.writes);
    if (legacy) {
        for (std::uint8_t command : c.unsent) {
            EXPECT_THAT(legacy->Commands(), Not(Contains(command))) << "command " << int(command);
        }
    }
    if (modbus) {
        const std::uint16_t store =
            devsim::modbus_reader::CoilOf(devsim::modbus_reader::Command::StoreSettings);
        EXPECT_EQ(modbus->CommandCount(store) > 0, c.stored);
    }
    EXPECT_TRUE(window->StatusTextLabel()->text().isEmpty());
    // The reader takes everything again, and the window reads it back.
    if (legacy) {
        legacy->ClearFaults();
    } else {
        modbus->ClearRefusals();
        modbus->ForceCommandResult(std::nullopt);
    }
    AwaitReload(window);
}

namespace modbus_map = devsim::modbus_reader;

// The legacy reader drops every exchange of `command`.
std::function<void(devsim::LegacyReaderSim&)> LegacyRefuses(std::uint8_t command) {
    return [command](devsim::LegacyReaderSim& sim) {
        sim.InjectFault(devsim::LegacyFault::WrongParameterCount, devsim::LegacyReaderSim::kAlways,
                        command);
    };
}
// The ModBus reader refuses requests that read or write first..last.
std::function<void(devsim::ModbusReaderSim&)>
ModbusRefuses(devsim::ModbusAccess access, std::uint16_t first, std::uint16_t last) {
    return [=](devsim::ModbusReaderSim& sim) { sim.RefuseAccess(access, first, last); };
}
// The ModBus reader reports `command` failed.
std::function<void(devsim::ModbusReaderSim&)> ModbusFails(modbus_map::Command command) {
    return [command](devsim::ModbusReaderSim& sim) {
        sim.ForceCommandResult(modbus_map::kResultFailed, command);
    };
}
// The page `page` cannot load its production file, or its write fails.
std::function<void(TestPageSet&)> FileRefused(const char* page) {
    return [page](TestPageSet& pages) { pages.scripts[page].loads = false; };
}
std::function<void(TestPageSet&)> WriteRefused(const char* page) {
    return [page](TestPageSet& pages) { pages.scripts[page].writes = false; };
}

const std::uint16_t kClockCoil = modbus_map::CoilOf(modbus_map::Command::SetClock);
const char* const kReadFailed = "Error reading from device!";
const char* const kStoreUnconfirmed = "The reader did not confirm storing the settings: it may "
                                      "lose them when it is switched off.";
using devsim::ModbusAccess;

INSTANTIATE_TEST_SUITE_P(
    Steps, InitDeviceStepTest,
    ::testing::Values(
        // A legacy reader.
        InitStepCase{.name = "SerialUnreadWithoutModePage",
                     .ignore120 = false,
                     .modePage = false,
                     .spoilLegacy =
                         [](devsim::LegacyReaderSim& sim) {
                             sim.InjectFault(devsim::LegacyFault::Silence,
                                             devsim::LegacyReaderSim::kAlways,
                                             legacy_cmd::kReadSerial);
                         },
                     .failed = kReadFailed,
                     .unsent = {legacy_cmd::kInitialise, legacy_cmd::kWriteSerial}},
        InitStepCase{.name = "ExecutiveEraseUnanswered",
                     .ignore120 = false,
                     .spoilLegacy = LegacyRefuses(legacy_cmd::kInitialise),
                     .failed = "Erasing of the device failed!",
                     .unsent = {legacy_cmd::kWriteSerial}},
        InitStepCase{.name = "SerialRefused",
                     .spoilLegacy = LegacyRefuses(legacy_cmd::kWriteSerial),
                     .failed = "Writing of the serial number failed!"},
        InitStepCase{.name = "ClockRefused",
                     .production = true,
                     .spoilLegacy = LegacyRefuses(legacy_cmd::kWriteClock),
                     .failed = "Setting of the device clock failed!",
                     .unsent = {legacy_cmd::kInitialise}},
        InitStepCase{.name = "ModeFileRefused",
                     .production = true,
                     .spoilPages = FileRefused("mode"),
                     .failed = "Loading of Mode settings failed!",
                     .unsent = {legacy_cmd::kInitialise}},
        InitStepCase{.name = "PriceFileRefused",
                     .production = true,
                     .spoilPages = FileRefused("price"),
                     .failed = "Loading of Price settings failed!",
                     .unsent = {legacy_cmd::kInitialise}},
        InitStepCase{.name = "ValidatorFileRefused",
                     .production = true,
                     .spoilPages = FileRefused("validators"),
                     .failed = "Loading of Validator settings failed!",
                     .unsent = {legacy_cmd::kInitialise}},
        InitStepCase{.name = "EraseUnanswered",
                     .production = true,
                     .spoilLegacy = LegacyRefuses(legacy_cmd::kInitialise),
                     .failed = "Erasing of the device failed!"},
        InitStepCase{.name = "ModeRefused",
                     .production = true,
                     .spoilPages = WriteRefused("mode"),
                     .failed = "Writing of Mode settings failed!",
                     .writes = {"mode"}},
        InitStepCase{.name = "PriceRefused",
                     .production = true,
                     .spoilPages = WriteRefused("price"),
                     .failed = "Writing of Price settings failed!",
                     .writes = {"mode", "price"}},
        InitStepCase{.name = "ValidatorsRefused",
                     .production = true,
                     .spoilPages = WriteRefused("validators"),
                     .failed = "Writing of Validator settings failed!",
                     .writes = {"mode", "price", "validators"}},
        // A ModBus reader in Orvanta mode.
        InitStepCase{.name = "OrvantaReidentificationFailed",
                     .modbus = true,
                     .modbusMode = tolvane::kModBusModeOrvanta,
                     .spoilModbus = ModbusRefuses(ModbusAccess::Read, modbus_map::kFirmware,
                                                  modbus_map::kFirmware),
                     .failed = kReadFailed},
        InitStepCase{.name = "CashBoxRefused",
                     .modbus = true,
                     .modbusMode = tolvane::kModBusModeOrvanta,
                     .spoilModbus = ModbusRefuses(ModbusAccess::Write, modbus_map::kCashBoxData,
                                                  modbus_map::kCashBoxData + 1),
                     .failed = "Reset of the cash-box data failed!"},
        InitStepCase{.name = "IdentificationRefused",
                     .modbus = true,
                     .modbusMode = tolvane::kModBusModeOrvanta,
                     .spoilModbus = ModbusRefuses(ModbusAccess::Write, modbus_map::kReaderSerial,
                                                  modbus_map::kReaderSerial + 1),
                     .failed = "Writing of the identification codes failed!"},
        InitStepCase{.name = "OrvantaStoreUnconfirmed",
                     .modbus = true,
                     .modbusMode = tolvane::kModBusModeOrvanta,
                     .spoilModbus = ModbusFails(modbus_map::Command::StoreSettings),
                     .failed = kStoreUnconfirmed,
                     .stored = true},
        // A ModBus reader in production: Executive, or Orvanta (the validator page too).
        InitStepCase{.name = "ProductionReidentificationFailed",
                     .modbus = true,
                     .production = true,
                     .spoilModbus = ModbusRefuses(ModbusAccess::Read, modbus_map::kFirmware,
                                                  modbus_map::kFirmware),
                     .failed = kReadFailed},
        // The clock command reports no result: the reader refuses its coil.
        InitStepCase{.name = "ModBusClockRefused",
                     .modbus = true,
                     .production = true,
                     .spoilModbus = ModbusRefuses(ModbusAccess::Write, kClockCoil, kClockCoil),
                     .failed = "Setting of the device clock failed!"},
        InitStepCase{.name = "ModBusModeFileRefused",
                     .modbus = true,
                     .production = true,
                     .spoilPages = FileRefused("mode"),
                     .failed = "Loading of Mode settings failed!"},
        InitStepCase{.name = "OrvantaValidatorFileRefused",
                     .modbus = true,
                     .modbusMode = tolvane::kModBusModeOrvanta,
                     .production = true,
                     .spoilPages = FileRefused("validators"),
                     .failed = "Loading of Validator settings failed!",
                     .stored = true},
        InitStepCase{.name = "ModBusModeRefused",
                     .modbus = true,
                     .production = true,
                     .spoilPages = WriteRefused("mode"),
                     .failed = "Writing of Mode settings failed!",
                     .writes = {"mode"}},
        InitStepCase{.name = "OrvantaValidatorsRefused",
                     .modbus = true,
                     .modbusMode = tolvane::kModBusModeOrvanta,
                     .production = true,
                     .spoilPages = WriteRefused("validators"),
                     .failed = "Writing of Validator settings failed!",
                     .writes = {"mode", "validators"},
                     .stored = true},
        InitStepCase{.name = "ProductionStoreUnconfirmed",
                     .modbus = true,
                     .production = true,
                     .spoilModbus = ModbusFails(modbus_map::Command::StoreSettings),
                     .failed = kStoreUnconfirmed,
                     .writes = {"mode"},
                     .stored = true}),
    [](const auto& info) { return std::string(info.param.name); });

// Init Device confirmed while the poll cycle holds the token, then the window closed by the host
// before it had its turn: it reaches the reader (the cash box cleared, the settings stored) before
// the window goes.
TEST_F(ReaderPageTest, AnInitDeviceConfirmedBeforeTheCloseReachesTheReaderBeforeTheWindowGoes) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim, tolvane::kModBusModeOrvanta);
    sim.SetRegister(reader_map::kCashBoxData[0], 1234);
    QPointer<CTolvaneNewDialog> window = OpenLoaded(tolvane::kDeviceModBus);
    ASSERT_FALSE(window.isNull());
    int warnings = 0;
    const uikit::MessageBoxHook recorder =
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            if (box.stringId == tolvane::kIdsInitDeviceWarning) {
                ++warnings;
                EXPECT_TRUE(WaitFor([&] { return window->BusToken().TryTake(); }));
            }
            return uikit::IDOK;
        });
    ASSERT_TRUE(ClickWhenEnabled(window->ReaderPage()->InitDeviceButton()));
    ASSERT_TRUE(WaitFor([&] { return warnings == 1; }));
    uikit::SetMessageBoxHook(recorder);
    // Cancel is grey while the pages wait: the host's Close Window(s) closes it.
    EXPECT_TRUE(window->RequestClose());
    ASSERT_TRUE(window->IsClosing());
    uikit::test::SaveScreenshot(window, "keysystem_init_device_waits_at_close");
    window->BusToken().Release();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, kPagesReadLimitMs));
    EXPECT_EQ(sim.Register(reader_map::kCashBoxData[0]), 0) << "Init Device was dropped";
    EXPECT_EQ(sim.CommandCount(reader_map::kCmdStoreSettings), 1);
    EXPECT_EQ(released.calls, 1);
}

// The reader page's writes on a ModBus reader that falls silent as the button is pressed: each
// ends saying it was not done, and "Please wait..." stands only while something runs; not under
// a box, which holds the window until it is answered, nor once the reader is found lost.
TEST_F(ReaderPageTest, AWriteEndingOnASilentReaderLeavesNoPleaseWaitStanding) {
    const struct {
        const char* name;
        QPushButton* (tolvane::CTLNReaderTabDialog::*button)() const;
    } cases[] = {
        {"Write M / P / V", &tolvane::CTLNReaderTabDialog::WriteAllButton},
        {"Synch Time", &tolvane::CTLNReaderTabDialog::SynchTimeButton},
        {"Init Device", &tolvane::CTLNReaderTabDialog::InitDeviceButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        devsim::ModbusReaderSim sim(ports, "COM1");
        SeedModBusReader(sim);
        QPointer<CTolvaneNewDialog> window = OpenLoaded(tolvane::kDeviceModBus);
        ASSERT_FALSE(window.isNull());
        QPushButton* button = (window->ReaderPage()->*c.button)();
        // The reader falls silent while the test holds the token, before the write's first
        // request.
        ASSERT_TRUE(TakeTokenWhileEnabled(window, button));
        sim.InjectFault(devsim::ModbusFault::DropReply, std::numeric_limits<int>::max());
        std::vector<QString> statusUnderBoxes;
        const uikit::MessageBoxHook recorder = uikit::SetMessageBoxHook({});
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            statusUnderBoxes.push_back(window->StatusTextLabel()->text());
            return recorder(box);
        });
        boxes.Clear();
        const std::uint32_t done = window->CommandsDone();
        button->click();
        window->BusToken().Release();
        ASSERT_TRUE(WaitFor([&] { return window->CommandsDone() > done; }, kPagesReadLimitMs));
        ASSERT_TRUE(WaitForPing(window, QStringLiteral("Ping: KO!!!")));
        uikit::SetMessageBoxHook(recorder);
        QApplication::processEvents();
        uikit::test::SaveScreenshot(window, "keysystem_write_ended_on_silent_reader");
        ASSERT_FALSE(boxes.Texts().empty()) << "the write's end was not said";
        EXPECT_THAT(statusUnderBoxes, Each(Not(Eq(QStringLiteral("Please wait...")))))
            << boxes.Texts().back().toStdString();
        EXPECT_NE(window->StatusTextLabel()->text().toStdString(), "Please wait...");
        sim.ClearFaults();
        window->CancelButton()->click();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, kPagesReadLimitMs));
        ASSERT_TRUE(WaitFor([&] { return PortIsFree(); }));
    }
}

TEST_F(ReaderPageTest, TheWindowKeepsPaintingWhileTheButtonsWorkOnTheReader) {
    // A slow legacy reader: every write of the validator page takes a quarter of a second, and
    // the mass-production set-up rests half a second after setting the clock. None of it runs
    // on the user-interface thread: that thread never goes to the reader, however fast it is.
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    pages.scripts["validators"].write = SlowValidatorWrite;
    settings.production = {true, "m.tlm", "p.tlp", "v.tlv"};
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceLegacy);
    tolvane::CTLNReaderTabDialog* reader = window->ReaderPage();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(reader->WriteAllButton()),
                                    static_cast<QAbstractButton*>(reader->SynchTimeButton()),
                                    static_cast<QAbstractButton*>(reader->InitDeviceButton())}) {
        SCOPED_TRACE(button->text().toStdString());
        UiThreadWireCalls wireCalls;
        ASSERT_TRUE(ClickAndWait(window, button));
        AwaitReload(window);
        EXPECT_EQ(wireCalls.Calls(), std::vector<std::string>{}) << "on the window's thread";
    }
}

TEST_F(ReaderPageTest, ConfigurationButtonRunsTheSettingsDialog) {
    devsim::ModbusReaderSim sim(ports, "COM1");
    SeedModBusReader(sim);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceModBus);
    window->ConfigurationButton()->click();
    EXPECT_EQ(settings.dialogRuns, 1);
    EXPECT_EQ(settings.dialogOwner, window);
}

TEST_F(ReaderPageTest, AKeyInTheFieldIsReadAndShownAndItsLeavingHidesIt) {
    devsim::LegacyReaderSim sim(ports, "COM1");
    SeedLegacyReader(sim);
    CTolvaneNewDialog* window = OpenLoaded(tolvane::kDeviceLegacy);
    ASSERT_TRUE(WaitFor([&] { return !pages.journal.Starting("show key").empty(); }));
    EXPECT_THAT(pages.journal.Entries(), Contains("buttons off blacklist"));
    EXPECT_THAT(pages.journal.Entries(), Contains("buttons on audit"));
    const auto& bank2 = pages.keyModel->KeyImage().bank2;
    EXPECT_TRUE(std::any_of(bank2.begin(), bank2.end(), [](std::uint8_t b) { return b == 0x11; }))
        << "the key was read into the key page's image";
    sim.RemoveKey();
    ASSERT_TRUE(WaitFor([&] { return !pages.journal.Starting("codes hidden").empty(); }));
    EXPECT_FALSE(window->Poll().keyPresent);
}

} // namespace
