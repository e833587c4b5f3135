// The rules every protocol-manager slot follows, shown on the ModBus manager: unsupported slots
// answer at once without the port or its lock; every other operation holds the port lock for
// its whole run and gives it back on every path.
#include "modbus_fixture.h"

#include <pluginsupport/TransponderBanks.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

using namespace tolvane;

namespace {

using namespace std::chrono_literals;
using devsim::ModbusFault;
using modbus_test::ModbusReaderTest;

// Holds a lock on another thread until Release().
class LockHolder {
public:
    // The worker takes the port lock, raises held_ and then waits for released_ while still
    // holding it; the constructor returns only once held_ is set, so the lock is surely taken by
    // the time the test goes on.
    explicit LockHolder(platform::CCriticalSection& lock)
        : thread_([this, &lock] {
              std::lock_guard<platform::CCriticalSection> hold(lock);
              {
                  std::lock_guard<std::mutex> g(m_);
                  held_ = true;
              }
              cv_.notify_all();
              // One mutex guards both flags, and the critical section is given back only when the
              // lambda returns after released_ is set.
              std::unique_lock<std::mutex> g(m_);
              cv_.wait(g, [this] { return released_; });
          }) {
        std::unique_lock<std::mutex> g(m_);
        cv_.wait(g, [this] { return held_; });
    }
    // Releasing in the destructor gives the lock back and joins the thread even when an ASSERT
    // leaves the test early.
    ~LockHolder() { Release(); }
    void Release() {
        {
            std::lock_guard<std::mutex> g(m_);
            released_ = true;
        }
        cv_.notify_all();
        // The joinable check makes a second Release, such as the destructor's after an explicit
        // call, skip the join.
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
    // Members are built in declaration order, so m_, cv_ and both flags exist before this thread
    // starts and touches them.
    std::thread thread_;
};

struct Stub {
    std::string name;
    // Returns the slot's result code, which the tests expect to be 1.
    std::function<int(CProtocolManager&)> call;
};

// The buffers are static so the lambdas, which capture nothing, can point at them, and the
// pointers stay valid whenever a stub runs; both calls of this function share the same buffers.
std::vector<Stub> ModbusStubs() {
    static PriceLine lines[120];
    static std::uint32_t u[8];
    static std::uint16_t w[120];
    static float f[4];
    return {
        {"ReservedOperation", [](auto& m) { return m.ReservedOperation(); }},
        {"EraseDevice", [](auto& m) { return m.EraseDevice(); }},
        {"InitializeKey", [](auto& m) { return m.InitializeKey(1, 2, 3, 4); }},
        {"WriteSerialNumber", [](auto& m) { return m.WriteSerialNumber(5); }},
        {"WriteDiscountAll", [](auto& m) { return m.WriteDiscountAll(1, 2, 0); }},
        {"ReadDiscountAll", [](auto& m) { return m.ReadDiscountAll(&u[0], &w[0], 0); }},
        {"ReadExtendedPrice", [](auto& m) { return m.ReadExtendedPrice(119); }},
        {"ReadExtendedPrices", [](auto& m) { return m.ReadExtendedPrices(lines); }},
        {"WriteExtendedPrices", [](auto& m) { return m.WriteExtendedPrices(lines); }},
        {"WritePricePeriods", [](auto& m) { return m.WritePricePeriods(u); }},
        {"ReadPricePeriods", [](auto& m) { return m.ReadPricePeriods(u); }},
        {"WriteBonusKeyPolicy", [](auto& m) { return m.WriteBonusKeyPolicy(1, 1, 1, 1, 1); }},
        {"ReadBonusKeyPolicy",
         [](auto& m) { return m.ReadBonusKeyPolicy(&u[0], &u[1], &u[2], &f[0], &f[1]); }},
        {"ReadKeySalesByProductExtended",
         [](auto& m) { return m.ReadKeySalesByProductExtended(w); }},
        {"ReadCashSalesByProductExtended",
         [](auto& m) { return m.ReadCashSalesByProductExtended(w); }},
        {"ReadParallelMonoSettings",
         [](auto& m) {
             return m.ReadParallelMonoSettings(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &w[0],
                                               &w[1], &w[2]);
         }},
        {"WriteParallelMonoSettings",
         [](auto& m) { return m.WriteParallelMonoSettings(1, 1, 1, 1, 1, 1, 1, 1, 1); }},
        {"WriteCoinValidatorSettings", [](auto& m) { return m.WriteCoinValidatorSettings(1, 2); }},
        {"ReadCoinValidatorSettings",
         [](auto& m) { return m.ReadCoinValidatorSettings(&u[0], &u[1]); }},
        {"WriteParallelMonoMaxCash", [](auto& m) { return m.WriteParallelMonoMaxCash(1); }},
        {"ReadParallelMonoMaxCash", [](auto& m) { return m.ReadParallelMonoMaxCash(&w[0]); }},
        {"WriteParallelMonoPrice", [](auto& m) { return m.WriteParallelMonoPrice(lines); }},
        {"ReadParallelMonoPrice", [](auto& m) { return m.ReadParallelMonoPrice(lines); }},
        {"WriteParallelMultiSettings",
         [](auto& m) { return m.WriteParallelMultiSettings(1, 1, 1, 1, 1, 1, 1, w); }},
        {"ReadParallelMultiSettings",
         [](auto& m) {
             return m.ReadParallelMultiSettings(&u[0], &w[0], &u[1], &u[2], &u[3], &u[4], &u[5], w);
         }},
        {"WriteParallelMonoOptions", [](auto& m) { return m.WriteParallelMonoOptions(1, 1, 1); }},
        {"ReadParallelMonoOptions",
         [](auto& m) { return m.ReadParallelMonoOptions(&u[0], &u[1], &u[2]); }},
        {"SetSlaveAddress", [](auto& m) { return m.SetSlaveAddress(9); }},
    };
}

// Stubs answer 1 at once: on a port that was never opened, and while another thread holds the
// port lock (a stub that took it would wait here for ever).
TEST(ProtocolManagerRules, StubsAnswerWithoutPortOrLock) {
    // Never opened and, from the next lines, locked elsewhere: a stub that used the port would
    // fail, and one that took the lock would block.
    CRS232Handler port; // never opened
    CModBus modbus;
    CModBusManager manager;
    ASSERT_EQ(manager.Init(&modbus, &port), 1);
    // The holder lives to the end of the test, so every stub runs while the lock is held on
    // another thread.
    LockHolder holder(port.lock);
    // Running the stubs on another thread lets the timed wait below report a stub that blocked,
    // rather than the test thread blocking on it.
    auto run = std::async(std::launch::async, [&] {
        int ones = 0;
        for (const Stub& s : ModbusStubs()) {
            const int r = s.call(manager);
            EXPECT_EQ(r, 1) << s.name;
            ones += r;
        }
        return ones;
    });
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready) << "a stub waited for the port lock";
    // Each stub adds its result, so 28 stubs that all answer 1 sum to 28, the size of the list.
    EXPECT_EQ(run.get(), int(ModbusStubs().size()));
    // SetSlaveAddress(9) still records the address in the protocol object, with no port involved.
    EXPECT_EQ(modbus.slaveAddress, 9);
    // No attempt was counted as failed, so no stub reached the bus.
    EXPECT_EQ(modbus.failedAttemptCount, 0u);
}

// No Init, so the manager has neither protocol nor port: every call answers 0 and leaves its
// outputs as the caller set them (mode stays 77).
TEST(ProtocolManagerRules, UnboundManagerFailsWithoutTouchingAnything) {
    CModBusManager manager;
    std::uint16_t mode = 77;
    EXPECT_EQ(manager.ReadOperatingMode(&mode), 0);
    EXPECT_EQ(mode, 77);
    EXPECT_EQ(manager.SetSlaveAddress(3), 0);
    EXPECT_EQ(manager.StoreSettings(10, 1), 0);
}

// Bound but with the port never opened: unlike the unbound case, the failing read still writes its
// output.
TEST(ProtocolManagerRules, ClosedPortFailsTheOperation) {
    CRS232Handler port;
    CModBus modbus;
    CModBusManager manager;
    manager.Init(&modbus, &port);
    std::uint16_t mode = 0;
    EXPECT_EQ(manager.ReadOperatingMode(&mode), 0);
    EXPECT_EQ(mode, 1); // the image's value, as every output after a failure
}

using ProtocolManagerLock = ModbusReaderTest;

TEST_F(ProtocolManagerLock, OperationWaitsForThePortLock) {
    // The seeded 2 is the value the read must return once it gets the port.
    sim.SetRegister(0x8101, 2);
    std::future<int> read;
    {
        LockHolder holder(port.lock);
        read = std::async(std::launch::async, [&] {
            std::uint16_t mode = 0;
            // -1 marks a failed read, so the check below tells a failure apart from a read of 0.
            return manager.ReadOperatingMode(&mode) == 1 ? mode : -1;
        });
        // Still waiting after 100 ms with no request sent shows that the read blocks on the lock
        // before it touches the bus.
        EXPECT_EQ(read.wait_for(100ms), std::future_status::timeout);
        EXPECT_TRUE(sim.Requests().empty());
    }
    // The holder's scope has ended, the lock is free, and the waiting read now runs to the seeded
    // value.
    ASSERT_EQ(read.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(read.get(), 2);
}

TEST_F(ProtocolManagerLock, FailureHalfWayGivesTheLockBack) {
    sim.InjectFault(ModbusFault::DropReply, 5, 1); // the second register never answers
    auto failing = std::async(std::launch::async, [&] {
        std::uint32_t serial = 0, machineSerial = 0;
        std::uint16_t a = 0, b = 0, c = 0;
        return manager.ReadIdentification(&serial, &a, &b, &c, &machineSerial);
    });
    ASSERT_EQ(failing.wait_for(10s), std::future_status::ready);
    // A read that fails partway answers 0 as a whole.
    EXPECT_EQ(failing.get(), 0);

    // A new thread asks for the port: a lock left held by the failed read would block it, and the
    // timed wait reports that.
    auto next = std::async(std::launch::async, [&] {
        std::uint16_t mode = 0;
        return manager.ReadOperatingMode(&mode);
    });
    ASSERT_EQ(next.wait_for(10s), std::future_status::ready) << "the port lock was kept";
    EXPECT_EQ(next.get(), 1);
}

} // namespace
