// A key command onto the same key over a faulty line, against both reader simulators through
// the real serial layer: "Write on Key!", "Erase Key!" and a configuration key's write, bound to
// the key as the product sends them, with one reply lost, or one reply late past the reply
// time-out, at an exchange of the command (the simulators' count hooks time the fault), and a
// ModBus reader whose transponder read misses the key once. The bound command ends as the plain
// command of the reader's protocol ends on the same line (written, with the same key content) or
// says what is true: a failed write on the same key, never that the key left the field or that
// another key may carry its serial.
#include "key_unlock.h"
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "model/KeyCommands.h"
#include "model/PollCycle.h"
#include "model/ReaderInfo.h"
#include "protocol/KeyImage.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace tolvane;

const KeyDate kDay{2031, 3, 15};

enum class Command { Write, Erase, ConfigurationKey };
enum class Fault { Lost, Late };

const char* NameOf(Command c) {
    return c == Command::Write ? "write" : c == Command::Erase ? "erase" : "configuration key";
}

// ---- each simulator its own way ----

void Place(devsim::LegacyReaderSim& sim, const devsim::TransponderKey& key) {
    sim.InsertKey(key);
}
void Place(devsim::ModbusReaderSim& sim, const devsim::TransponderKey& key) {
    sim.PlaceKey(key);
}
// No fault in force, and the exchanges counted from here.
void Clean(devsim::LegacyReaderSim& sim) {
    sim.ClearFaults();
    sim.ClearExchanges();
}
void Clean(devsim::ModbusReaderSim& sim) {
    sim.ClearFaults();
    sim.ForceCommandResult(std::nullopt);
    sim.ClearRequests();
}
// The reply to exchange n (from 1) of what follows is lost, or comes late.
void FaultAt(devsim::LegacyReaderSim& sim, Fault fault, int n) {
    sim.InjectFault(fault == Fault::Lost ? devsim::LegacyFault::LostReply
                                         : devsim::LegacyFault::LateReply,
                    1, devsim::LegacyReaderSim::kAnyCommand, n - 1);
}
void FaultAt(devsim::ModbusReaderSim& sim, Fault fault, int n) {
    sim.InjectFault(fault == Fault::Lost ? devsim::ModbusFault::DropReply
                                         : devsim::ModbusFault::LateReply,
                    1, n - 1);
}
int ExchangeCount(const devsim::LegacyReaderSim& sim) {
    return static_cast<int>(sim.Exchanges().size());
}
int ExchangeCount(const devsim::ModbusReaderSim& sim) {
    return static_cast<int>(sim.Requests().size());
}

// The exchanges (from 1) of a fault-free bound command that the plain command makes as well, on
// which a lost or late reply fails the plain command too. A legacy exchange has one attempt: the
// plain write fails at its own half writes and their read-backs, the plain configuration key at
// its half writes, the plain erase at its initialisation; the looks and read-backs the bound
// command adds are the rest. A ModBus request has several attempts, and the plain command
// survives one fault anywhere: none.
std::set<int> PlainExchanges(const devsim::LegacyReaderSim& sim, Command command) {
    const std::vector<devsim::LegacyExchange> log = sim.Exchanges();
    std::set<int> plain;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const devsim::LegacyExchange& e = log[i];
        const bool halfWrite = e.command == legacy_cmd::kWriteHalfBank;
        const bool readBackOfHalf = command == Command::Write && i > 0 &&
                                    e.command == legacy_cmd::kReadBank &&
                                    log[i - 1].command == legacy_cmd::kWriteHalfBank &&
                                    log[i - 1].params[0] / 2 == e.params[0];
        if (halfWrite || readBackOfHalf || e.command == legacy_cmd::kInitialiseKey) {
            plain.insert(static_cast<int>(i) + 1);
        }
    }
    return plain;
}
std::set<int> PlainExchanges(const devsim::ModbusReaderSim&, Command) {
    return {};
}

// The first exchange, the last, and a few between: each point waits out a reply time-out. On
// the ModBus reader, whose plain commands and bound ones alike repeat a request, the middle one.
std::vector<int> SweepPoints(int count, bool few) {
    std::vector<int> points{1, count / 2, count};
    if (!few) {
        points.insert(points.end(), {count / 4, 3 * count / 4});
    }
    points.erase(std::remove_if(points.begin(), points.end(), [](int n) { return n < 1; }),
                 points.end());
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// A key of the same batch: identical to `key` but for its serial (bank 3's copy of it included).
devsim::TransponderKey TwinOf(const devsim::TransponderKey& key) {
    devsim::KeyFields fields = devsim::ReadKeyFields(key);
    const devsim::TransponderKey before = devsim::MakeKey(fields);
    fields.serial += 1;
    const devsim::TransponderKey after = devsim::MakeKey(fields);
    devsim::TransponderKey twin = key;
    for (std::size_t bank = 0; bank < twin.size(); ++bank) {
        for (std::size_t i = 0; i < twin[bank].size(); ++i) {
            twin[bank][i] = before[bank][i] != after[bank][i] ? after[bank][i] : twin[bank][i];
        }
    }
    return twin;
}

template <class Fixture> class KeyFaultyLine : public Fixture {
protected:
    static constexpr bool kLegacy = std::is_same_v<Fixture, legacy_test::LegacyReaderTest>;

    void SetUp() override {
        Fixture::SetUp();
        if constexpr (kLegacy) {
            this->manager.SetHalfBankPause(0); // a simulated reader stores a half at once
        } else {
            // Every fault point waits out a reply time-out, and a late reply's window twice: the
            // reader's own 50 ms, with room for a simulator starved for a moment (an attempt
            // that misses it is repeated, as a lost reply is).
            ASSERT_TRUE(this->port.SetReadTimeouts(1, 0, 100));
        }
    }

    // The product's own waits; on the legacy reader, whose exchanges have one attempt, the
    // test's reply time-out, since every fault point waits it out.
    ReaderWait Wait(Command command) const {
        if (productWaits) {
            return command == Command::Write || command == Command::Erase ? kWaitKeyWrite
                                                                          : kWaitKeyProbe;
        }
        if constexpr (kLegacy) {
            return {500, 100};
        }
        return command == Command::ConfigurationKey ? ReaderWait{2500, 100} : kWaitKeyWrite;
    }

    devsim::TransponderKey KeyA(Command command) const {
        if (command != Command::ConfigurationKey) {
            return *devsim::DemoKey("user");
        }
        devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("config"));
        fields.type = kLegacy ? 0xFF : 0xF3;
        return devsim::MakeKey(fields);
    }

    // The image the command sends, built from key A as the key page or the configuration-key
    // writer builds it.
    void Build(Command command) {
        Place(this->sim, KeyA(command));
        if (command == Command::ConfigurationKey) {
            const ReaderWait w = Wait(command);
            ASSERT_EQ(this->manager.ReadConfigurationKey(w.timeoutMs, w.stepMs, &image), 1);
            // Records in banks 3 to 7, and the header's codes in the second half of bank 2.
            for (int bank = 3; bank <= 7; ++bank) {
                TransponderBank& area = KeyBankArea(image, bank);
                for (std::size_t i = 0; i < area.size(); ++i) {
                    area[i] = static_cast<std::uint8_t>(0x10 * bank + i);
                }
            }
            for (std::size_t i = 8; i < 16; ++i) {
                image.bank2[i] = static_cast<std::uint8_t>(0xA0 + i);
            }
            return;
        }
        CKeyPageModel key;
        ReaderContext context;
        context.deviceKind = kLegacy ? kDeviceLegacy : kDeviceModBus;
        context.currencyDecimals = 2;
        key.SetReader(context);
        ReadShowAndUnlock(this->manager, key);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        KeyEdits edits;
        edits.operatorText = command == Command::Write ? "7" : "0";
        edits.locationText = command == Command::Write ? "8" : "0";
        edits.machineText = command == Command::Write ? "9" : "0";
        edits.currencyIndex = command == Command::Write ? 1 : 0;
        edits.privilege = Privilege::Free;
        edits.creditText = command == Command::Write ? "12.34" : "0";
        edits.bonusText = command == Command::Write ? "2.00" : "0";
        ASSERT_TRUE(
            PrepareKeyCommand(
                key, command == Command::Write ? KeyCommand::Write : KeyCommand::Erase, edits, kDay)
                .ok);
        erase = key.EraseInProgress();
        image = key.KeyImage();
    }

    // The plain command of the reader's protocol, on key A.
    bool Plain(Command command) {
        Place(this->sim, KeyA(command));
        const ReaderWait w = Wait(command);
        switch (command) {
        case Command::Write:
            return this->manager.WriteKey(w.timeoutMs, w.stepMs, 0, &image) != 0;
        case Command::Erase:
            if constexpr (kLegacy) {
                return this->manager.InitializeKey(CKeyPageModel::Type(image),
                                                   CKeyPageModel::Serial(image), w.timeoutMs,
                                                   w.stepMs) != 0;
            }
            return this->manager.WriteKeyExtended(w.timeoutMs, w.stepMs, 0, &image) != 0;
        case Command::ConfigurationKey:
            return this->manager.WriteConfigurationKey(w.timeoutMs, w.stepMs, &image) != 0;
        }
        return false;
    }

    // The command bound to key A, as the product sends it; key A placed anew.
    KeyWriteOutcome Bound(Command command) {
        Place(this->sim, KeyA(command));
        const ReaderWait w = Wait(command);
        if (command == Command::Erase && kLegacy) {
            // The legacy erase is the reader's one initialisation, after a look at the field.
            const ReaderWait look = productWaits ? kWaitKeyProbe : w;
            const ReaderWait init = productWaits ? kWaitKeyInit : w;
            CTransponderBanks field;
            const FieldState state =
                this->manager.ReadFieldKey(look.timeoutMs, look.stepMs, &field);
            if (state != FieldState::Key || !SameKeySerial(field, image)) {
                return {state == FieldState::NoAnswer ? KeyWriteOutcome::End::Failed
                                                      : KeyWriteOutcome::End::KeyLeft,
                        false,
                        {}};
            }
            const bool done = this->manager.InitializeKey(CKeyPageModel::Type(image),
                                                          CKeyPageModel::Serial(image),
                                                          init.timeoutMs, init.stepMs) != 0;
            return {done ? KeyWriteOutcome::End::Written : KeyWriteOutcome::End::Failed, true, {}};
        }
        const KeyWriteBanks banks = command == Command::ConfigurationKey
                                        ? KeyWriteBanks::Configuration
                                    : erase ? KeyWriteBanks::Extended
                                            : KeyWriteBanks::Image;
        return this->manager.WriteOntoKey(banks, w.timeoutMs, w.stepMs, &image);
    }

    // What the plain command leaves on key A on a sound line, checked against the bound command
    // on the same line; the bound command's exchanges are then in the simulator's log.
    devsim::TransponderKey Expected(Command command) {
        Clean(this->sim);
        EXPECT_TRUE(Plain(command));
        const devsim::TransponderKey plain = *this->sim.Key();
        Clean(this->sim);
        EXPECT_EQ(Bound(command).end, KeyWriteOutcome::End::Written);
        EXPECT_EQ(*this->sim.Key(), plain);
        return plain;
    }

    CTransponderBanks image;
    bool erase = false;
    // The waits the key page and the configuration-key writer pass, in place of the test's.
    bool productWaits = false;
};

using Readers = ::testing::Types<legacy_test::LegacyReaderTest, modbus_test::ModbusReaderTest>;
TYPED_TEST_SUITE(KeyFaultyLine, Readers);

// One reply lost, or late past the reply time-out, at the first exchange of each command, the
// last, and a few between.
TYPED_TEST(KeyFaultyLine, OneLostOrLateReplyEndsAsThePlainCommandOrSaysWhatIsTrue) {
    for (const Command command : {Command::Write, Command::Erase, Command::ConfigurationKey}) {
        this->Build(command);
        const devsim::TransponderKey plain = this->Expected(command);
        const int exchanges = ExchangeCount(this->sim);
        const std::set<int> plainToo = PlainExchanges(this->sim, command);
        for (const Fault fault : {Fault::Lost, Fault::Late}) {
            for (const int n : SweepPoints(exchanges, !TestFixture::kLegacy)) {
                SCOPED_TRACE(std::string(NameOf(command)) + ", reply " +
                             (fault == Fault::Lost ? "lost" : "late") + " at exchange " +
                             std::to_string(n) + " of " + std::to_string(exchanges));
                Clean(this->sim);
                FaultAt(this->sim, fault, n);
                const KeyWriteOutcome outcome = this->Bound(command);
                const devsim::TransponderKey field = *this->sim.Key();
                if (plainToo.count(n) == 0) {
                    // An exchange the plain command does not make, or one whose request it
                    // repeats: it ends written.
                    EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
                } else {
                    // The plain command fails here too: the bound one may say so, on this key.
                    EXPECT_TRUE(outcome.end == KeyWriteOutcome::End::Written ||
                                outcome.end == KeyWriteOutcome::End::Failed)
                        << "ended " << static_cast<int>(outcome.end);
                }
                EXPECT_FALSE(outcome.otherKey.has_value());
                if (outcome.end == KeyWriteOutcome::End::Written) {
                    EXPECT_EQ(field, plain) << "said written with other content";
                }
            }
        }
    }
}

using ModBusKeyFaultyLine = KeyFaultyLine<modbus_test::ModbusReaderTest>;

// A ModBus reader answers the read of a bank but reports that its transponder read missed the
// key, once, at each bank read of the command in turn (its looks at the field and its
// read-back; a point costs no time-out): the key, still there, is read again, and the complete
// write is said written.
TEST_F(ModBusKeyFaultyLine, OneMissedTransponderReadIsReadAgain) {
    for (const Command command : {Command::Write, Command::Erase, Command::ConfigurationKey}) {
        Build(command);
        const devsim::TransponderKey plain = Expected(command);
        const int reads = sim.CommandCount(reader_map::kCmdReadBank);
        Clean(sim);
        ASSERT_EQ(Bound(command).end, KeyWriteOutcome::End::Written);
        const int perCommand = sim.CommandCount(reader_map::kCmdReadBank) - reads;
        for (int k = 0; k < perCommand; ++k) {
            SCOPED_TRACE(std::string(NameOf(command)) + ", bank read " + std::to_string(k + 1) +
                         " of " + std::to_string(perCommand) + " missed");
            Clean(sim);
            sim.ForceCommandResult(devsim::modbus_reader::kResultFailed,
                                   devsim::modbus_reader::Command::ReadBank, k, 1);
            const KeyWriteOutcome outcome = Bound(command);
            EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
            EXPECT_EQ(*sim.Key(), plain);
        }
    }
}

// The request of a command's log (from 1) that set the bank-write coil for the last time: the
// store of the bank that carries the serial.
int LastBankStore(const devsim::ModbusReaderSim& sim) {
    const std::vector<devsim::ModbusRequest> log = sim.Requests();
    int last = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].function == 5 && log[i].address == reader_map::kCmdWriteBank) {
            last = static_cast<int>(i) + 1;
        }
    }
    return last;
}

// The store of the serial's bank answered late or not at all, on the key asked for and with a
// key of the same batch (identical but for its serial) put in right after that store: the store
// is not sent again before the reader was asked whether it carried it out. The key asked for
// ends written as by the plain command; the other key keeps its serial and everything else, and
// the write does not say written.
TEST_F(ModBusKeyFaultyLine, AnUnansweredStoreOfTheSerialsBankIsNotSentAgain) {
    for (const Command command : {Command::Write, Command::Erase, Command::ConfigurationKey}) {
        Build(command);
        const devsim::TransponderKey plain = Expected(command);
        const int store = LastBankStore(sim);
        ASSERT_GT(store, 0);
        Clean(sim);
        const int storesBefore = sim.CommandCount(reader_map::kCmdWriteBank);
        ASSERT_EQ(Bound(command).end, KeyWriteOutcome::End::Written);
        const int stores = sim.CommandCount(reader_map::kCmdWriteBank) - storesBefore;
        const devsim::TransponderKey twin = TwinOf(plain);
        for (const Fault fault : {Fault::Lost, Fault::Late}) {
            for (const bool swapped : {false, true}) {
                SCOPED_TRACE(std::string(NameOf(command)) + ", store of the serial's bank " +
                             (fault == Fault::Lost ? "unanswered" : "answered late") +
                             (swapped ? ", another key put in after it" : ", same key"));
                Clean(sim);
                FaultAt(sim, fault, store);
                if (swapped) {
                    sim.SwapKeyAfterWrites(stores, twin);
                }
                const KeyWriteOutcome outcome = Bound(command);
                const devsim::TransponderKey field = *sim.Key();
                if (swapped) {
                    EXPECT_EQ(field, twin) << "the other key was written";
                    EXPECT_NE(outcome.end, KeyWriteOutcome::End::Written);
                } else {
                    EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
                    EXPECT_EQ(field, plain);
                }
            }
        }
    }
}

// The requests of a command's log (from 1) that set the bank-write coil: each bank's store.
std::vector<int> BankStores(const devsim::ModbusReaderSim& sim) {
    const std::vector<devsim::ModbusRequest> log = sim.Requests();
    std::vector<int> stores;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].function == 5 && log[i].address == reader_map::kCmdWriteBank) {
            stores.push_back(static_cast<int>(i) + 1);
        }
    }
    return stores;
}

// Each bank's store in turn goes unanswered, is answered late, or never reaches the reader;
// with the key asked for still there, with a key of the same batch (identical but for its
// serial) put in after that store, and with another key whose banks after the serial's all
// differ from the ones written (so that any bank stored on it shows). The key asked for ends
// written as by the plain command, or the write says it is not written; another key is never
// written nor said written.
TEST_F(ModBusKeyFaultyLine, EveryBanksStoreUnansweredLateOrLostEndsAsThePlainCommandOrSaysSo) {
    const struct {
        devsim::ModbusFault fault;
        const char* name;
    } faults[] = {
        {devsim::ModbusFault::DropReply, "unanswered"},
        {devsim::ModbusFault::LateReply, "answered late"},
        {devsim::ModbusFault::LostRequest, "never reaching the reader"},
    };
    for (const Command command : {Command::Write, Command::Erase, Command::ConfigurationKey}) {
        Build(command);
        const devsim::TransponderKey plain = Expected(command);
        const std::vector<int> stores = BankStores(sim);
        ASSERT_FALSE(stores.empty());
        const devsim::TransponderKey twin = TwinOf(plain);
        devsim::TransponderKey other = twin;
        for (std::size_t bank = 3; bank < other.size(); ++bank) {
            for (std::uint8_t& byte : other[bank]) {
                byte ^= 0xA5;
            }
        }
        const struct {
            std::optional<devsim::TransponderKey> key; // none: the key asked for stays
            const char* name;
        } fields[] = {{std::nullopt, ", same key"},
                      {twin, ", a twin put in after it"},
                      {other, ", another key put in after it"}};
        for (std::size_t k = 0; k < stores.size(); ++k) {
            for (const auto& f : faults) {
                for (const auto& put : fields) {
                    SCOPED_TRACE(std::string(NameOf(command)) + ", store " + std::to_string(k + 1) +
                                 " of " + std::to_string(stores.size()) + " " + f.name + put.name);
                    Clean(sim);
                    sim.InjectFault(f.fault, 1, stores[k] - 1);
                    if (put.key) {
                        sim.SwapKeyAfterRequests(stores[k], *put.key);
                    }
                    const KeyWriteOutcome outcome = Bound(command);
                    const devsim::TransponderKey field = *sim.Key();
                    if (put.key) {
                        EXPECT_EQ(field, *put.key) << "the other key was written";
                        EXPECT_NE(outcome.end, KeyWriteOutcome::End::Written);
                    } else if (f.fault != devsim::ModbusFault::LostRequest) {
                        EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
                        EXPECT_EQ(field, plain);
                    } else if (outcome.end == KeyWriteOutcome::End::Written) {
                        EXPECT_EQ(field, plain) << "said written with other content";
                    }
                }
            }
        }
    }
}

using LegacyKeyFaultyLine = KeyFaultyLine<legacy_test::LegacyReaderTest>;

// The reader falls silent (no answer at all, from one exchange on) at the first exchange of each
// command, the last, and one between, with the waits the product passes; only a simulated
// reader's store of a half needs no pause. The window's close waits at most its close limit for
// a command to end: the command ends within it, and does not say written.
TEST_F(LegacyKeyFaultyLine, ASilentReaderIsSaidWithinTheWindowsCloseLimit) {
    productWaits = true;
    for (const Command command : {Command::Write, Command::Erase, Command::ConfigurationKey}) {
        Build(command);
        Expected(command);
        const int exchanges = ExchangeCount(sim);
        for (const int n : SweepPoints(exchanges, true)) {
            SCOPED_TRACE(std::string(NameOf(command)) + ", reader silent from exchange " +
                         std::to_string(n) + " of " + std::to_string(exchanges));
            Clean(sim);
            sim.InjectFault(devsim::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                            devsim::LegacyReaderSim::kAnyCommand, n - 1);
            const auto start = std::chrono::steady_clock::now();
            const KeyWriteOutcome outcome = Bound(command);
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            EXPECT_LE(took, kKeyWindowCloseLimit);
            EXPECT_NE(outcome.end, KeyWriteOutcome::End::Written);
            sim.ClearFaults();
        }
    }
}

// The serial's half stored wrongly once on the legacy reader, so that it is stored again after
// a look at the key's other banks; that look's read of bank 3 gets no reply: it is read again,
// and the key, still the same, is written.
TEST_F(LegacyKeyFaultyLine, ALostReplyInTheLookBeforeTheSerialsRepeatIsReadAgain) {
    Build(Command::Write);
    const devsim::TransponderKey plain = Expected(Command::Write);
    constexpr int kSerialHalf = 4;
    Clean(sim);
    sim.SpoilHalfWrites(kSerialHalf, 1);
    ASSERT_EQ(Bound(Command::Write).end, KeyWriteOutcome::End::Written);
    ASSERT_EQ(*sim.Key(), plain);
    // The look's read of bank 3: the first after the serial's half was first stored.
    const std::vector<devsim::LegacyExchange> log = sim.Exchanges();
    const auto stored = std::find_if(log.begin(), log.end(), [](const devsim::LegacyExchange& e) {
        return e.command == legacy_cmd::kWriteHalfBank && e.params[0] == kSerialHalf;
    });
    const auto look =
        std::find(stored, log.end(), devsim::LegacyExchange{legacy_cmd::kReadBank, {3}});
    ASSERT_NE(look, log.end());
    Clean(sim);
    sim.SpoilHalfWrites(kSerialHalf, 1);
    FaultAt(sim, Fault::Lost, static_cast<int>(look - log.begin()) + 1);
    const KeyWriteOutcome outcome = Bound(Command::Write);
    EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
    EXPECT_EQ(*sim.Key(), plain);
}

// The serial's half stored wrongly once on a user key, and a key of the same batch (identical but
// for its serial, bank 3's copy of it included) put in after each exchange of the write in turn:
// the half is stored again only onto the key asked for, and success is said only with the twin
// left as it was. The twin takes the serial only when put in between the last look and a store
// of that half, and then the write does not say written.
TEST_F(LegacyKeyFaultyLine, ASpoiledSerialHalfIsStoredAgainOnlyOnTheKeyAskedFor) {
    Build(Command::Write);
    const devsim::TransponderKey plain = Expected(Command::Write);
    const std::uint32_t serialA = devsim::ReadKeyFields(plain).serial;
    const devsim::TransponderKey twin = TwinOf(plain);
    constexpr int kSerialHalf = 4;
    Clean(sim);
    sim.SpoilHalfWrites(kSerialHalf, 1);
    ASSERT_EQ(Bound(Command::Write).end, KeyWriteOutcome::End::Written);
    ASSERT_EQ(*sim.Key(), plain);
    const int exchanges = ExchangeCount(sim);
    int tookSerial = 0;
    for (int n = 1; n <= exchanges; ++n) {
        SCOPED_TRACE("twin put in after exchange " + std::to_string(n) + " of " +
                     std::to_string(exchanges));
        Clean(sim);
        sim.SpoilHalfWrites(kSerialHalf, 1);
        sim.SwapKeyAfterExchanges(n, twin);
        const KeyWriteOutcome outcome = Bound(Command::Write);
        const devsim::TransponderKey field = *sim.Key();
        if (outcome.end == KeyWriteOutcome::End::Written) {
            EXPECT_EQ(field, twin) << "said written with the twin changed";
        } else if (devsim::ReadKeyFields(field).serial == serialA) {
            ++tookSerial;
            EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Unconfirmed);
        }
        sim.SwapKeyAfterExchanges(0, std::nullopt);
    }
    // The one window: right after the look before the repeat, and right after the half's own
    // store went to the twin in the pause that follows it.
    EXPECT_LE(tookSerial, 2);
}
} // namespace
