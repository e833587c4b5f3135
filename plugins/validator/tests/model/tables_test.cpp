// The validator's tables and data utilities: model classes, T variants, firmware numbers and
// features, base years, byte order, dates and decimals; the module paths; the device lock and
// its turns.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "files/CloneFile.h"
#include "model/DataUtils.h"
#include "model/DeviceLock.h"
#include "model/Identification.h"
#include "model/ModelClass.h"
#include "platform/path_text.h"

namespace qv4hd {
namespace {

TEST(ValidatorTables, ProductCodeGivesClassAndTVariant) {
    struct Case {
        const char* code;
        std::uint8_t modelClass;
        bool t;
    };
    for (const Case& c :
         {Case{"QV4XCC", 3, false}, Case{"QV7-TI", 3, true}, Case{"QV4HDC", 2, false},
          Case{"QV4HTF", 2, true}, Case{"QV7PRO", 1, false}, Case{"QV7TPR", 1, true},
          Case{"QV7-KG", 4, false}, Case{"QV7-KGX", 3, false}, Case{"", 3, false},
          Case{"qv7pro", 3, false}}) {
        EXPECT_EQ(GetModelClass(c.code), c.modelClass) << c.code;
        EXPECT_EQ(IsTVariant(c.code), c.t) << c.code;
    }
}

TEST(ValidatorTables, FirmwareRevisionGivesVersionAndFeatures) {
    EXPECT_EQ(ParseFirmwareVersion("02.01.30"), 20130u);
    EXPECT_EQ(ParseFirmwareVersion("00.00.97"), 97u);
    for (const char* bad : {"2.1.30", "02.01.3x", "02-01-30", "02.01.300", ""}) {
        EXPECT_EQ(ParseFirmwareVersion(bad), 0u) << bad;
    }
    struct Case {
        std::uint8_t modelClass;
        bool t;
        const char* revision;
        bool option2;
        bool deckOpen;
    };
    for (const Case& c :
         {Case{2, false, "00.00.97", true, false}, Case{2, false, "00.00.96", false, false},
          Case{2, false, "02.00.97", true, false}, Case{2, false, "01.00.99", false, false},
          Case{1, false, "00.01.16", true, true}, Case{1, true, "00.01.16", true, false},
          Case{1, true, "00.00.05", false, false}, Case{1, true, "02.00.06", true, false},
          Case{1, false, "02.01.15", true, false}, Case{1, false, "02.01.16", true, true},
          Case{4, false, "02.01.30", false, false}, Case{3, false, "garbage", false, false}}) {
        const Capabilities caps = CapabilitiesFor(c.modelClass, c.t, c.revision);
        EXPECT_EQ(caps.secondOptionWord, c.option2) << c.revision << " class " << int(c.modelClass);
        EXPECT_EQ(caps.deckOpenCredit, c.deckOpen) << c.revision << " class " << int(c.modelClass);
    }
    const Capabilities unread = CapabilitiesFor(1, false, std::nullopt);
    EXPECT_FALSE(unread.secondOptionWord || unread.deckOpenCredit);
}

TEST(ValidatorTables, BaseYearIsOneToFourDigits) {
    EXPECT_EQ(ParseBaseYear("2000"), 2000);
    EXPECT_EQ(ParseBaseYear("7"), 7);
    for (const char* bad : {"", "20000", "20a0", " 200"}) {
        EXPECT_FALSE(ParseBaseYear(bad).has_value()) << bad;
    }
}

TEST(ValidatorTables, AuxiliaryDataOfTenBytesOnly) {
    const std::uint8_t reply[11] = {3, 3, 13, 5, 2, 12, 0x00, 0x12, 0xD6, 0x87, 0};
    const auto aux = DecodeAuxData(reply, 10, 2000);
    ASSERT_TRUE(aux);
    EXPECT_EQ(aux->programYear, 2013u);
    EXPECT_EQ(aux->productionDay, 5u);
    EXPECT_EQ(aux->serial, 1234567u);
    EXPECT_FALSE(DecodeAuxData(reply, 9, 2000));
    EXPECT_FALSE(DecodeAuxData(reply, 11, 2000));
}

TEST(ValidatorDataUtils, ByteOrderSumsAndDates) {
    std::uint8_t v[4] = {0x12, 0x34, 0x56, 0x78};
    SwapBytes32(v);
    EXPECT_EQ(std::vector<std::uint8_t>(v, v + 4),
              (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
    SwapBytes32(v);
    EXPECT_EQ(v[0], 0x12);
    std::uint8_t w[5] = {1, 2, 3, 4, 9};
    SwapWordBytes(w, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(w, w + 5), (std::vector<std::uint8_t>{2, 1, 4, 3, 9}));
    SwapWordBytes(w, 1);
    EXPECT_EQ(w[0], 2);
    SwapWordHalves(w);
    EXPECT_EQ(std::vector<std::uint8_t>(w, w + 4), (std::vector<std::uint8_t>{4, 3, 2, 1}));
    const std::vector<std::uint8_t> ff(300, 0xFF);
    EXPECT_EQ(Sum16(ff.data(), ff.size()), 10964);
    EXPECT_EQ(Sum16(ff.data(), 0), 0);
    std::uint8_t aux[10] = {0, 0, 13, 40, 13, 12, 0, 0, 0, 0};
    ClampAuxDates(aux);
    EXPECT_EQ(std::vector<std::uint8_t>(aux, aux + 6),
              (std::vector<std::uint8_t>{1, 1, 13, 31, 12, 12}));
    EXPECT_EQ(StoredYear(2013, 2000), 13);
    EXPECT_EQ(StoredYear(2013, 1900), 113);
}

TEST(ValidatorDataUtils, Decimals) {
    EXPECT_EQ(CountDecimalPlaces(1.25, 3), 2u);
    EXPECT_EQ(CountDecimalPlaces(0.1, 1), 1u);
    EXPECT_EQ(CountDecimalPlaces(7, 3), 0u);
    EXPECT_EQ(CountDecimalPlaces(-1.5, 3), 0u);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.375, 2), 2.38);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.0, 3), 0.0);
}

TEST(ModulePaths, FolderAndHelpFile) {
    EXPECT_EQ(platform::ModuleFolder("/opt/pantegra/PanTegra-QV4HD.so"), "/opt/pantegra/");
    EXPECT_EQ(platform::ModuleFolder("/PanTegra-QV4HD.so"), "/");
    EXPECT_EQ(platform::ModuleFolder("PanTegra-QV4HD.so"), "");
    EXPECT_EQ(platform::HelpPathFor("/opt/pan.tegra/PanTegra-QV4HD.so"),
              "/opt/pan.tegra/PanTegra-QV4HD.chm");
    EXPECT_EQ(platform::HelpPathFor(""), ".chm");
}

TEST(DeviceLock, RecursiveForItsHolderAndFairToWaiters) {
    CDeviceLock lock;
    int worker = 0, command = 0;
    ASSERT_TRUE(lock.Lock(&worker));
    ASSERT_TRUE(lock.Lock(&worker)); // recursive
    EXPECT_FALSE(lock.TryLock(&command));
    lock.Unlock(&worker);
    EXPECT_TRUE(lock.IsHeldBy(&worker));

    // A command queues while the worker holds the lock; the worker gives it back and asks
    // again at once, as a worker polling without pause does: the command goes first.
    std::atomic<bool> commandIn{false};
    std::atomic<bool> commandWaiting{false};
    std::thread commandThread([&] {
        lock.Lock(&command, [&] { commandWaiting = true; });
        commandIn = true;
        lock.Unlock(&command);
    });
    while (!commandWaiting) {
        std::this_thread::yield();
    }
    lock.Unlock(&worker);
    ASSERT_TRUE(lock.Lock(&worker)); // after the command
    EXPECT_TRUE(commandIn);
    lock.Unlock(&worker);
    commandThread.join();

    // A wait given up leaves no gap in the queue.
    ASSERT_TRUE(lock.Lock(&worker));
    EXPECT_FALSE(lock.Lock(&command, {}, [] { return true; }));
    lock.Unlock(&worker);
    EXPECT_TRUE(lock.TryLock(&command));
    lock.Unlock(&command);
    EXPECT_TRUE(lock.IsFree());
}

// A waiter is asked whether it has been stopped once more when its turn comes: a worker
// stopped while it waited is not let in (its successor may be on its way), and its turn passes.
TEST(DeviceLock, AStoppedWaiterIsNeverLetIn) {
    CDeviceLock lock;
    int predecessor = 0, worker = 0, command = 0;
    ASSERT_TRUE(lock.Lock(&predecessor));
    bool stopped = false;
    // Stopped, and the lock given back at once, before the waiter looks again.
    EXPECT_FALSE(lock.Lock(
        &worker,
        [&] {
            if (!stopped) {
                stopped = true;
                lock.Unlock(&predecessor);
            }
        },
        [&] { return stopped; }));
    EXPECT_TRUE(lock.IsFree());
    EXPECT_TRUE(lock.TryLock(&command)) << "nobody is left in the queue";
    lock.Unlock(&command);
    // Stopped before it asks: not even a free lock is given.
    EXPECT_FALSE(lock.Lock(&worker, {}, [] { return true; }));
    EXPECT_TRUE(lock.IsFree());
    EXPECT_TRUE(lock.TryLock(&command));
    lock.Unlock(&command);
}

// A thread that must not wait takes a turn and tries it: it is served in order with the
// waiters of Lock, a holder's second turn waits for its first hold to end, and a turn given up
// (or a hold the close takes back whole) lets those behind it in.
TEST(DeviceLock, TurnsAreServedInOrderWithWaiters) {
    CDeviceLock lock;
    int monitor = 0, window = 0, page = 0;
    ASSERT_TRUE(lock.Lock(&monitor));
    const CDeviceLock::Turn first = lock.TakeTurn();
    // A worker that asks after the turn was taken waits behind it.
    std::atomic<bool> pageIn{false};
    std::atomic<bool> pageWaiting{false};
    std::thread pageThread([&] {
        lock.Lock(&page, [&] { pageWaiting = true; });
        pageIn = true;
        lock.Unlock(&page);
    });
    while (!pageWaiting) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(lock.TryTurn(first, &window)) << "the monitor still holds it";
    lock.Unlock(&monitor);
    EXPECT_FALSE(lock.TryLock(&monitor)) << "a turn is queued";
    ASSERT_TRUE(lock.TryTurn(first, &window));
    EXPECT_FALSE(pageIn);
    // The window's second turn comes after its first hold and after the page, who asked first.
    const CDeviceLock::Turn second = lock.TakeTurn();
    lock.Lock(&window); // recursive
    lock.Unlock(&window);
    EXPECT_FALSE(lock.TryTurn(second, &window)) << "its own first hold is not over";
    lock.Unlock(&window);
    pageThread.join();
    EXPECT_TRUE(pageIn);
    ASSERT_TRUE(lock.TryTurn(second, &window));
    EXPECT_TRUE(lock.IsHeldBy(&window));

    // A close takes the whole hold back, and a turn given up lets the waiter behind it in.
    lock.Lock(&window);
    const CDeviceLock::Turn abandoned = lock.TakeTurn();
    std::atomic<bool> monitorIn{false};
    std::atomic<bool> monitorWaiting{false};
    std::thread monitorThread([&] {
        lock.Lock(&monitor, [&] { monitorWaiting = true; });
        monitorIn = true;
        lock.Unlock(&monitor);
    });
    while (!monitorWaiting) {
        std::this_thread::yield();
    }
    lock.ReleaseAll(&window);
    EXPECT_FALSE(lock.IsHeldBy(&window));
    lock.AbandonTurn(abandoned);
    monitorThread.join();
    EXPECT_TRUE(monitorIn);
    EXPECT_TRUE(lock.IsFree());
    EXPECT_TRUE(lock.TryLock(&page)) << "nobody is left in the queue";
    lock.Unlock(&page);
}

} // namespace
} // namespace qv4hd
