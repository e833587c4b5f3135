// The legacy protocol manager's transponder-key operations and the read time-outs of its
// long-waiting operations, against the reader simulator. Key writes pause a second after
// every half bank, so only a few cases write whole keys.
#include "legacy_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "protocol/KeyImage.h"

#include <algorithm>
#include <string>

using namespace tolvane;

namespace {

using namespace legacy_test;
using X = devsim::LegacyExchange;
using Bank = std::array<std::uint8_t, 16>;

constexpr std::uint8_t kReadBank = 4;
constexpr std::uint8_t kWriteHalf = 8;

// A key whose bank b holds 0x10 * b + i at byte i (wire order).
LegacyReaderSim::KeyBanks CountingKey() {
    LegacyReaderSim::KeyBanks banks{};
    for (int b = 0; b < 8; ++b) {
        for (int i = 0; i < 16; ++i) {
            banks[std::size_t(b)][std::size_t(i)] = std::uint8_t(0x10 * b + i);
        }
    }
    return banks;
}

// The same with a copy of its serial in bank 3 (bytes 8 to 11), as a key written by the key
// page carries it: then a serial's half stored wrongly still leaves the key told by the copy.
LegacyReaderSim::KeyBanks CountingKeyWithSerialCopy() {
    LegacyReaderSim::KeyBanks banks = CountingKey();
    std::copy_n(banks[2].begin(), 4, banks[3].begin() + 8);
    return banks;
}

// A recharge key (type 0xFE): its bank 3 holds credits only, no copy of the serial.
LegacyReaderSim::KeyBanks CountingRechargeKey() {
    LegacyReaderSim::KeyBanks banks = CountingKey();
    banks[2][7] = 0xFE;
    return banks;
}

Bank Filled(std::uint8_t value) {
    Bank bank;
    bank.fill(value);
    return bank;
}

Wire BankReads(int first, int last) {
    Wire wire;
    for (int bank = first; bank <= last; ++bank) {
        wire.push_back(X{kReadBank, {std::uint8_t(bank)}});
    }
    return wire;
}

// The half writes (without read-backs) a key write sends, in order.
std::vector<X> HalfWrites(const Wire& wire) {
    std::vector<X> halves;
    std::copy_if(wire.begin(), wire.end(), std::back_inserter(halves),
                 [](const X& e) { return e.command == kWriteHalf; });
    return halves;
}

X HalfWrite(int half, const Bank& wireBank) {
    // The half's number, then its eight bytes. Built in one piece: growing a one-byte vector
    // by an insert makes g++ 12 warn of a copy out of bounds that cannot happen.
    const auto from = wireBank.begin() + 8 * (half % 2);
    X e{kWriteHalf, {}};
    e.params.reserve(9);
    e.params.push_back(std::uint8_t(half));
    e.params.insert(e.params.end(), from, from + 8);
    return e;
}

class LegacyKeys : public LegacyReaderTest {
protected:
    // The key put in the field and read as the key page reads it, for a write that does not
    // pause after its halves (the simulator stores them at once).
    CTransponderBanks ReadForWrite(const LegacyReaderSim::KeyBanks& banks) {
        manager.SetHalfBankPause(0);
        sim.InsertKey(banks);
        CTransponderBanks key;
        EXPECT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
        return key;
    }
};

TEST_F(LegacyKeys, ReadKeyDecodesBanksTwoToFourIntoTheImage) {
    sim.InsertKey(CountingKey());
    CTransponderBanks key;
    key.bank5 = Filled(0xAA);
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    EXPECT_EQ(sim.Exchanges(), BankReads(2, 4));
    // Wire order, pairs exchanged to device order, then each bank's layout.
    EXPECT_EQ(key.bank2, (Bank{0x23, 0x22, 0x21, 0x20, 0x24, 0x25, 0x26, 0x27, 0x29, 0x28, 0x2B,
                               0x2A, 0x2C, 0x2D, 0x2F, 0x2E}));
    EXPECT_EQ(key.bank3, (Bank{0x31, 0x30, 0x33, 0x32, 0x35, 0x34, 0x37, 0x36, 0x3B, 0x3A, 0x39,
                               0x38, 0x3D, 0x3C, 0x3F, 0x3E}));
    EXPECT_EQ(key.bank4, (Bank{0x40, 0x41, 0x42, 0x43, 0x44, 0x46, 0x45, 0x48, 0x47, 0x4A, 0x49,
                               0x4B, 0x4D, 0x4C, 0x4F, 0x4E}));
    EXPECT_EQ(key.bank3Alt, Bank{});
    EXPECT_EQ(key.bank5, Filled(0xAA));
}

TEST_F(LegacyKeys, KeyTypeFEPutsBankThreeIntoTheAlternativeArea) {
    auto banks = CountingKey();
    banks[2][7] = 0xFE; // lands on byte 7 of the bank-2 image
    sim.InsertKey(banks);
    CTransponderBanks key;
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    EXPECT_EQ(key.bank2[7], 0xFE);
    EXPECT_EQ(key.bank3Alt, (Bank{0x33, 0x32, 0x31, 0x30, 0x37, 0x36, 0x35, 0x34, 0x3B, 0x3A, 0x39,
                                  0x38, 0x3F, 0x3E, 0x3D, 0x3C}));
    EXPECT_EQ(key.bank3, Bank{});
}

TEST_F(LegacyKeys, RawAndConfigurationReadsKeepWireOrder) {
    const auto banks = CountingKey();
    sim.InsertKey(banks);
    CTransponderBanks raw;
    raw.bank3Alt = Filled(0x55);
    ASSERT_EQ(manager.ReadKey(2500, 100, 1, &raw), 1);
    CTransponderBanks config;
    ASSERT_EQ(manager.ReadConfigurationKey(2500, 100, &config), 1);
    for (const CTransponderBanks* key : {&raw, &config}) {
        EXPECT_EQ(key->bank2, banks[2]);
        EXPECT_EQ(key->bank3, banks[3]);
        EXPECT_EQ(key->bank4, banks[4]);
        EXPECT_EQ(key->bank7, banks[7]);
        EXPECT_EQ(key->bank0, Bank{});
    }
    EXPECT_EQ(raw.bank3Alt, Filled(0x55));
    Wire twice = BankReads(2, 7);
    const Wire again = BankReads(2, 7);
    twice.insert(twice.end(), again.begin(), again.end());
    EXPECT_EQ(sim.Exchanges(), twice);
}

TEST_F(LegacyKeys, ProbeAndReadNeedAKeyInTheField) {
    CTransponderBanks key;
    EXPECT_EQ(manager.ProbeKey(200, 20), 0);
    EXPECT_EQ(manager.ReadKey(200, 20, 0, &key), 0);
    EXPECT_EQ(manager.ReadKey(200, 20, 0, nullptr), 0);
    sim.InsertKey(CountingKey());
    EXPECT_EQ(manager.ProbeKey(2500, 100), 1);
    EXPECT_EQ(sim.Exchanges(), (Wire{X{kReadBank, {2}}, X{kReadBank, {2}}, X{kReadBank, {2}}}));
}

TEST_F(LegacyKeys, InitializeKeySendsTypeAndValue) {
    EXPECT_EQ(manager.InitializeKey(0x12, 0xA0B0C0D0, 7500, 500), 0); // no key: status 1
    sim.InsertKey(CountingKey());
    EXPECT_EQ(manager.InitializeKey(0x12, 0xA0B0C0D0, 7500, 500), 1);
    EXPECT_EQ(sim.Exchanges(),
              (Wire{X{5, {0x12, 0xA0, 0xB0, 0xC0, 0xD0}}, X{5, {0x12, 0xA0, 0xB0, 0xC0, 0xD0}}}));
    ASSERT_TRUE(sim.LastKeyInitialisation());
    EXPECT_EQ(sim.LastKeyInitialisation()->value, 0xA0B0C0D0u);
    // The reader keeps the type and the serial it was sent on the key, and clears the rest.
    const devsim::KeyFields fields = devsim::ReadKeyFields(*sim.Key());
    EXPECT_EQ(fields.type, 0x12);
    EXPECT_EQ(fields.serial, 0xA0B0C0D0u);
    EXPECT_EQ(fields.operatorCode, 0);
    EXPECT_EQ(fields.credit, 0u);
    EXPECT_EQ((*sim.Key())[5], Bank{});
}

TEST_F(LegacyKeys, WriteKeyEncodesWhatReadKeyDecodedAndChecksEveryHalf) {
    const auto original = CountingKey();
    sim.InsertKey(original);
    CTransponderBanks key;
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    sim.InsertKey(LegacyReaderSim::KeyBanks{});
    sim.ClearExchanges();

    ASSERT_EQ(manager.WriteKey(2500, 500, 0, &key), 1);
    Wire expected;
    for (int half = 4; half < 10; ++half) {
        expected.push_back(HalfWrite(half, original[std::size_t(half / 2)]));
        expected.push_back(X{kReadBank, {std::uint8_t(half / 2)}});
    }
    EXPECT_EQ(sim.Exchanges(), expected);
    const auto written = sim.Key();
    ASSERT_TRUE(written);
    for (int bank = 2; bank <= 4; ++bank) {
        EXPECT_EQ((*written)[std::size_t(bank)], original[std::size_t(bank)]) << bank;
    }
    EXPECT_EQ((*written)[5], Bank{});
}

// A write bound to its key stores the half that carries the serial (half 4) last, reads bank 2
// of the key in the field before each half (the read-back of a half of bank 2 is such a read
// itself), and reads the key back whole after the last half.
TEST_F(LegacyKeys, WriteOntoKeyLooksAtTheFieldBeforeEveryHalfAndReadsTheKeyBack) {
    const auto original = CountingKey();
    sim.InsertKey(original);
    CTransponderBanks key;
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    sim.ClearExchanges();
    manager.SetHalfBankPause(0);

    const KeyWriteOutcome outcome = manager.WriteOntoKey(KeyWriteBanks::Image, 2500, 500, &key);
    EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
    EXPECT_TRUE(outcome.sent);
    const auto half = [&](int h) { return HalfWrite(h, original[std::size_t(h / 2)]); };
    const X bank2{kReadBank, {2}}, bank3{kReadBank, {3}}, bank4{kReadBank, {4}};
    EXPECT_EQ(sim.Exchanges(),
              (Wire{bank2, half(6), bank3, bank2, half(7), bank3, bank2, half(8), bank4, bank2,
                    half(9), bank4, bank2, half(5), bank2, half(4), bank2, bank3, bank4}));

    // A key of another serial in the field: nothing is written to it.
    auto other = original;
    other[2][0] ^= 0xFF;
    sim.InsertKey(other);
    sim.ClearExchanges();
    const KeyWriteOutcome refused = manager.WriteOntoKey(KeyWriteBanks::Image, 2500, 500, &key);
    EXPECT_EQ(refused.end, KeyWriteOutcome::End::KeyLeft);
    EXPECT_FALSE(refused.sent);
    EXPECT_EQ(sim.Commands(), (Bytes{kReadBank}));
    EXPECT_EQ(sim.Key(), other);
}

TEST_F(LegacyKeys, WriteKeyRepeatsAHalfUpToFourTimes) {
    sim.InsertKey(LegacyReaderSim::KeyBanks{});
    sim.SpoilHalfWrites(9, 3); // bank 4, second half
    CTransponderBanks key;
    key.bank4 = Filled(0x77);
    ASSERT_EQ(manager.WriteKey(2500, 500, 0, &key), 1);
    const std::vector<X> halves = HalfWrites(sim.Exchanges());
    ASSERT_EQ(halves.size(), 9u);
    for (std::size_t i = 5; i < 9; ++i) {
        EXPECT_EQ(halves[i].params[0], 9);
    }
    EXPECT_EQ((*sim.Key())[4], Filled(0x77));
}

TEST_F(LegacyKeys, WriteKeyGivesUpAtTheFourthMismatch) {
    sim.InsertKey(LegacyReaderSim::KeyBanks{});
    sim.SpoilHalfWrites(4, 4); // bank 2, first half
    CTransponderBanks key;
    EXPECT_EQ(manager.WriteKey(2500, 500, 0, &key), 0);
    EXPECT_EQ(sim.Commands(), (Bytes{8, 4, 8, 4, 8, 4, 8, 4}));
}

// A half the reader stored wrongly is stored again, up to four writes, on the key being
// written: the key is known by what the write found on it and stored since, not only by its
// serial, which a wrong store of half 4 spoils (the copy of the serial in bank 3 tells it).
TEST_F(LegacyKeys, WriteOntoKeyStoresAHalfStoredWronglyAgainOnTheSameKey) {
    manager.SetHalfBankPause(0);
    const auto original = CountingKeyWithSerialCopy();
    for (int half = 4; half < 10; ++half) {
        for (int spoiled : {1, 3}) {
            SCOPED_TRACE("half " + std::to_string(half) + " stored wrongly " +
                         std::to_string(spoiled) + " times");
            sim.InsertKey(original);
            CTransponderBanks key;
            ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
            // The key as it was before: its serial, nothing else yet.
            auto before = original;
            std::fill(before[2].begin() + 8, before[2].end(), 0);
            before[3] = Bank{};
            before[4] = Bank{};
            sim.InsertKey(before);
            sim.SpoilHalfWrites(half, spoiled);
            sim.ClearExchanges();
            const KeyWriteOutcome outcome =
                manager.WriteOntoKey(KeyWriteBanks::Image, 2500, 500, &key);
            EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Written);
            int writes = 0;
            for (const X& x : HalfWrites(sim.Exchanges())) {
                writes += x.params[0] == half ? 1 : 0;
            }
            EXPECT_EQ(writes, spoiled + 1);
            for (int bank = 2; bank <= 4; ++bank) {
                EXPECT_EQ((*sim.Key())[std::size_t(bank)], original[std::size_t(bank)]) << bank;
            }
        }
    }
}

// A half stored wrongly at every one of its four writes ends the write as failed on the key
// that never moved: a spoiled serial is not taken for another key come into the field.
TEST_F(LegacyKeys, WriteOntoKeyGivingUpOnAHalfDoesNotSayTheKeyLeft) {
    manager.SetHalfBankPause(0);
    const auto original = CountingKeyWithSerialCopy();
    for (int half = 4; half < 10; ++half) {
        SCOPED_TRACE("half " + std::to_string(half) + " stored wrongly every time");
        sim.InsertKey(original);
        CTransponderBanks key;
        ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
        sim.SpoilHalfWrites(half, 4);
        const KeyWriteOutcome outcome = manager.WriteOntoKey(KeyWriteBanks::Image, 2500, 500, &key);
        EXPECT_NE(outcome.end, KeyWriteOutcome::End::KeyLeft);
        EXPECT_NE(outcome.end, KeyWriteOutcome::End::Written);
        EXPECT_FALSE(outcome.otherKey.has_value());
    }
}

// The serial's half read back with another serial on a key that carries no copy of it (a
// recharge key): the key asked for with its serial stored wrongly, or a key of the same batch
// put in during the pause, cannot be told apart. Nothing more is written, and the serial read
// is named.
TEST_F(LegacyKeys, WriteOntoKeyStoresTheSerialsHalfAgainOnlyOnAKeyItCanTell) {
    const auto original = CountingRechargeKey();
    const CTransponderBanks key = ReadForWrite(original);
    const auto serialOf = [](const Bank& wire) {
        CTransponderBanks k;
        DecodeKeyBank(k, 2, SwapBankPairs(wire));
        return KeySerialOf(k);
    };
    struct Case {
        const char* name;
        bool spoilSerial; // else a twin put in after the half's store
    };
    for (const Case c : {Case{"serial stored wrongly", true}, Case{"twin put in", false}}) {
        SCOPED_TRACE(c.name);
        sim.InsertKey(original);
        sim.ClearExchanges();
        auto twin = original;
        twin[2][3] ^= 0x03; // serial ...23 -> ...20
        if (c.spoilSerial) {
            sim.SpoilHalfWrites(4, 1);
        } else {
            // The half-4 write is the write's 16th exchange (see the order above).
            sim.SwapKeyAfterExchanges(16, twin);
        }
        const KeyWriteOutcome outcome = manager.WriteOntoKey(KeyWriteBanks::Image, 2500, 500, &key);
        EXPECT_EQ(outcome.end, KeyWriteOutcome::End::SerialReadOther);
        int writes = 0;
        for (const X& x : HalfWrites(sim.Exchanges())) {
            writes += x.params[0] == 4 ? 1 : 0;
        }
        EXPECT_EQ(writes, 1);
        const Bank field2 = (*sim.Key())[2];
        EXPECT_EQ(outcome.otherKey, std::optional<std::uint32_t>(serialOf(field2)));
        if (!c.spoilSerial) {
            EXPECT_EQ(*sim.Key(), twin) << "the twin was written";
        }
    }
}

// A reader that stops answering while the write looks at the key before storing the serial's
// half again is said as silent, not as a key that left its field.
TEST_F(LegacyKeys, WriteOntoKeyMeetingASilentReaderBeforeARepeatDoesNotSayTheKeyLeft) {
    const CTransponderBanks key = ReadForWrite(CountingKeyWithSerialCopy());
    sim.ClearExchanges();
    sim.SpoilHalfWrites(4, 1);
    // Half 4 is the 16th exchange, its read-back the 17th; before its repeat the key's bank 2
    // (18th), then bank 3 (19th), which has no answer.
    sim.InjectFault(devsim::LegacyFault::Silence, LegacyReaderSim::kAlways,
                    LegacyReaderSim::kAnyCommand, 18);
    const KeyWriteOutcome outcome = manager.WriteOntoKey(KeyWriteBanks::Image, 300, 50, &key);
    EXPECT_EQ(outcome.end, KeyWriteOutcome::End::Failed);
    EXPECT_TRUE(outcome.sent);
    // The last exchange answered: the look at bank 2 before the repeat.
    const Wire wire = sim.Exchanges();
    ASSERT_EQ(wire.size(), 18u);
    EXPECT_EQ(wire.back(), (X{kReadBank, {2}}));
    EXPECT_EQ(wire[15].command, kWriteHalf);
}

TEST_F(LegacyKeys, WriteKeyWithAllBanksWritesZerosOutsideTheImageBanks) {
    auto banks = CountingKey();
    sim.InsertKey(banks);
    CTransponderBanks key;
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    key.bank0 = Filled(0x99); // never written: banks 0, 1 and 5 to 7 go out as zeros
    key.bank6 = Filled(0x99);
    sim.ClearExchanges();
    ASSERT_EQ(manager.WriteKey(2500, 500, 1, &key), 1);
    const std::vector<X> halves = HalfWrites(sim.Exchanges());
    ASSERT_EQ(halves.size(), 16u);
    for (int half = 0; half < 16; ++half) {
        const bool imageBank = half >= 4 && half < 10;
        const Bank expected = imageBank ? banks[std::size_t(half / 2)] : Bank{};
        EXPECT_EQ(halves[std::size_t(half)], HalfWrite(half, expected)) << half;
    }
}

TEST_F(LegacyKeys, WriteConfigurationKeyWritesBanksThreeToSevenThenBankTwosSecondHalf) {
    const auto before = CountingKey();
    sim.InsertKey(before);
    CTransponderBanks key;
    key.bank2 = Filled(0x22);
    key.bank3 = Filled(0x33);
    key.bank4 = Filled(0x44);
    key.bank5 = Filled(0x55);
    key.bank6 = Filled(0x66);
    key.bank7 = Filled(0x77);
    ASSERT_EQ(manager.WriteConfigurationKey(2500, 500, &key), 1);
    Wire expected;
    const Bank* areas[] = {&key.bank3, &key.bank4, &key.bank5, &key.bank6, &key.bank7};
    for (int half = 6; half < 16; ++half) {
        expected.push_back(HalfWrite(half, *areas[half / 2 - 3]));
    }
    expected.push_back(HalfWrite(5, key.bank2));
    EXPECT_EQ(sim.Exchanges(), expected); // no read-backs
    const auto after = *sim.Key();
    EXPECT_EQ(after[7], Filled(0x77));
    EXPECT_TRUE(std::equal(after[2].begin(), after[2].begin() + 8, before[2].begin()));
    EXPECT_TRUE(
        std::all_of(after[2].begin() + 8, after[2].end(), [](auto b) { return b == 0x22; }));
}

TEST_F(LegacyKeys, ConfigurationKeyWriteStopsAtTheFirstFailedExchange) {
    sim.InsertKey(CountingKey());
    sim.InjectFault(LegacyFault::WrongParameterCount, 1, kWriteHalf);
    CTransponderBanks key;
    EXPECT_EQ(manager.WriteConfigurationKey(2500, 500, &key), 0);
    EXPECT_EQ(sim.Commands(), (Bytes{kWriteHalf}));
}

// ---- Read time-outs of the long-waiting operations ----

struct WaitingOperation {
    const char* name;
    std::function<void(LegacyReaderSim&)> seed;
    std::function<int(CVGLegacyManagerTL&)> call;
    int result;
};

void WithKey(LegacyReaderSim& sim) {
    sim.InsertKey(CountingKey());
}

void NoKey(LegacyReaderSim&) {}

void PrintTo(const WaitingOperation& op, std::ostream* os) {
    *os << op.name;
}

class LegacyTimeouts : public LegacyReaderTest,
                       public ::testing::WithParamInterface<WaitingOperation> {};

TEST_P(LegacyTimeouts, RestingValuesAfterTheOperationWhateverTheyWereBefore) {
    const WaitingOperation& op = GetParam();
    op.seed(sim);
    ASSERT_TRUE(port.SetReadTimeouts(70, 7, 700));
    EXPECT_EQ(op.call(manager), op.result);
    EXPECT_EQ(Timeouts(), kRestTimeouts);
}

const CTransponderBanks g_key{}; // input of the key writes below

const WaitingOperation kWaiting[] = {
    {"InitializeKey", WithKey, [](auto& m) { return m.InitializeKey(1, 2, 7500, 500); }, 1},
    {"InitializeKeyFails", NoKey, [](auto& m) { return m.InitializeKey(1, 2, 7500, 500); }, 0},
    {"ProbeKey", WithKey, [](auto& m) { return m.ProbeKey(2500, 100); }, 1},
    {"ProbeKeyFails", NoKey, [](auto& m) { return m.ProbeKey(200, 20); }, 0},
    {"ReadKeyFails", NoKey,
     [](auto& m) {
         CTransponderBanks key;
         return m.ReadKey(200, 20, 0, &key);
     },
     0},
    {"ReadConfigurationKey", WithKey,
     [](auto& m) {
         CTransponderBanks key;
         return m.ReadConfigurationKey(2500, 100, &key);
     },
     1},
    {"WriteKeyFails", NoKey, [](auto& m) { return m.WriteKey(200, 20, 0, &g_key); }, 0},
    {"WriteConfigurationKeyFails",
     [](LegacyReaderSim& s) { s.InjectFault(LegacyFault::WrongParameterCount, 1, kWriteHalf); },
     [](auto& m) { return m.WriteConfigurationKey(200, 20, &g_key); }, 0},
    {"ResetPartialCounters", NoKey, [](auto& m) { return m.ResetPartialCounters(2500, 100); }, 1},
    {"ResetTotalCounters", NoKey, [](auto& m) { return m.ResetTotalCounters(2500, 100); }, 1},
    {"EraseDevice", NoKey, [](auto& m) { return m.EraseDevice(); }, 1},
};

INSTANTIATE_TEST_SUITE_P(Op, LegacyTimeouts, ::testing::ValuesIn(kWaiting),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyKeys, FailedResetStillRestoresTheTimeouts) {
    sim.InjectFault(LegacyFault::Silence, 1, 45);
    ASSERT_TRUE(port.SetReadTimeouts(70, 7, 700));
    EXPECT_EQ(manager.ResetPartialCounters(300, 100), 0);
    EXPECT_EQ(Timeouts(), kRestTimeouts);
}

TEST_F(LegacyKeys, OperationsWithoutLongWaitsLeaveTheTimeoutsAlone) {
    std::uint16_t word = 0;
    ASSERT_EQ(manager.ReadCurrency(&word), 1);
    ASSERT_EQ(manager.ResetCoinCounters(2500, 100), 1);
    EXPECT_EQ(Timeouts(), kOpenTimeouts);
}

TEST_F(LegacyKeys, TheTimeoutBoundsTheWaitForTheReply) {
    sim.InsertKey(CountingKey());
    sim.SetReplyDelay(400);
    EXPECT_EQ(manager.ProbeKey(2500, 100), 1);
    EXPECT_EQ(manager.ProbeKey(200, 100), 0);
    // Afterwards the port waits 50 ms: the same slow reader is too slow for a plain read.
    std::uint16_t word = 0;
    EXPECT_EQ(manager.ReadCurrency(&word), 0);
}

TEST_F(LegacyKeys, TheStepBoundsTheGapBetweenReplyBytes) {
    sim.InsertKey(CountingKey());
    {
        std::lock_guard<std::mutex> hold(sim.Device().Mutex());
        sim.Device().GetFaults().splitEvery = 4; // the 17-byte bank reply in five pieces
        sim.Device().GetFaults().splitGapMs = 150;
    }
    EXPECT_EQ(manager.ProbeKey(2500, 400), 1);
    EXPECT_EQ(manager.ProbeKey(2500, 50), 0);
}

} // namespace
