// The transponder-key page's device sequences without a window, against both reader simulators
// through the real serial layer: "Write on Key!", "Erase Key!" and "Read Key (MDB)", the
// configuration-key writer's read, inspection and write of a key, and the snapshot of the pages
// the configuration keys are built from, which leaves the page models as they were.
#include "key_unlock.h"
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "model/KeyCommands.h"
#include "model/KeySystemTextIds.h"
#include "model/ModeModel.h"
#include "model/PriceModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace tolvane;
namespace ck = tolvane::config_key;

const KeyDate kDay{2031, 3, 15};

// Each simulator places and reads the key in its field its own way.
void Place(devsim::LegacyReaderSim& sim, const devsim::TransponderKey& key) {
    sim.InsertKey(key);
}
void Place(devsim::ModbusReaderSim& sim, const devsim::TransponderKey& key) {
    sim.PlaceKey(key);
}
std::uint8_t KindOf(const devsim::LegacyReaderSim&) {
    return kDeviceLegacy;
}
std::uint8_t KindOf(const devsim::ModbusReaderSim&) {
    return kDeviceModBus;
}

// After "Erase Key!": a ModBus reader's key has banks 2 to 7 written cleared but for its type
// and serial; a legacy reader initialised the key itself, keeping both.
void ExpectErased(const devsim::ModbusReaderSim& sim, std::uint8_t type, std::uint32_t serial) {
    const devsim::TransponderKey after = *sim.Key();
    const devsim::KeyFields f = devsim::ReadKeyFields(after);
    EXPECT_EQ(f.serial, serial);
    EXPECT_EQ(f.type, type);
    EXPECT_EQ(f.operatorCode, 0);
    EXPECT_EQ(f.credit, 0u);
    for (int bank = 5; bank <= 7; ++bank) {
        EXPECT_EQ(after[std::size_t(bank)], devsim::KeyBank{}) << bank;
    }
}
void ExpectErased(const devsim::LegacyReaderSim& sim, std::uint8_t type, std::uint32_t serial) {
    ASSERT_TRUE(sim.LastKeyInitialisation().has_value());
    EXPECT_EQ(sim.LastKeyInitialisation()->keyType, type);
    EXPECT_EQ(sim.LastKeyInitialisation()->value, serial);
}

// From now on the reader carries out no request.
void Refuse(devsim::LegacyReaderSim& sim) {
    sim.InjectFault(devsim::LegacyFault::Silence);
}
void Refuse(devsim::ModbusReaderSim& sim) {
    sim.InjectFault(devsim::ModbusFault::ExceptionReply, 1000000);
}

// From now on the reader gives no answer at all.
void Silence(devsim::LegacyReaderSim& sim) {
    sim.InjectFault(devsim::LegacyFault::Silence);
}
void Silence(devsim::ModbusReaderSim& sim) {
    sim.InjectFault(devsim::ModbusFault::DropReply, 1000000);
}

// The simulators' exchange-count hooks, and the points of a command's exchanges where a key put
// in can take the serial of the key written: after the last look at bank 2 (the key's serial)
// and before the store of the bank or half that carries the serial.
void SwapAfterExchanges(devsim::LegacyReaderSim& sim, int n, const devsim::TransponderKey& key) {
    sim.SwapKeyAfterExchanges(n, key);
}
void SwapAfterExchanges(devsim::ModbusReaderSim& sim, int n, const devsim::TransponderKey& key) {
    sim.SwapKeyAfterRequests(n, key);
}
void ClearExchanges(devsim::LegacyReaderSim& sim) {
    sim.ClearExchanges();
}
void ClearExchanges(devsim::ModbusReaderSim& sim) {
    sim.ClearRequests();
}
int ExchangeCount(const devsim::LegacyReaderSim& sim) {
    return static_cast<int>(sim.Exchanges().size());
}
int ExchangeCount(const devsim::ModbusReaderSim& sim) {
    return static_cast<int>(sim.Requests().size());
}
// Where in a command's exchanges (1-based) a key was read and where the serial was stored.
struct KeyExchanges {
    // [first, last): a swap after n exchanges, first <= n < last, met a store of the serial
    // after the last look at it.
    std::vector<std::pair<int, int>> unseenSerialStores;
    int lastRead = 0;  // the last exchange that read a bank of the key
    int lastStore = 0; // the last exchange that stored on the key
    // The exchanges after which the reader touched the key: a swap after any exchange between
    // two of them meets the key exactly as a swap after the first of them does.
    std::vector<int> keyTouches;
    bool SerialStoreUnseenAfter(int n) const {
        for (const auto& [first, last] : unseenSerialStores) {
            if (first <= n && n < last) {
                return true;
            }
        }
        return false;
    }
};
KeyExchanges ExchangesOf(const devsim::LegacyReaderSim& sim) {
    const std::vector<devsim::LegacyExchange> log = sim.Exchanges();
    KeyExchanges x;
    int look = 0;
    for (int i = 0; i < static_cast<int>(log.size()); ++i) {
        const devsim::LegacyExchange& e = log[std::size_t(i)];
        x.keyTouches.push_back(i + 1); // a key, or its absence, answers every exchange
        if (e.params.empty()) {
            continue;
        }
        if (e.command == legacy_cmd::kReadBank) {
            x.lastRead = i + 1;
            look = e.params[0] == 2 ? i + 1 : look;
        } else if (e.command == legacy_cmd::kWriteHalfBank ||
                   e.command == legacy_cmd::kInitialiseKey) {
            x.lastStore = i + 1;
            // The initialisation gives the key in the field the serial it is sent.
            if (e.command == legacy_cmd::kInitialiseKey || e.params[0] == 4) {
                x.unseenSerialStores.emplace_back(look, i + 1);
            }
        }
    }
    return x;
}
KeyExchanges ExchangesOf(const devsim::ModbusReaderSim& sim) {
    namespace rm = reader_map;
    const std::vector<devsim::ModbusRequest> log = sim.Requests();
    KeyExchanges x;
    int look = 0;
    int bank = -1;
    for (int i = 0; i < static_cast<int>(log.size()); ++i) {
        const devsim::ModbusRequest& r = log[std::size_t(i)];
        if (r.function == 6 && r.address == rm::kBankNumber) {
            bank = r.word;
        } else if (r.function == 5 && r.address == rm::kCmdReadBank) {
            // The reader takes the bank when the command comes; its registers are read after.
            x.keyTouches.push_back(i + 1);
            x.lastRead = i + 1;
            look = bank == 2 ? i + 1 : look;
        } else if (r.function == 5 && r.address == rm::kCmdWriteBank) {
            x.keyTouches.push_back(i + 1);
            x.lastStore = i + 1;
            if (bank == 2) {
                x.unseenSerialStores.emplace_back(look, i + 1);
            }
        }
    }
    return x;
}

// How many times a command read bank 2 of the key in the field (its serial) before it first
// stored anything on the key.
int SerialReadsBeforeFirstStore(const devsim::LegacyReaderSim& sim) {
    int reads = 0;
    for (const devsim::LegacyExchange& e : sim.Exchanges()) {
        if (e.command == legacy_cmd::kWriteHalfBank) {
            break;
        }
        reads += e.command == legacy_cmd::kReadBank && e.params == std::vector<std::uint8_t>{2};
    }
    return reads;
}
int SerialReadsBeforeFirstStore(const devsim::ModbusReaderSim& sim) {
    namespace rm = reader_map;
    int reads = 0;
    int bank = -1;
    for (const devsim::ModbusRequest& r : sim.Requests()) {
        if (r.function == 6 && r.address == rm::kBankNumber) {
            bank = r.word;
        } else if (r.function == 5 && r.address == rm::kCmdWriteBank) {
            break;
        } else if (r.function == 5 && r.address == rm::kCmdReadBank) {
            reads += bank == 2;
        }
    }
    return reads;
}

ReaderContext Context(std::uint8_t kind) {
    ReaderContext c;
    c.deviceKind = kind;
    c.currencyDecimals = 2;
    c.priceLines = 10;
    c.keyBlackListSize = 20;
    return c;
}

KeyEdits Edits(const std::string& code1, const std::string& code2, const std::string& code3,
               Privilege privilege, const std::string& credit, const std::string& bonus) {
    KeyEdits e;
    e.operatorText = code1;
    e.locationText = code2;
    e.machineText = code3;
    e.currencyIndex = 1;
    e.privilege = privilege;
    e.creditText = credit;
    e.bonusText = bonus;
    return e;
}

template <class Fixture> class KeyCommands : public Fixture {
protected:
    std::uint8_t Kind() const { return KindOf(this->sim); }

    // The key in the field read on request and shown, its codes (1, 2, 3) typed.
    void ReadAndUnlock() {
        key.SetReader(Context(Kind()));
        ReadShowAndUnlock(this->manager, key);
    }

    // The command for the key the model shows, as the page asks for it.
    KeyCommandResult Run(KeyCommand command, const KeyEdits& edits) {
        const KeyCommandResult result =
            RunKeyCommand(this->manager, key, {command, edits, key.Shown().serial}, kDay);
        EXPECT_FALSE(result.refusal.has_value());
        key.SetEraseInProgress(false); // the page's end of a command
        return result;
    }
    std::optional<devsim::TransponderKey> FieldKey() const { return this->sim.Key(); }
    // A run of one configuration key with the operator code, from a mode page.
    std::unique_ptr<CConfigKeyRun> OperatorCodeRun() {
        CReaderModels models;
        models.Add(std::make_unique<CModeDialogModel>());
        models.SetReader(Context(Kind()));
        auto run = std::make_unique<CConfigKeyRun>(models, key);
        ConfigKeySelection selection;
        selection.Set(ck::kOperatorCode, true);
        run->Build(selection);
        return run;
    }
    bool Initialised() const;
    // A simulated reader stores a half bank at once: a legacy key write need not pause for it.
    void Quick() {
        if constexpr (std::is_same_v<decltype(this->manager), CVGLegacyManagerTL>) {
            this->manager.SetHalfBankPause(0);
        }
    }

    CKeyPageModel key;
};

template <> bool KeyCommands<legacy_test::LegacyReaderTest>::Initialised() const {
    return this->sim.LastKeyInitialisation().has_value();
}
template <> bool KeyCommands<modbus_test::ModbusReaderTest>::Initialised() const {
    return false; // a ModBus reader erases by writing the banks
}

using Readers = ::testing::Types<legacy_test::LegacyReaderTest, modbus_test::ModbusReaderTest>;
TYPED_TEST_SUITE(KeyCommands, Readers);

TYPED_TEST(KeyCommands, WriteThenEraseReachTheKeyInTheField) {
    Place(this->sim, *devsim::DemoKey("user"));
    this->ReadAndUnlock();
    EXPECT_EQ(this->key.Shown().credit, 1250u);

    const KeyCommandResult written =
        this->Run(KeyCommand::Write, Edits("7", "8", "9", Privilege::Free, "12.34", "2.00"));
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.textId, kIdsOutcomeKeyWritten);
    const devsim::KeyFields f = devsim::ReadKeyFields(*this->sim.Key());
    EXPECT_EQ(f.serial, 40001u);
    EXPECT_EQ(f.type, 0xFC);
    EXPECT_EQ(f.operatorCode, 7);
    EXPECT_EQ(f.machineCode, 9);
    EXPECT_EQ(devsim::CreditCopies(*this->sim.Key()),
              (std::array<std::uint32_t, 3>{1234, 1234, 1234}));

    // The erase as the page sends it: codes, credit and bonus 0, the first currency.
    KeyEdits zero = Edits("0", "0", "0", Privilege::Free, "0", "0");
    zero.currencyIndex = 0;
    const KeyCommandResult erased = this->Run(KeyCommand::Erase, zero);
    EXPECT_TRUE(erased.ok);
    EXPECT_EQ(erased.textId, kIdsOutcomeKeyErased);
    ExpectErased(this->sim, 0xFC, 40001);
}

// The key shown (40001) has left the field, or another (40002, a recharge key with 250.00)
// has taken its place without the page seeing it go: nothing is sent, and the command says
// that the key asked for is not there.
TYPED_TEST(KeyCommands, OnlyTheKeyAskedForIsWrittenOrErased) {
    struct Case {
        const char* name;
        KeyCommand command;
        bool otherKey; // else no key at all
    };
    const Case cases[] = {{"write, other key", KeyCommand::Write, true},
                          {"erase, other key", KeyCommand::Erase, true},
                          {"write, no key", KeyCommand::Write, false},
                          {"erase, no key", KeyCommand::Erase, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(this->sim, *devsim::DemoKey("user"));
        this->ReadAndUnlock();
        if (c.otherKey) {
            Place(this->sim, *devsim::DemoKey("recharge"));
        } else {
            this->sim.RemoveKey();
        }
        const auto before = this->FieldKey();
        const KeyCommandResult result =
            this->Run(c.command, Edits("0", "0", "0", Privilege::User, "1.00", "0"));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.sent);
        EXPECT_EQ(result.textId, kIdsKeyNotInField);
        EXPECT_EQ(this->FieldKey(), before) << "the key in the field was changed";
        EXPECT_FALSE(this->Initialised()) << "a key was initialised";
        // The model keeps the key it showed: nothing of it was built for the other key.
        EXPECT_EQ(CKeyPageModel::Serial(this->key.KeyImage()), 40001u);
        EXPECT_EQ(this->key.Shown().credit, 1250u);
    }
}

// The key (40001) is taken out of the field while its banks are written, and another (40002, a
// recharge key with 250.00) put in, or none, after each bank the reader stored (legacy: after
// each half bank, also after the last, whose read-back then meets the other key): nothing more
// is written, no half is repeated onto the other key, and the command says that key 40001 left
// the field during the write. The swap is the simulator's, at its Nth stored write.
TYPED_TEST(KeyCommands, AWriteStopsAtTheFirstBankWhoseKeyIsNotTheOneAskedFor) {
    this->Quick();
    const bool legacy = this->Kind() == kDeviceLegacy;
    struct Case {
        KeyCommand command;
        int writes; // what the reader stores of the whole command
    };
    // A legacy reader erases by its own initialisation, in one exchange.
    std::vector<Case> commands{{KeyCommand::Write, legacy ? 6 : 3}};
    if (!legacy) {
        commands.push_back({KeyCommand::Erase, 6});
    }
    const devsim::TransponderKey other = *devsim::DemoKey("recharge");
    struct Swap {
        int after;
        bool none;
    };
    for (const Case& c : commands) {
        // Every swap point with the other key; the field left empty once (a legacy reader's
        // silence on an empty field is waited out).
        std::vector<Swap> swaps{{1, true}};
        for (int after = 1; after <= (legacy ? c.writes : c.writes - 1); ++after) {
            swaps.push_back({after, false});
        }
        for (const Swap& w : swaps) {
            SCOPED_TRACE(std::string(c.command == KeyCommand::Write ? "write" : "erase") +
                         ", swapped after write " + std::to_string(w.after) +
                         (w.none ? ", no key" : ", other key"));
            Place(this->sim, *devsim::DemoKey("user"));
            this->ReadAndUnlock();
            this->sim.SwapKeyAfterWrites(
                w.after, w.none ? std::nullopt : std::optional<devsim::TransponderKey>(other));
            const KeyCommandResult result =
                this->Run(c.command, Edits("7", "8", "9", Privilege::Free, "12.34", "2.00"));
            EXPECT_FALSE(result.ok);
            EXPECT_TRUE(result.sent);
            // A key seen in the field in place of 40001 may have been written: it is named.
            EXPECT_EQ(result.textId, w.none ? kIdsKeyLeftDuringWrite : kIdsKeyOtherMayBeWritten);
            if (w.none) {
                EXPECT_FALSE(this->FieldKey().has_value());
            } else {
                EXPECT_EQ(this->FieldKey(), other)
                    << "credit " << devsim::ReadKeyFields(*this->FieldKey()).credit;
            }
        }
    }
}

// The same for each configuration key: its banks go onto the key read for it, and no other.
// Swapped once the key was read for the turn but before its first bank, the key was never
// written to: it is said not to be in the field, not to have left it during the write.
TYPED_TEST(KeyCommands, AConfigurationKeyStopsAtTheFirstBankWhoseKeyIsNotTheOneRead) {
    this->Quick();
    devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("config"));
    fields.type = this->Kind() == kDeviceModBus ? 0xF3 : 0xFF;
    const devsim::TransponderKey config = devsim::MakeKey(fields);
    const devsim::TransponderKey other = *devsim::DemoKey("recharge");
    const int writes = this->Kind() == kDeviceModBus ? 6 : 11; // banks, or half banks
    // How many bank reads the turn's read of the key takes, measured on this reader.
    Place(this->sim, config);
    this->ReadAndUnlock();
    const int readsBefore = this->sim.KeyReads();
    ASSERT_TRUE(this->OperatorCodeRun()->ReadFieldKey(this->manager, this->key).ok);
    const int turnReads = this->sim.KeyReads() - readsBefore;
    for (int after = 0; after < writes; ++after) {
        SCOPED_TRACE(after == 0 ? std::string("swapped before the first bank")
                                : "swapped after write " + std::to_string(after));
        Place(this->sim, config);
        this->ReadAndUnlock();
        const std::unique_ptr<CConfigKeyRun> run = this->OperatorCodeRun();
        if (after == 0) {
            this->sim.SwapKeyAfterReads(turnReads, other);
        } else {
            this->sim.SwapKeyAfterWrites(after, other);
        }
        const CConfigKeyRun::Turn turn = run->WriteFieldKey(this->manager, this->key, 1, {});
        EXPECT_EQ(turn.end, after == 0 ? CConfigKeyRun::Turn::End::OtherKey
                                       : CConfigKeyRun::Turn::End::KeyLeft);
        EXPECT_EQ(turn.serial, fields.serial);
        EXPECT_EQ(run->Written(), 0);
        EXPECT_EQ(this->FieldKey(), other);
    }
}

// Key A (40001) is taken out and key B (40002, a recharge key with 250.00) put in after each
// exchange of a whole command in turn, n = 1 ... N (the simulators count the exchanges; N is
// what the command takes with A in place). Whatever n: B is left as it was or the user is told
// that B, by its serial, may have been written (or, when B took A's serial, that key A may be
// partly written); B keeps its own serial unless the swap fell between the last look at A's
// serial and the store of the bank that carries it, which no look can follow closer; and the
// write is said done only when it reached A whole, which a swap before its last exchange
// forbids. The legacy reader's erase is one initialisation exchange, looked at before it.
TYPED_TEST(KeyCommands, AKeySwappedAfterAnyExchangeIsNeverTakenForTheKeyAskedFor) {
    this->Quick();
    const bool modBus = this->Kind() == kDeviceModBus;
    const devsim::TransponderKey other = *devsim::DemoKey("recharge");
    constexpr std::uint32_t kOther = 40002;
    struct Command {
        const char* name;
        std::optional<KeyCommand> command; // none: a configuration key of `configType`
        std::uint8_t configType = 0;
    };
    std::vector<Command> commands{{"write", KeyCommand::Write}};
    if (modBus) {
        commands.push_back({"erase", KeyCommand::Erase});
    }
    for (std::uint8_t type : {key_type::kConfigMdbNew, key_type::kConfigExecutive,
                              key_type::kConfigMonoPrice, key_type::kConfigMultiPrice}) {
        commands.push_back({"configuration key", std::nullopt, type});
    }
    // A configuration key's turn begins with a read of the key, the same for every kind: on the
    // ModBus reader (a read there is a long run of requests) it is swapped through once.
    bool turnReadSwept = false;
    struct Told {
        bool done = false;
        std::uint32_t textId = 0;
        std::optional<std::uint32_t> other;
    };
    for (const Command& c : commands) {
        devsim::TransponderKey mine = *devsim::DemoKey("user");
        if (!c.command) {
            devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey("config"));
            fields.type = c.configType;
            fields.serial = 40001;
            mine = devsim::MakeKey(fields);
        }
        // Key A read and shown once; each run puts it back as it was.
        Place(this->sim, mine);
        this->ReadAndUnlock();
        const std::unique_ptr<CConfigKeyRun> config = this->OperatorCodeRun();
        // One run with key A in place; `swapAfter` 0: no swap.
        const auto run = [&](int swapAfter) {
            Place(this->sim, mine);
            ClearExchanges(this->sim);
            if (swapAfter > 0) {
                SwapAfterExchanges(this->sim, swapAfter, other);
            }
            Told told;
            if (c.command) {
                const KeyCommandResult r =
                    this->Run(*c.command, Edits("7", "8", "9", Privilege::Free, "12.34", "2.00"));
                told = {r.ok, r.textId, r.otherSerial};
            } else {
                const CConfigKeyRun::Turn t =
                    config->WriteFieldKey(this->manager, this->key, 1, 40001u);
                told = {t.end == CConfigKeyRun::Turn::End::Written,
                        t.end == CConfigKeyRun::Turn::End::KeyLeft && t.other
                            ? kIdsKeyOtherMayBeWritten
                        : t.end == CConfigKeyRun::Turn::End::Unconfirmed ? kIdsKeyWriteUnconfirmed
                                                                         : 0u,
                        t.other};
            }
            return told;
        };
        int first = 1;
        if (!c.command && modBus && std::exchange(turnReadSwept, true)) {
            Place(this->sim, mine);
            ClearExchanges(this->sim);
            ASSERT_TRUE(config->ReadFieldKey(this->manager, this->key).ok);
            first = ExchangeCount(this->sim);
        }
        const Told whole = run(0);
        ASSERT_TRUE(whole.done) << c.name;
        const int exchanges = ExchangeCount(this->sim);
        const KeyExchanges dry = ExchangesOf(this->sim);
        // Every exchange; on the ModBus reader, whose key is touched only by its commands, the
        // erase and the configuration keys (long runs of requests) at each exchange that
        // carried out a command, and at the last.
        std::vector<int> swaps;
        for (int n = first; n <= exchanges; ++n) {
            swaps.push_back(n);
        }
        if (modBus && c.command != KeyCommand::Write) {
            swaps.clear();
            for (int n : dry.keyTouches) {
                if (n >= first) {
                    swaps.push_back(n);
                }
            }
            swaps.push_back(exchanges);
        }
        for (const int n : swaps) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.configType) +
                         ", swapped after exchange " + std::to_string(n) + " of " +
                         std::to_string(exchanges));
            const Told told = run(n);
            const devsim::TransponderKey field = *this->FieldKey();
            const std::uint32_t serial = devsim::ReadKeyFields(field).serial;
            const KeyExchanges seen = ExchangesOf(this->sim);
            if (field != other) {
                if (serial == kOther) {
                    EXPECT_EQ(told.textId, kIdsKeyOtherMayBeWritten);
                    EXPECT_EQ(told.other, std::optional<std::uint32_t>(kOther));
                } else {
                    EXPECT_EQ(serial, 40001u);
                    EXPECT_EQ(told.textId, kIdsKeyWriteUnconfirmed);
                    EXPECT_TRUE(seen.SerialStoreUnseenAfter(n))
                        << "B took the serial though a look at the field followed";
                }
            }
            // Done is said only once the key read back whole before B came.
            EXPECT_FALSE(told.done && n < dry.lastRead) << "done said for key B";
            if (told.done) {
                EXPECT_EQ(field, other);
            }
        }
    }
}

// Key A as a command left it, with another serial: only the bytes that carry the serial (bank
// 2's, and bank 3's copy on a key that has one) differ. A key of the same batch, written alike.
devsim::TransponderKey WithSerial(const devsim::TransponderKey& written, std::uint32_t serial) {
    devsim::KeyFields fields = devsim::ReadKeyFields(written);
    const devsim::TransponderKey before = devsim::MakeKey(fields);
    fields.serial = serial;
    const devsim::TransponderKey after = devsim::MakeKey(fields);
    devsim::TransponderKey twin = written;
    for (std::size_t bank = 0; bank < twin.size(); ++bank) {
        for (std::size_t i = 0; i < twin[bank].size(); ++i) {
            if (before[bank][i] != after[bank][i]) {
                twin[bank][i] = after[bank][i];
            }
        }
    }
    return twin;
}

// Requests between a look at the serial and the store of its bank that the store does not need,
// on key A (`bank2` its bank 2 until that store): the bank number, and the data registers the
// look's bank read left holding what the store is to write.
int NeedlessRequestsBeforeSerialStores(const devsim::ModbusReaderSim& sim,
                                       const devsim::KeyBank& bank2) {
    namespace rm = reader_map;
    const std::vector<devsim::ModbusRequest> log = sim.Requests();
    int needless = 0;
    for (const auto& [look, store] : ExchangesOf(sim).unseenSerialStores) {
        for (int i = look; i + 1 < store; ++i) {
            const devsim::ModbusRequest& r = log[std::size_t(i)];
            const int k = r.address - rm::kCommandData;
            const bool left =
                k >= 0 && k < 8 &&
                r.word == (bank2[std::size_t(2 * k)] << 8 | bank2[std::size_t(2 * k + 1)]);
            needless += r.function == 6 && (r.address == rm::kBankNumber || left);
        }
    }
    return needless;
}
int NeedlessRequestsBeforeSerialStores(const devsim::LegacyReaderSim&, const devsim::KeyBank&) {
    return 0; // the serial's half, or the initialisation, is the very next exchange
}

// Key A (40001) is taken out and its twin B put in after an exchange of a command: B is what
// the command makes of A but for its serial (40002), so that nothing but its serial tells it
// from A written. Whatever the exchange, B never takes A's serial, unless the swap fell between
// the last look at the serial and the store that carries it, where no read can tell B from A
// and nothing stands but what that store needs; and success is said only when every store
// reached A before B came, and B is left as it was. On the legacy reader every exchange; on the
// ModBus reader, whose key only its commands touch, every exchange that touched the key and
// every one of the last look's window.
TYPED_TEST(KeyCommands, AKeyIdenticalButForItsSerialSwappedInNeverTakesTheSerialUnderSuccess) {
    this->Quick();
    const bool modBus = this->Kind() == kDeviceModBus;
    constexpr std::uint32_t kA = 40001, kB = 40002;
    struct Row {
        const char* name;
        KeyCommand command;
        const char* demoKey;
        KeyEdits edits;
        std::uint8_t configType = 0; // else a configuration key of that kind, written as one
    };
    std::vector<Row> rows{
        {"write, user key", KeyCommand::Write, "user",
         Edits("7", "8", "9", Privilege::Free, "12.34", "2.00")},
        {"write, recharge key", KeyCommand::Write, "recharge",
         Edits("1", "2", "3", Privilege::Recharge, "300.00", "0")},
        {"erase, user key", KeyCommand::Erase, "user",
         Edits("1", "2", "3", Privilege::User, "12.50", "2.00")},
    };
    // Every kind on the legacy reader, which never writes a configuration key's serial half;
    // the one of the ModBus reader, whose bank 2 goes as a key write's does.
    for (std::uint8_t type : {key_type::kConfigMdbNew, key_type::kConfigExecutive,
                              key_type::kConfigMonoPrice, key_type::kConfigMultiPrice}) {
        if (!modBus || type == key_type::kConfigMdbNew) {
            rows.push_back({"configuration key", KeyCommand::Write, "config", {}, type});
        }
    }
    struct Told {
        bool ok = false;
        std::uint32_t textId = 0;
        std::optional<std::uint32_t> other;
    };
    for (const Row& row : rows) {
        devsim::KeyFields fields = devsim::ReadKeyFields(*devsim::DemoKey(row.demoKey));
        fields.serial = kA;
        fields.type = row.configType != 0 ? row.configType : fields.type;
        const devsim::TransponderKey mine = devsim::MakeKey(fields);
        Place(this->sim, mine);
        this->ReadAndUnlock();
        const std::unique_ptr<CConfigKeyRun> config = this->OperatorCodeRun();
        const auto run = [&](int swapAfter, const devsim::TransponderKey& twin) {
            Place(this->sim, mine);
            ClearExchanges(this->sim);
            if (swapAfter > 0) {
                SwapAfterExchanges(this->sim, swapAfter, twin);
            }
            if (row.configType != 0) {
                const CConfigKeyRun::Turn t =
                    config->WriteFieldKey(this->manager, this->key, 1, kA);
                return Told{t.end == CConfigKeyRun::Turn::End::Written, 0, t.other};
            }
            const KeyCommandResult r = this->Run(row.command, row.edits);
            return Told{r.ok, r.textId, r.otherSerial};
        };
        ASSERT_TRUE(run(0, mine).ok) << row.name;
        const devsim::TransponderKey twin = WithSerial(*this->FieldKey(), kB);
        const int exchanges = ExchangeCount(this->sim);
        const KeyExchanges dry = ExchangesOf(this->sim);
        EXPECT_EQ(NeedlessRequestsBeforeSerialStores(this->sim, mine[2]), 0) << row.name;
        std::vector<int> swaps;
        for (int n = 1; n <= exchanges; ++n) {
            const bool touched =
                std::find(dry.keyTouches.begin(), dry.keyTouches.end(), n) != dry.keyTouches.end();
            if (!modBus || touched || dry.SerialStoreUnseenAfter(n) || n == exchanges) {
                swaps.push_back(n);
            }
        }
        for (const int n : swaps) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.configType) +
                         ", twin put in after exchange " + std::to_string(n) + " of " +
                         std::to_string(exchanges));
            const Told told = run(n, twin);
            const devsim::TransponderKey field = *this->FieldKey();
            if (devsim::ReadKeyFields(field).serial != kB) {
                EXPECT_TRUE(ExchangesOf(this->sim).SerialStoreUnseenAfter(n))
                    << "the twin took serial " << devsim::ReadKeyFields(field).serial
                    << " though a look at the field followed; said " << told.textId;
            } else if (!modBus && row.demoKey == std::string("recharge") &&
                       n == dry.unseenSerialStores.back().second) {
                // Put in during the pause after the serial's half: a recharge key carries no
                // other copy of the serial, so nothing tells the twin from A stored wrongly.
                EXPECT_EQ(told.textId, kIdsKeySerialReadOther);
                EXPECT_EQ(told.other, std::optional<std::uint32_t>(kB));
                EXPECT_EQ(field, twin);
            } else if (told.ok) {
                // Said done: every store reached A before the twin came, which is untouched.
                EXPECT_GE(n, dry.lastStore) << "done said for the twin";
                EXPECT_EQ(field, twin);
            }
        }
    }
}

// A command that writes the key looks at the field once before its first store, not twice: the
// look the bound write makes before its first bank is the command's own check of the key.
TYPED_TEST(KeyCommands, AKeyWriteLooksAtTheFieldOnceBeforeItsFirstStore) {
    this->Quick();
    std::vector<KeyCommand> commands{KeyCommand::Write};
    if (this->Kind() == kDeviceModBus) {
        commands.push_back(KeyCommand::Erase); // a legacy reader erases by one initialisation
    }
    for (const KeyCommand command : commands) {
        SCOPED_TRACE(command == KeyCommand::Write ? "write" : "erase");
        Place(this->sim, *devsim::DemoKey("user"));
        this->ReadAndUnlock();
        ClearExchanges(this->sim);
        const KeyCommandResult result =
            this->Run(command, Edits("7", "8", "9", Privilege::Free, "12.34", "2.00"));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(SerialReadsBeforeFirstStore(this->sim), 1);
    }
}

// "Write on Key!" on a reader that does not answer: the key never moved, and the command says
// that the reader did not answer, not that the key is gone.
TYPED_TEST(KeyCommands, AWriteOnASilentReaderSaysTheReaderDidNotAnswer) {
    Place(this->sim, *devsim::DemoKey("user"));
    this->ReadAndUnlock();
    Silence(this->sim);
    const KeyCommandResult result =
        this->Run(KeyCommand::Write, Edits("1", "2", "3", Privilege::User, "1.00", "0"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.textId, kIdsReaderNoAnswer);
    EXPECT_EQ(devsim::ReadKeyFields(*this->FieldKey()).credit, 1250u);
}

// The model no longer shows the key asked about unlocked: nothing reaches the reader.
TYPED_TEST(KeyCommands, AKeyLockedAgainOrNoLongerShownIsNotSentTo) {
    Place(this->sim, *devsim::DemoKey("user"));
    this->ReadAndUnlock();
    const KeyEdits edits = Edits("1", "2", "3", Privilege::User, "1.00", "0");
    this->key.Lock();
    KeyCommandResult result =
        RunKeyCommand(this->manager, this->key, {KeyCommand::Write, edits, 40001}, kDay);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.textId, kIdsKeyLockedAgain);
    result = RunKeyCommand(this->manager, this->key, {KeyCommand::Erase, edits, 40009}, kDay);
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.textId, kIdsKeyNotInField);
    EXPECT_EQ(devsim::ReadKeyFields(*this->FieldKey()).credit, 1250u);
}

TYPED_TEST(KeyCommands, ARefusedAmountLeavesNoEraseInProgress) {
    Place(this->sim, *devsim::DemoKey("user"));
    this->ReadAndUnlock();
    const KeyBuildResult built = PrepareKeyCommand(
        this->key, KeyCommand::Erase, Edits("1", "2", "3", Privilege::User, "abc", "0"), kDay);
    EXPECT_FALSE(built.ok);
    EXPECT_FALSE(this->key.EraseInProgress());
    // The whole command refuses it before anything reaches the reader.
    const KeyCommandResult result = RunKeyCommand(
        this->manager, this->key,
        {KeyCommand::Erase, Edits("1", "2", "3", Privilege::User, "abc", "0"), 40001}, kDay);
    EXPECT_FALSE(result.sent);
    ASSERT_TRUE(result.refusal.has_value());
    EXPECT_EQ(result.refusal->messageId, kIdsKeyAmountRange);
    EXPECT_FALSE(this->key.EraseInProgress());
}

TYPED_TEST(KeyCommands, ConfigurationKeyIsReadInspectedAndWrittenWithItsRecords) {
    devsim::KeyFields config = devsim::ReadKeyFields(*devsim::DemoKey("config"));
    config.type = this->Kind() == kDeviceModBus ? 0xF3 : 0xFF;
    Place(this->sim, devsim::MakeKey(config));
    this->ReadAndUnlock();
    this->key.RememberConfigCodes(Edits("1", "2", "3", Privilege::ConfigExecutive, "0", "0"));

    CReaderModels models;
    models.Add(std::make_unique<CModeDialogModel>());
    models.Add(std::make_unique<CPriceDialogModel>());
    models.SetReader(Context(this->Kind()));
    static_cast<CModeDialogModel*>(models.Mode())->Values().operatorCode = 0x1234;

    CConfigKeyRun run(models, this->key);
    ConfigKeySelection selection;
    selection.Set(ck::kOperatorCode, true);
    run.Build(selection);
    ASSERT_EQ(run.Count(), 1);

    const ConfigFieldRead read = run.ReadFieldKey(this->manager, this->key);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.field.configuration);
    EXPECT_FALSE(read.field.holdsMoney);
    ASSERT_EQ(run.WriteKey(this->manager, this->key, 1).end, KeyWriteOutcome::End::Written);
    EXPECT_EQ(run.Written(), 1);

    const devsim::TransponderKey written = *this->sim.Key();
    const devsim::KeyFields header = devsim::ReadKeyFields(written);
    EXPECT_EQ(header.type, config.type);
    EXPECT_EQ(header.serial, config.serial);
    EXPECT_EQ(header.operatorCode, 1);
    EXPECT_EQ(header.locationCode, 2);
    EXPECT_EQ(header.machineCode, 3);
    // The operator-code record opens the first bank that carries records.
    const devsim::KeyBank& records = written[this->Kind() == kDeviceModBus ? 5 : 3];
    EXPECT_EQ(records[0], 0x0C);
    EXPECT_EQ(records[1], 0x12);
    EXPECT_EQ(records[2], 0x34);
    EXPECT_EQ(records[3], 0xFF);
}

TYPED_TEST(KeyCommands, AKeyHoldingMoneyIsNamedAndAFailedWriteIsNotCounted) {
    Place(this->sim, *devsim::DemoKey("user"));
    this->ReadAndUnlock();
    const std::unique_ptr<CConfigKeyRun> built = this->OperatorCodeRun();
    CConfigKeyRun& run = *built;

    const ConfigFieldRead read = run.ReadFieldKey(this->manager, this->key);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.field.holdsMoney);
    EXPECT_EQ(read.privilege, Privilege::User);

    Refuse(this->sim);
    EXPECT_NE(run.WriteKey(this->manager, this->key, 1).end, KeyWriteOutcome::End::Written);
    EXPECT_EQ(run.Written(), 0);
    EXPECT_FALSE(run.ReadFieldKey(this->manager, this->key).ok);
}

// A configuration key's turn: a key holding money is not written but asked about; once the user
// agreed, the write goes onto that key only.
TYPED_TEST(KeyCommands, AConfigurationKeyTurnWritesOnlyTheKeyTheUserAgreedTo) {
    Place(this->sim, *devsim::DemoKey("user"));
    this->ReadAndUnlock();
    const std::unique_ptr<CConfigKeyRun> built = this->OperatorCodeRun();
    CConfigKeyRun& run = *built;
    const devsim::TransponderKey user = *devsim::DemoKey("user");

    CConfigKeyRun::Turn turn = run.WriteFieldKey(this->manager, this->key, 1, std::nullopt);
    EXPECT_EQ(turn.end, CConfigKeyRun::Turn::End::AskOverwrite);
    EXPECT_EQ(turn.serial, 40001u);
    EXPECT_EQ(turn.privilege, Privilege::User);
    EXPECT_EQ(this->FieldKey(), user);

    const devsim::TransponderKey other = *devsim::DemoKey("recharge");
    Place(this->sim, other);
    turn = run.WriteFieldKey(this->manager, this->key, 1, 40001u);
    EXPECT_EQ(turn.end, CConfigKeyRun::Turn::End::OtherKey);
    EXPECT_EQ(this->FieldKey(), other);
    EXPECT_EQ(run.Written(), 0);

    Place(this->sim, user);
    turn = run.WriteFieldKey(this->manager, this->key, 1, 40001u);
    EXPECT_EQ(turn.end, CConfigKeyRun::Turn::End::Written);
    EXPECT_EQ(run.Written(), 1);
    EXPECT_EQ(devsim::ReadKeyFields(*this->FieldKey()).serial, 40001u);
    EXPECT_NE(this->FieldKey(), user);
}

// The configuration keys carry what a write would send, worked out on the snapshot: a bonus
// above its maximum is capped on the key while the price page keeps what it shows.
TEST(ConfigKeySnapshot, LeavesThePriceModelAsItWas) {
    CReaderModels models;
    models.Add(std::make_unique<CPriceDialogModel>());
    models.SetReader(Context(kDeviceModBus));
    auto* price = static_cast<CPriceDialogModel*>(models.Price());
    BonusClass& all = price->Values().bonus[0];
    all.cumulate = 1;
    all.value = 500;
    all.maximum = 300;
    BonusClass& keyBonus = price->Values().bonus[1];
    keyBonus.cumulate = 0;
    keyBonus.value = 40;
    keyBonus.maximum = 0;
    price->Values().happyHour[0].startText = "08:30";
    const CPriceValues before = price->Values();

    const ConfigKeyPages pages = SnapshotConfigKeyPages(models);

    EXPECT_EQ(pages.price.bonus[0].value, 300u);
    EXPECT_EQ(pages.price.bonus[1].maximum, 40u);
    EXPECT_EQ(pages.price.happyHour[0].startHour, 8u);
    EXPECT_EQ(pages.price.happyHour[0].startMinute, 30u);
    const CPriceValues& after = price->Values();
    EXPECT_EQ(after.bonus[0].value, before.bonus[0].value);
    EXPECT_EQ(after.bonus[0].maximum, before.bonus[0].maximum);
    EXPECT_EQ(after.bonus[1].maximum, before.bonus[1].maximum);
    EXPECT_EQ(after.happyHour[0].startHour, before.happyHour[0].startHour);
}

} // namespace
