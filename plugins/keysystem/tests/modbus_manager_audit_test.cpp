// Audit counters, reset dates and counter resets of the ModBus protocol manager.
#include "modbus_fixture.h"

#include <algorithm>

#include <functional>
#include <string>

using namespace tolvane;

namespace {

using devsim::CommandCompletion;
using devsim::ModbusFault;
using modbus_test::ModbusReaderTest;
using modbus_test::Wire;

using ModbusAudit = ModbusReaderTest;
using ReadDate = int (CProtocolManager::*)(std::uint8_t*, std::uint8_t*, std::uint8_t*,
                                           std::uint8_t*, std::uint8_t*, std::uint8_t*);

// Each date is three input registers, each holding two bytes with the earlier field in the low
// byte. Each register is read on its own with function 4. Stepping n by 10 gives every date
// different values; for the first date, n = 1 gives the words 0x0201, 0x0403 and 0x0605.
TEST_F(ModbusAudit, ResetDatesUnpackSecondMinuteHourDayMonthYear) {
    const std::pair<ReadDate, std::uint16_t> dates[] = {
        {&CProtocolManager::ReadPartialResetDate, 0xC200},
        {&CProtocolManager::ReadTotalResetDate, 0xC21F},
        {&CProtocolManager::ReadBailResetDate, 0xC2CA},
        {&CProtocolManager::ReadHappyHourResetDate, 0xC25A},
        {&CProtocolManager::ReadCoinCountersResetDate, 0xC248},
        {&CProtocolManager::ReadNoteCountersResetDate, 0xC23E},
        {&CProtocolManager::ReadProductCountersResetDate, 0xC263},
    };
    std::uint8_t n = 1;
    for (const auto& [read, first] : dates) {
        SCOPED_TRACE(first);
        // second n, minute n + 1, hour n + 2, day n + 3, month n + 4, year n + 5
        sim.SetRegisters(first,
                         {std::uint16_t((n + 1) << 8 | n), std::uint16_t((n + 3) << 8 | (n + 2)),
                          std::uint16_t((n + 5) << 8 | (n + 4))});
        // Clearing here leaves only this read's requests for the comparison below.
        sim.ClearRequests();
        DateRecord d;
        ASSERT_EQ((manager.*read)(&d.second, &d.minute, &d.hour, &d.day, &d.month, &d.year), 1);
        EXPECT_EQ((std::vector<int>{d.second, d.minute, d.hour, d.day, d.month, d.year}),
                  (std::vector<int>{n, n + 1, n + 2, n + 3, n + 4, n + 5}));
        EXPECT_EQ(Requests(),
                  (std::vector<Wire>{{4, first, 1}, {4, first + 1, 1}, {4, first + 2, 1}}));
        n += 10;
    }
}

// There are 14 counters of two registers each, with the high word at the even offset. That makes
// 28 single-register reads, in address order.
TEST_F(ModbusAudit, PartialAndTotalCountersAreHighWordFirstPairs) {
    using ReadCounters = int (CProtocolManager::*)(std::uint32_t*);
    const std::pair<ReadCounters, std::uint16_t> kinds[] = {
        {&CProtocolManager::ReadPartialCounters, 0xC203},
        {&CProtocolManager::ReadTotalCounters, 0xC222},
    };
    for (const auto& [read, first] : kinds) {
        SCOPED_TRACE(first);
        std::vector<Wire> expectedRequests;
        for (int i = 0; i < 14; ++i) {
            sim.SetRegister(std::uint16_t(first + 2 * i), std::uint16_t(i + 1));          // high
            sim.SetRegister(std::uint16_t(first + 2 * i + 1), std::uint16_t(0xF000 + i)); // low
            expectedRequests.emplace_back(4, first + 2 * i, 1);
            expectedRequests.emplace_back(4, first + 2 * i + 1, 1);
        }
        sim.ClearRequests();
        std::uint32_t counters[14] = {};
        ASSERT_EQ((manager.*read)(counters), 1);
        for (int i = 0; i < 14; ++i) {
            // For example, i = 0 gives 0x0001F000.
            EXPECT_EQ(counters[i], std::uint32_t(i + 1) << 16 | (0xF000 + i)) << i;
        }
        EXPECT_EQ(Requests(), expectedRequests);
    }
}

TEST_F(ModbusAudit, BailAndHappyHourCounters) {
    // 0xC2CD holds the key count, and 0xC2CE and 0xC2CF hold the total, high word first.
    sim.SetRegisters(0xC2CD, {9, 0x0001, 0x0002});
    std::uint32_t total = 0;
    std::uint16_t keys = 0;
    ASSERT_EQ(manager.ReadBailCounters(&total, &keys), 1);
    EXPECT_EQ(total, 0x00010002u);
    EXPECT_EQ(keys, 9);

    // These are two 32-bit totals in four registers, each high word first.
    sim.SetRegisters(0xC25D, {0x0001, 0x0002, 0x0003, 0x0004});
    std::uint32_t p1 = 0, p2 = 0;
    ASSERT_EQ(manager.ReadHappyHourCounters(&p1, &p2), 1);
    EXPECT_EQ(p1, 0x00010002u);
    EXPECT_EQ(p2, 0x00030004u);
}

// Half a bail total is a wrong total: when the low word cannot be read the operation fails.
TEST_F(ModbusAudit, BailTotalFailsWhenItsSecondRegisterFails) {
    sim.SetRegisters(0xC2CD, {9, 0x0001, 0x0002});
    sim.InjectFault(ModbusFault::DropReply, 5, 1);
    std::uint32_t total = 0;
    std::uint16_t keys = 0;
    EXPECT_EQ(manager.ReadBailCounters(&total, &keys), 0);
    // The key count at 0xC2CD is read only after both total words, so a failed total leaves it
    // unread.
    EXPECT_EQ(Requests().back(), (Wire{4, 0xC2CF, 1})); // the key count was not asked for
}

// Blocks hold at most 10 registers. So 15 coin counters take 10 + 5, 7 note counters take one
// block, and 50 sales counters take five blocks. The 50-element array is large enough for the
// longest case.
TEST_F(ModbusAudit, PerItemCountersComeInBlocks) {
    struct Case {
        std::string name;
        std::function<int(CProtocolManager&, std::uint16_t*)> read;
        std::uint16_t first;
        int count;
        std::vector<Wire> requests;
    };
    const Case cases[] = {
        {"coins",
         [](auto& m, auto* v) { return m.ReadCoinCounters(v); },
         0xC24B,
         15,
         {{4, 0xC24B, 10}, {4, 0xC255, 5}}},
        {"notes",
         [](auto& m, auto* v) { return m.ReadNoteCounters(v); },
         0xC241,
         7,
         {{4, 0xC241, 7}}},
        {"cash sales",
         [](auto& m, auto* v) { return m.ReadCashSalesByProduct(v); },
         0xC266,
         50,
         {{4, 0xC266, 10}, {4, 0xC270, 10}, {4, 0xC27A, 10}, {4, 0xC284, 10}, {4, 0xC28E, 10}}},
        {"key sales",
         [](auto& m, auto* v) { return m.ReadKeySalesByProduct(v); },
         0xC298,
         50,
         {{4, 0xC298, 10}, {4, 0xC2A2, 10}, {4, 0xC2AC, 10}, {4, 0xC2B6, 10}, {4, 0xC2C0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.count; ++i) {
            sim.SetRegister(std::uint16_t(c.first + i), std::uint16_t(1000 + i));
        }
        sim.ClearRequests();
        std::uint16_t values[50] = {};
        ASSERT_EQ(c.read(manager, values), 1);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(values[i], 1000 + i) << i;
        }
        EXPECT_EQ(Requests(), c.requests);
    }
}

TEST_F(ModbusAudit, FailedBlockStopsTheReadAndTheImageStillFillsTheArray) {
    for (int i = 0; i < 50; ++i) {
        sim.SetRegister(std::uint16_t(0xC266 + i), std::uint16_t(1 + i));
    }
    sim.InjectFault(ModbusFault::DropReply, 5, 1); // the second block never answers
    std::uint16_t sales[50];
    std::fill(std::begin(sales), std::end(sales), 0xEEEE);
    EXPECT_EQ(manager.ReadCashSalesByProduct(sales), 0);
    for (int i = 0; i < 50; ++i) {
        // The first block's values arrive. Later positions come from the image, which is 0 here,
        // rather than keeping the 0xEEEE fill or getting the reader's values.
        EXPECT_EQ(sales[i], i < 10 ? 1 + i : 0) << i; // later blocks: the image's older values
    }
    const auto requests = Requests();
    // That is six requests in all, the last for the second block, so the read never went on to the
    // third.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests.back(), (Wire{4, 0xC270, 10}));
}

// A reset's coil, the first of its three date registers, and the inclusive range of counters it
// must zero. In every case the counters start at dateFirst + 3.
struct ResetCase {
    std::string name;
    std::function<int(CProtocolManager&, std::uint32_t, std::uint32_t)> reset;
    std::uint16_t coil;
    std::uint16_t dateFirst;
    std::uint16_t first;
    std::uint16_t last;
};

std::vector<ResetCase> ResetCases() {
    return {
        {"partial", [](auto& m, auto t, auto s) { return m.ResetPartialCounters(t, s); }, 0x000B,
         0xC200, 0xC203, 0xC21E},
        {"total", [](auto& m, auto t, auto s) { return m.ResetTotalCounters(t, s); }, 0x000C,
         0xC21F, 0xC222, 0xC23D},
        {"bail", [](auto& m, auto t, auto s) { return m.ResetBailCounters(t, s); }, 0x000D, 0xC2CA,
         0xC2CD, 0xC2CF},
        {"happy hour", [](auto& m, auto t, auto s) { return m.ResetHappyHourCounters(t, s); },
         0x0007, 0xC25A, 0xC25D, 0xC260},
        {"coins", [](auto& m, auto t, auto s) { return m.ResetCoinCounters(t, s); }, 0x0008, 0xC248,
         0xC24B, 0xC259},
        {"notes", [](auto& m, auto t, auto s) { return m.ResetNoteCounters(t, s); }, 0x0009, 0xC23E,
         0xC241, 0xC247},
        {"products", [](auto& m, auto t, auto s) { return m.ResetProductCounters(t, s); }, 0x000A,
         0xC263, 0xC266, 0xC2C9},
    };
}

TEST_F(ModbusAudit, ResetsClearTheCountersAndDateThem) {
    // The clock is second, minute, hour, day, month, year, so each date word is built as in the
    // date reads above, for example 15 << 8 | 30.
    sim.SetClock({30, 15, 10, 24, 12, 26});
    for (const ResetCase& c : ResetCases()) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t a = c.first; a <= c.last; ++a) {
            sim.SetRegister(std::uint16_t(a), 0x1111);
        }
        sim.ClearRequests();
        ASSERT_EQ(c.reset(manager, 500, 5), 1);
        // A retried write of the coil (its reply missed the time-out) is carried out again.
        const std::vector<Wire> sent = Requests();
        // The reader carries out the command once for every coil write it received, retries
        // included.
        EXPECT_EQ(sim.CommandCount(c.coil),
                  std::count(sent.begin(), sent.end(), Wire{5, c.coil, 0xFF00}));
        // Each counter was seeded with 0x1111, so a register that the reset missed shows up here.
        for (std::uint32_t a = c.first; a <= c.last; ++a) {
            EXPECT_EQ(sim.Register(std::uint16_t(a)), 0) << std::hex << a;
        }
        EXPECT_EQ(sim.Register(c.dateFirst), 15 << 8 | 30);
        EXPECT_EQ(sim.Register(std::uint16_t(c.dateFirst + 1)), 24 << 8 | 10);
        EXPECT_EQ(sim.Register(std::uint16_t(c.dateFirst + 2)), 26 << 8 | 12);
        // Set the coil, then poll it; the result register is not read.
        EXPECT_EQ(RequestsWithoutRetries(),
                  (std::vector<Wire>{{5, c.coil, 0xFF00}, {1, c.coil, 1}}));
    }
}

// With completion set to Never, the coil stays set and the manager's polling runs out.
TEST_F(ModbusAudit, ResetFailsWhenTheCoilNeverClears) {
    sim.SetCommandCompletion(CommandCompletion::Never);
    for (const ResetCase& c : ResetCases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a new master, so failedAttemptCount counts only this case's retries.
        CModBus fresh;
        manager.Init(&fresh, &port);
        sim.SetCoil(c.coil, false);
        sim.ClearRequests();
        // Pauses before each poll: 10, 20, 30, 40 ms; the sum passes 30 after the fourth.
        EXPECT_EQ(c.reset(manager, 30, 10), 0);
        std::vector<Wire> expected{{5, c.coil, 0xFF00}};
        expected.insert(expected.end(), 4, Wire{1, c.coil, 1});
        // Polls read the same coil, so a retried poll (a reply that missed its time-out on a
        // loaded machine) looks like one poll more: every failed attempt was sent once more.
        std::vector<Wire> sent = Requests();
        ASSERT_GE(sent.size(), expected.size());
        // Each failed attempt adds exactly one repeated request to the four polls and one write.
        EXPECT_EQ(sent.size(), expected.size() + fresh.failedAttemptCount);
        // Adjacent duplicates collapse, so retries and repeated polls merge. Both lists shrink to
        // the write followed by a single poll.
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(sent, expected);
        // The command was never reported as carried out, so no count is recorded.
        EXPECT_EQ(sim.CommandCount(c.coil), 0);
    }
}

} // namespace
