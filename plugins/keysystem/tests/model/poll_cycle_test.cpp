// The poll cycle's state table: what each cycle shows and which flags it leaves, for a reader
// that answers or not, keys that come and go, pages that load or fail, and a token held by a
// button. A scripted manager plays the reader; a recording target stands for the window.
// Last, the window's real poll worker runs the cycle against the ModBus reader simulator beside
// page commands on another thread, as a window runs them (under ThreadSanitizer in its build).
#include "recording_manager.h"

#include "keysystem_modbus/modbus_reader_sim.h"
#include "model/PollCycle.h"
#include "model/ReaderSession.h"
#include "pluginsupport/BusToken.h"
#include "pluginsupport/PollWorker.h"
#include "pluginsupport/RS232Handler.h"
#include "protocol/ModBusReaderMap.h"
#include "protocol/ProtocolManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pluginsupport::CBusToken;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using tolvane::CPollCycle;
using tolvane::ReloadResult;
using window_test::RecordingManager;
using window_test::ScriptedReader;
using Outcome = CPollCycle::Outcome;

class RecordingTarget : public tolvane::IPollTarget {
public:
    explicit RecordingTarget(CBusToken& token) : token_(token) {}

    bool pagesReadable = true;
    bool releaseToken = true; // as the window does once it has shown what the token covered
    std::vector<std::string> events;
    std::vector<ReloadResult> reloads;
    std::vector<std::uint32_t> readPriceLines;
    CTransponderBanks key;

    bool ReadPages(const ReloadResult& reader) override {
        readPriceLines.push_back(reader.sizes.priceLines);
        events.push_back(token_.IsFree() ? "read pages WITHOUT TOKEN" : "read pages");
        return pagesReadable;
    }
    CTransponderBanks* KeyImage() override { return &key; }
    void ApplyCurrencyDecimals(std::uint8_t decimals) override {
        events.push_back("decimals " + std::to_string(decimals));
    }
    void ShowPollMode(std::uint16_t mode) override {
        events.push_back("mode " + std::to_string(mode));
    }
    void ShowPingOk() override { events.push_back("ping ok"); }
    void ShowPingLost() override { events.push_back("ping lost"); }
    void ShowReload(const ReloadResult& result, CBusToken::CHold token) override {
        reloads.push_back(result);
        events.push_back(result.overEdits   ? "reload over edits"
                         : result.pagesRead ? "reload shown"
                                            : "reload failed");
        Pass(std::move(token));
    }
    void KeyReadStarting() override { events.push_back("key read starting"); }
    void ShowKeyRead(bool ok, CBusToken::CHold token) override {
        events.push_back(ok ? "key shown" : "key read failed");
        Pass(std::move(token));
    }
    void ShowKeyLeft() override { events.push_back("key left"); }
    void EnableMdbKeyRead() override { events.push_back("mdb key read"); }

private:
    void Pass(CBusToken::CHold token) {
        if (releaseToken) {
            token.Release();
        } else {
            held = std::move(token);
        }
    }
    CBusToken& token_;

public:
    CBusToken::CHold held; // the token passed and not given back yet
};

struct Fixture {
    explicit Fixture(std::uint8_t kind, std::uint16_t mode = 0)
        : cycle(kind, manager, token, target) {
        manager.reader.mode = mode;
        cycle.SetOperatingMode(mode);
    }
    // Runs one cycle and returns what it showed.
    std::vector<std::string> Run(Outcome expected = Outcome::Good) {
        target.events.clear();
        EXPECT_EQ(cycle.RunOnce(), expected);
        EXPECT_TRUE(token.IsFree()) << "the token must be free after every cycle";
        return target.events;
    }
    struct Flags {
        bool pagesLoaded, pingShown, keyPresent;
        int failures;
        bool operator==(const Flags&) const = default;
    };
    Flags State() const {
        return {cycle.pagesLoaded, cycle.pingShown, cycle.keyPresent, cycle.PingFailures()};
    }

    RecordingManager manager;
    CBusToken token;
    RecordingTarget target{token};
    CPollCycle cycle;
};

void PrintTo(const Fixture::Flags& f, std::ostream* os) {
    *os << "{loaded " << f.pagesLoaded << ", ping shown " << f.pingShown << ", key " << f.keyPresent
        << ", failures " << f.failures << "}";
}

// One step of a scenario: how the reader behaves, what the cycle must show, the flags after.
struct Step {
    const char* what;
    std::function<void(ScriptedReader&)> reader;
    std::vector<std::string> shown;
    Fixture::Flags after;
    Outcome outcome = Outcome::Good;
};

void RunScenario(Fixture& f, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.reader) {
            step.reader(f.manager.reader);
        }
        EXPECT_THAT(f.Run(step.outcome), ElementsAreArray(step.shown));
        EXPECT_EQ(f.State(), step.after);
    }
}

const std::vector<std::string> kGoodPoll{"decimals 2", "mode 0"};

TEST(PollCycle, ModBusReaderThroughKeysAndALostConnection) {
    Fixture f(tolvane::kDeviceModBus);
    RunScenario(
        f, {
               {"first answer loads the pages",
                nullptr,
                {"decimals 2", "mode 0", "ping ok", "read pages", "reload shown"},
                {true, true, false, 0}},
               {"quiet cycle", nullptr, kGoodPoll, {true, true, false, 0}},
               {"a key comes into the field",
                [](ScriptedReader& r) { r.keyInField = true; },
                {"decimals 2", "mode 0", "key read starting", "key shown"},
                {true, true, true, 0}},
               {"the key stays: it is not read again", nullptr, kGoodPoll, {true, true, true, 0}},
               {"the key leaves",
                [](ScriptedReader& r) { r.keyInField = false; },
                {"decimals 2", "mode 0", "key left"},
                {true, true, false, 0}},
               {"one failed cycle changes nothing on screen",
                [](ScriptedReader& r) { r.answers = false; },
                {},
                {true, true, false, 1},
                Outcome::Failed},
               {"the second one shows the lost connection",
                nullptr,
                {"ping lost"},
                {false, false, false, 2},
                Outcome::Failed},
               {"a third one shows it again",
                nullptr,
                {"ping lost"},
                {false, false, false, 3},
                Outcome::Failed},
               {"the reader is back: everything is read again",
                [](ScriptedReader& r) { r.answers = true; },
                {"decimals 2", "mode 0", "ping ok", "read pages", "reload shown"},
                {true, true, false, 0}},
           });
}

// A window that judges the pages' edits after a lost connection: the reader's return reads
// nothing until it has, and reads nothing into pages that hold edits not yet written.
class JudgingTarget : public RecordingTarget {
public:
    using RecordingTarget::RecordingTarget;
    bool JudgesPageEdits() const override { return true; }
};

TEST(PollCycle, AReturnAfterALossWaitsForTheJudgementAndReadsNothingOverEdits) {
    RecordingManager manager;
    CBusToken token;
    JudgingTarget target(token);
    CPollCycle cycle(tolvane::kDeviceModBus, manager, token, target);
    auto run = [&](Outcome expected) {
        target.events.clear();
        EXPECT_EQ(cycle.RunOnce(), expected);
        EXPECT_TRUE(token.IsFree());
        return target.events;
    };
    using Edits = CPollCycle::PageEdits;
    EXPECT_THAT(run(Outcome::Good),
                ElementsAre("decimals 2", "mode 0", "ping ok", "read pages", "reload shown"));
    manager.reader.answers = false;
    run(Outcome::Failed);
    EXPECT_THAT(run(Outcome::Failed), ElementsAre("ping lost"));
    EXPECT_EQ(cycle.pageEdits, Edits::Unjudged);
    manager.reader.answers = true;
    EXPECT_THAT(run(Outcome::Good), ElementsAre("decimals 2", "mode 0", "ping ok"))
        << "not judged yet: nothing is read";
    EXPECT_FALSE(cycle.pagesLoaded);

    cycle.pageEdits = Edits::Held;
    EXPECT_THAT(run(Outcome::Good), ElementsAre("decimals 2", "mode 0", "reload over edits"));
    ASSERT_FALSE(target.reloads.empty());
    EXPECT_TRUE(target.reloads.back().identityOk);
    EXPECT_FALSE(target.reloads.back().pagesRead);
    EXPECT_FALSE(cycle.pagesLoaded);

    cycle.pageEdits = Edits::None; // the window's Yes
    EXPECT_THAT(run(Outcome::Good),
                ElementsAre("decimals 2", "mode 0", "read pages", "reload shown"));
    EXPECT_TRUE(cycle.pagesLoaded);
}

TEST(PollCycle, OneFailedCycleBetweenGoodOnesIsForgotten) {
    Fixture f(tolvane::kDeviceModBus);
    f.Run();
    for (int i = 0; i < 3; ++i) {
        f.manager.reader.answers = false;
        EXPECT_THAT(f.Run(Outcome::Failed), IsEmpty());
        f.manager.reader.answers = true;
        EXPECT_THAT(f.Run(), ElementsAreArray(kGoodPoll));
    }
    EXPECT_EQ(f.State(), (Fixture::Flags{true, true, false, 0}));
}

TEST(PollCycle, FailedKeyReadAndFailedPageReads) {
    Fixture f(tolvane::kDeviceModBus);
    f.target.pagesReadable = false;
    RunScenario(f, {
                       {"pages cannot be read: nothing counts as loaded",
                        nullptr,
                        {"decimals 2", "mode 0", "ping ok", "read pages", "reload failed"},
                        {false, false, false, 0}},
                       {"so the next cycle shows the ping and tries again",
                        [&](ScriptedReader&) { f.target.pagesReadable = true; },
                        {"decimals 2", "mode 0", "ping ok", "read pages", "reload shown"},
                        {true, true, false, 0}},
                       {"a key whose read fails",
                        [](ScriptedReader& r) {
                            r.keyInField = true;
                            r.keyReads = false;
                        },
                        {"decimals 2", "mode 0", "key read starting", "key read failed"},
                        {true, false, false, 0}},
                       {"is tried again, and the ping is shown again",
                        [](ScriptedReader& r) { r.keyReads = true; },
                        {"decimals 2", "mode 0", "ping ok", "key read starting", "key shown"},
                        {true, true, true, 0}},
                   });
}

TEST(PollCycle, LegacyMdbReaderIsNeverProbedAndNeverShowsALostConnection) {
    Fixture f(tolvane::kDeviceLegacy, tolvane::kLegacyModeMdb);
    f.manager.reader.firmware = 1;
    f.manager.reader.bugfix = 0;
    f.manager.reader.keyInField = true;
    const std::vector<std::string> mdb{"decimals 2", "mode 4", "mdb key read"};
    RunScenario(
        f, {
               {"load",
                nullptr,
                {"decimals 2", "mode 4", "ping ok", "read pages", "reload shown"},
                {true, true, false, 0}},
               {"good cycle", nullptr, mdb, {true, true, false, 0}},
               {"silent",
                [](ScriptedReader& r) { r.answers = false; },
                {},
                {true, true, false, 0},
                Outcome::Failed},
               {"still silent", nullptr, {}, {true, true, false, 0}, Outcome::Failed},
               {"back", [](ScriptedReader& r) { r.answers = true; }, mdb, {true, true, false, 0}},
           });
    for (const std::string& call : f.manager.Calls()) {
        EXPECT_THAT(call, testing::Not(testing::StartsWith("ProbeKey")));
    }
}

TEST(PollCycle, KeyProbeAndReadUseThePollWaits) {
    Fixture f(tolvane::kDeviceModBus);
    f.Run();
    f.manager.ClearCalls();
    f.manager.reader.keyInField = true;
    f.Run();
    EXPECT_THAT(f.manager.Calls(), ElementsAre("ReadCurrency", "ReadOperatingMode",
                                               "ProbeKey 2500/100", "ReadKey 2500/100 raw 0"));
    EXPECT_EQ(f.target.key.bank2[0], 0x42);
}

TEST(PollCycle, ATakenTokenSkipsAllReaderWork) {
    Fixture f(tolvane::kDeviceModBus);
    ASSERT_TRUE(f.token.TryTake());
    EXPECT_EQ(f.cycle.RunOnce(), Outcome::Skipped);
    EXPECT_THAT(f.manager.Calls(), IsEmpty());
    EXPECT_THAT(f.target.events, IsEmpty());
    f.token.Release();
}

TEST(PollCycle, TheTokenPassesWithAReloadUntilTheWindowGivesItBack) {
    Fixture f(tolvane::kDeviceModBus);
    f.target.releaseToken = false;
    EXPECT_EQ(f.cycle.RunOnce(), Outcome::Good);
    EXPECT_FALSE(f.token.IsFree());
    f.manager.ClearCalls();
    EXPECT_EQ(f.cycle.RunOnce(), Outcome::Skipped); // the pages are not shown yet
    EXPECT_THAT(f.manager.Calls(), IsEmpty());
    f.target.held.Release();
    f.target.releaseToken = true;
    EXPECT_EQ(f.cycle.RunOnce(), Outcome::Good);
}

TEST(PollCycle, ClearingTheReloadFlagReadsEverythingBack) {
    Fixture f(tolvane::kDeviceModBus);
    f.Run();
    f.cycle.pagesLoaded = false; // as Write M / P / V leaves it
    EXPECT_THAT(f.Run(), ElementsAre("decimals 2", "mode 0", "read pages", "reload shown"));
    EXPECT_TRUE(f.cycle.pagesLoaded);
}

TEST(PollCycle, SizesFollowTheModeIdentifiedAtTheReload) {
    Fixture f(tolvane::kDeviceModBus);
    f.Run();
    f.manager.reader.mode = tolvane::kModBusModeOrvanta; // written by the mode page
    f.cycle.pagesLoaded = false;
    f.Run();
    EXPECT_THAT(f.target.readPriceLines, ElementsAre(50u, 10u));
    EXPECT_EQ(f.target.reloads.back().sizes, (tolvane::ReaderSizes{10, 5, 100}));
}

TEST(PollCycle, FailureCountsBelongToEachWindow) {
    // Two windows on two ports: one reader answers, the other is silent. The silent one shows
    // its lost connection after its own second failure, whatever the other one does.
    Fixture silent(tolvane::kDeviceModBus);
    Fixture good(tolvane::kDeviceModBus);
    silent.Run();
    good.Run();
    silent.manager.reader.answers = false;
    EXPECT_THAT(silent.Run(Outcome::Failed), IsEmpty());
    good.Run();
    EXPECT_THAT(silent.Run(Outcome::Failed), ElementsAre("ping lost"));
    EXPECT_EQ(good.cycle.PingFailures(), 0);
}

TEST(PollCycle, RestAfterACycle) {
    const tolvane::PollTiming timing; // the readers' own: 1000 ms, 3000 ms in parallel modes
    struct Case {
        std::uint8_t kind;
        std::uint16_t mode;
        std::chrono::milliseconds rest;
    };
    for (const Case& c :
         {Case{tolvane::kDeviceLegacy, 0, 1000ms}, Case{tolvane::kDeviceLegacy, 3, 3000ms},
          Case{tolvane::kDeviceLegacy, 4, 1000ms}, Case{tolvane::kDeviceLegacy, 5, 3000ms},
          Case{tolvane::kDeviceModBus, 3, 1000ms}, Case{tolvane::kDeviceModBus, 5, 1000ms}}) {
        Fixture f(c.kind, c.mode);
        EXPECT_EQ(f.cycle.Pause(timing), c.rest) << int(c.kind) << " mode " << c.mode;
    }
}

// The window as the worker sees it, for the worker test: the page reads run on the worker
// with the token held, and what would be shown is counted; the token goes back at once, as the
// window gives it back once the screen shows the result.
class CountingTarget : public tolvane::IPollTarget {
public:
    explicit CountingTarget(CBusToken& token) : token_(token) {}
    void Attach(tolvane::CProtocolManager& manager) { manager_ = &manager; }

    bool ReadPages(const ReloadResult&) override {
        std::uint16_t keys = 0;
        const bool read = manager_->ReadEnabledKeys(&keys) != 0;
        std::lock_guard lock(mutex_);
        pagesReadWithoutToken_ = pagesReadWithoutToken_ || token_.IsFree();
        return read;
    }
    CTransponderBanks* KeyImage() override { return &key_; }
    void ApplyCurrencyDecimals(std::uint8_t) override {}
    void ShowPollMode(std::uint16_t) override { Count(goodPolls_); }
    void ShowPingOk() override {}
    void ShowPingLost() override { Count(pingsLost_); }
    void ShowReload(const ReloadResult& result, CBusToken::CHold token) override {
        Count(result.pagesRead ? reloads_ : failedReloads_);
        token.Release();
    }
    void KeyReadStarting() override {}
    void ShowKeyRead(bool, CBusToken::CHold token) override { token.Release(); }
    void ShowKeyLeft() override {}
    void EnableMdbKeyRead() override {}

    // Waits (at most 30 s) until the reader answered `more` polls after `since`; the count.
    int AwaitGoodPolls(int since, int more) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30),
                          [&] { return goodPolls_ >= since + more; });
        return goodPolls_;
    }
    int GoodPolls() const { return Read(goodPolls_); }
    int Reloads() const { return Read(reloads_); }
    int FailedReloads() const { return Read(failedReloads_); }
    int PingsLost() const { return Read(pingsLost_); }
    bool PagesReadWithoutToken() const {
        std::lock_guard lock(mutex_);
        return pagesReadWithoutToken_;
    }

private:
    void Count(int& counter) {
        {
            std::lock_guard lock(mutex_);
            ++counter;
        }
        changed_.notify_all();
    }
    int Read(const int& counter) const {
        std::lock_guard lock(mutex_);
        return counter;
    }

    CBusToken& token_;
    tolvane::CProtocolManager* manager_ = nullptr;
    CTransponderBanks key_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int goodPolls_ = 0;
    int reloads_ = 0;
    int failedReloads_ = 0;
    int pingsLost_ = 0;
    bool pagesReadWithoutToken_ = false;
};

// A window's poll worker and its page commands on one reader: the worker polls, reloads and
// probes for keys on its own thread, while this thread, as a button does, takes the token,
// writes and reads back a setting on the same manager, and now and then asks for a reload.
// Each command sees only its own exchanges, and every poll and reload succeeds.
TEST(PollWorker, RunsBesidePageCommandsOnTheSameReader) {
    devsim::PortsDirectory ports;
    devsim::ModbusReaderSim sim{ports, "COM1"};
    sim.SetRegister(tolvane::reader_map::kFirmware, 0x0207);
    sim.SetRegister(tolvane::reader_map::kBugfix, 0x0105);
    sim.SetRegister(tolvane::reader_map::kCurrency, 0x0205);
    auto port = std::make_unique<CRS232Handler>();
    port->portIndex = 0; // COM1
    port->baudIndex = 4; // 115200, as the reader's port is set up
    port->readIntervalTimeout = 1;
    // Longer than the plug-in's 50 ms: a simulator starved for a moment (the sanitizer's build
    // on a loaded machine) is not a silent reader.
    port->readTotalTimeoutConstant = 500;
    ASSERT_TRUE(port->Reserve());
    ASSERT_TRUE(port->Open());
    tolvane::CReaderSession session(tolvane::kDeviceModBus, std::move(port));
    tolvane::CProtocolManager& manager = session.Manager();

    CBusToken token;
    CountingTarget target(token);
    target.Attach(manager);
    CPollCycle cycle(tolvane::kDeviceModBus, manager, token, target);
    pluginsupport::CPollWorker worker([&cycle] {
        cycle.RunOnce();
        return std::chrono::milliseconds(2);
    });
    worker.Start();
    ASSERT_GE(target.AwaitGoodPolls(0, 1), 1) << "the reader never answered a poll";

    for (std::uint16_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(testing::Message() << "command " << i);
        ASSERT_TRUE(token.TakeWithin(std::chrono::seconds(30)));
        const std::uint16_t keys = std::uint16_t(0x0100 | i);
        std::uint16_t readBack = 0;
        EXPECT_EQ(manager.WriteEnabledKeys(keys), 1);
        EXPECT_EQ(manager.ReadEnabledKeys(&readBack), 1);
        EXPECT_EQ(readBack, keys);
        if (i % 5 == 0) {
            cycle.pagesLoaded = false; // as a written page asks for everything to be read back
        }
        token.Release();
        // The worker has its turn before the next command.
        const int polls = target.GoodPolls();
        ASSERT_GE(target.AwaitGoodPolls(polls, 1), polls + 1);
    }
    worker.Stop();
    EXPECT_GE(target.Reloads(), 6);
    EXPECT_EQ(target.FailedReloads(), 0);
    EXPECT_EQ(target.PingsLost(), 0);
    EXPECT_FALSE(target.PagesReadWithoutToken());
    EXPECT_TRUE(token.IsFree());
}

} // namespace
