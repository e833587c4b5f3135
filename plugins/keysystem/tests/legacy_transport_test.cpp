// The legacy byte protocol's exchange and read-back against the reader simulator, through the
// real serial layer.
#include "legacy_fixture.h"

using namespace tolvane;

namespace {

using namespace legacy_test;
using LegacyTransport = LegacyReaderTest;

constexpr std::uint8_t kReadCurrency = 21;
constexpr std::uint8_t kWriteCurrency = 22;
constexpr std::uint8_t kReadPrice = 27;

TEST_F(LegacyTransport, ReadSendsSyncAndCommandAndTakesTheLengthPrefixedReply) {
    sim.SetRecord(kReadCurrency, {7, 2});
    std::uint8_t reply[2] = {};
    ASSERT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(reply[0], 7);
    EXPECT_EQ(reply[1], 2);
    EXPECT_EQ(sim.Device().HostBytes(), (Bytes{0x00, kReadCurrency}));
}

// A test that clears the simulator's record while a poll's exchange waits for its parameters
// must still find that exchange whole afterwards.
TEST_F(LegacyTransport, AnExchangeClearedHalfWayIsRecordedWhole) {
    const Bytes head{0x00, 28};
    ASSERT_TRUE(port.Write(head.data(), std::uint32_t(head.size())));
    std::uint8_t answers[2] = {};
    std::uint32_t got = 2;
    ASSERT_TRUE(port.Read(answers, got));
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(answers[1], 3); // the reader asks for three parameter bytes
    sim.ClearExchanges();
    const Bytes params{4, 0x12, 0x34};
    ASSERT_TRUE(port.Write(params.data(), std::uint32_t(params.size())));
    got = 1;
    ASSERT_TRUE(port.Read(answers, got));
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(answers[0], 0); // done
    EXPECT_EQ(sim.Exchanges(), (Wire{{28, {4, 0x12, 0x34}}}));
}

// A host that gave up waiting for the synchronisation echo starts its next exchange with
// another 0x00; the reader, still waiting for a command, follows it.
TEST_F(LegacyTransport, ASecondSyncByteStartsTheExchangeAgain) {
    const Bytes syncs{0x00, 0x00};
    ASSERT_TRUE(port.Write(syncs.data(), std::uint32_t(syncs.size())));
    std::uint8_t answers[2] = {0xEE, 0xEE};
    std::uint32_t got = 2;
    ASSERT_TRUE(port.Read(answers, got));
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 0);
    sim.SetRecord(kReadCurrency, {7, 2});
    const std::uint8_t command = kReadCurrency;
    ASSERT_TRUE(port.Write(&command, 1));
    std::uint8_t reply[4] = {};
    got = 4;
    ASSERT_TRUE(port.Read(reply, got));
    EXPECT_EQ(Bytes(reply, reply + got), (Bytes{0, 2, 7, 2})); // count, length, data
    EXPECT_EQ(sim.Commands(), (Bytes{kReadCurrency}));
}

TEST_F(LegacyTransport, ParametersFollowTheCountAndTheStatusReachesTheBuffer) {
    std::uint8_t status = 0xAA;
    const std::uint8_t params[3] = {4, 0x12, 0x34};
    ASSERT_TRUE(legacy.Transact(&status, 28, 3, params, 0, 0, 0, 0));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sim.Device().HostBytes(), (Bytes{0x00, 28, 4, 0x12, 0x34}));
    EXPECT_EQ(sim.EntryWord(kReadPrice, 4), 0x1234);
}

TEST_F(LegacyTransport, StatusWithoutBufferIsReadAndDropped) {
    const std::uint8_t params[2] = {3, 1};
    ASSERT_TRUE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 0, 0, 0));
    EXPECT_EQ(sim.Record(kReadCurrency), (Bytes{3, 1}));
    // The status byte was taken off the line: the next exchange starts clean.
    std::uint8_t reply[2] = {};
    ASSERT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(reply[0], 3);
}

TEST_F(LegacyTransport, SyncEchoOtherThanZeroFailsBeforeTheCommand) {
    sim.InjectFault(LegacyFault::WrongSyncEcho, 1);
    std::uint8_t reply[2] = {};
    EXPECT_FALSE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(sim.Device().HostBytes(), (Bytes{0x00}));
    EXPECT_TRUE(sim.Exchanges().empty());
}

TEST_F(LegacyTransport, WrongParameterCountFailsBeforeAnyParameter) {
    sim.InjectFault(LegacyFault::WrongParameterCount, 1);
    const std::uint8_t params[2] = {3, 1};
    EXPECT_FALSE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 0, 0, 0));
    EXPECT_EQ(sim.Device().HostBytes(), (Bytes{0x00, kWriteCurrency}));
    EXPECT_EQ(sim.Record(kReadCurrency), (Bytes{0, 2})); // unchanged
}

TEST_F(LegacyTransport, ParameterCountMustMatchWhatTheCallerSends) {
    // The reader wants one index byte for a price; a caller that sends none fails at once.
    std::uint8_t reply[2] = {};
    EXPECT_FALSE(legacy.Transact(reply, kReadPrice, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(sim.Device().HostBytes(), (Bytes{0x00, kReadPrice}));
}

TEST_F(LegacyTransport, LengthByteMustEqualTheExpectedLength) {
    sim.InjectFault(LegacyFault::WrongLengthByte, 1);
    std::uint8_t reply[2] = {0xEE, 0xEE};
    EXPECT_FALSE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(reply[0], 0xEE); // nothing copied from a reply that failed its length check
}

TEST_F(LegacyTransport, MissingBufferForDataFailsAfterTheReplyAndLeavesTheLineClean) {
    EXPECT_FALSE(legacy.Transact(nullptr, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    std::uint8_t reply[2] = {};
    EXPECT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(sim.Commands(), (Bytes{kReadCurrency, kReadCurrency}));
}

TEST_F(LegacyTransport, SilentReaderFailsAndTheNextExchangeResynchronises) {
    sim.InjectFault(LegacyFault::Silence, 1, kReadCurrency);
    std::uint8_t reply[2] = {};
    EXPECT_FALSE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));

    sim.InjectFault(LegacyFault::Silence, 1);
    EXPECT_FALSE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
}

// A reply that comes after the time-out must not be read as the echo or the reply of the next
// exchange: the next exchange waits for the line to be quiet first.
TEST_F(LegacyTransport, LateReplyIsDroppedBeforeTheNextExchange) {
    ASSERT_TRUE(port.SetReadTimeouts(100, 10, 300)); // a 3-byte reply is waited for 330 ms
    sim.SetRecord(kReadCurrency, {7, 2});
    sim.SetReplyDelay(500);
    std::uint8_t reply[2] = {};
    EXPECT_FALSE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    sim.SetReplyDelay(0);
    sim.SetRecord(kReadCurrency, {9, 3});
    ASSERT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_EQ(reply[0], 9);
    EXPECT_EQ(reply[1], 3);
}

TEST_F(LegacyTransport, VerifiedWriteIsRepeatedUntilTheReadBackMatches) {
    sim.InjectFault(LegacyFault::ReadBackMismatch, 1, kReadCurrency);
    const std::uint8_t params[2] = {9, 3};
    std::uint8_t status = 0xFF;
    ASSERT_TRUE(legacy.Transact(&status, kWriteCurrency, 2, params, 0, 50, 20, kReadCurrency));
    EXPECT_EQ(status, 0);
    const Wire once{{kWriteCurrency, {9, 3}}, {kReadCurrency, {}}};
    Wire twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(sim.Exchanges(), twice);
}

TEST_F(LegacyTransport, ReadBackThatNeverMatchesCostsAllAttempts) {
    sim.InjectFault(LegacyFault::ReadBackMismatch, LegacyReaderSim::kAlways, kReadCurrency);
    const std::uint8_t params[2] = {9, 3};
    EXPECT_FALSE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 50, 20, kReadCurrency));
    const Bytes commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kWriteCurrency), 50);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kReadCurrency), 50);
}

TEST_F(LegacyTransport, FailedExchangeIsNotRepeatedByTheVerification) {
    sim.InjectFault(LegacyFault::Silence, 1, kWriteCurrency);
    const std::uint8_t params[2] = {9, 3};
    EXPECT_FALSE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 50, 20, kReadCurrency));
    EXPECT_EQ(sim.Commands(), (Bytes{kWriteCurrency}));
}

TEST_F(LegacyTransport, NoVerificationWithoutAttemptsOrCommand) {
    const std::uint8_t params[2] = {9, 3};
    ASSERT_TRUE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 0, 20, kReadCurrency));
    ASSERT_TRUE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 50, 20, 0));
    EXPECT_EQ(sim.Commands(), (Bytes{kWriteCurrency, kWriteCurrency}));
}

TEST_F(LegacyTransport, ReadBackWithoutParametersMatchesWithoutReading) {
    // Even a reader that would never answer the read-back: nothing is read.
    sim.InjectFault(LegacyFault::Silence, LegacyReaderSim::kAlways, kReadCurrency);
    EXPECT_TRUE(legacy.VerifyReadBack(kReadCurrency, 0, nullptr, 0, nullptr));
    ASSERT_TRUE(sim.Device().WaitHostBytes(2, 2000));
    EXPECT_EQ(sim.Device().HostBytes(), (Bytes{0x00, kReadCurrency}));
}

TEST_F(LegacyTransport, ReadBackSendsTheWriteReplyAsParameters) {
    // A read-back command that takes one parameter: the write's one reply byte is sent.
    sim.SetEntryWord(kReadPrice, 6, 0xBEEF);
    const std::uint8_t writeReply[1] = {6};
    const std::uint8_t same[2] = {0xBE, 0xEF};
    const std::uint8_t other[2] = {0xBE, 0xEE};
    EXPECT_TRUE(legacy.VerifyReadBack(kReadPrice, 1, writeReply, 2, same));
    EXPECT_FALSE(legacy.VerifyReadBack(kReadPrice, 1, writeReply, 2, other));
    EXPECT_EQ(sim.Exchanges(), (Wire{{kReadPrice, {6}}, {kReadPrice, {6}}}));
    // The count the reader asks for must be the write's reply length.
    EXPECT_FALSE(legacy.VerifyReadBack(kReadPrice, 0, nullptr, 2, same));
}

TEST_F(LegacyTransport, ReaderIgnoresTrafficAtAnotherSpeed) {
    port.Release();
    port.baudIndex = 4; // 115200, as a ModBus ping
    ASSERT_TRUE(port.Reserve());
    ASSERT_TRUE(port.Open());
    std::uint8_t reply[2] = {};
    const std::uint8_t params[2] = {5, 5};
    EXPECT_FALSE(legacy.Transact(nullptr, kWriteCurrency, 2, params, 0, 0, 0, 0));
    EXPECT_FALSE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_TRUE(sim.Exchanges().empty());
    EXPECT_EQ(sim.Record(kReadCurrency), (Bytes{0, 2}));

    port.Release();
    port.baudIndex = 0;
    ASSERT_TRUE(port.Reserve());
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(legacy.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
}

TEST_F(LegacyTransport, UnboundTransportFails) {
    CVGLegacy unbound;
    std::uint8_t reply[2] = {};
    EXPECT_FALSE(unbound.Transact(reply, kReadCurrency, 0, nullptr, 2, 0, 0, 0));
    EXPECT_FALSE(unbound.VerifyReadBack(kReadCurrency, 0, nullptr, 0, nullptr));
}

} // namespace
