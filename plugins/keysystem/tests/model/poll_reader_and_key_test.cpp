// The poll cycle against both reader simulators through the real serial layer: which reader
// answers, and which key lies in its field. A reload reads the reader's own serial, over edits
// too, so that the window knows another reader put in the place of the first. A key that takes
// the place of the shown one between two polls, with no poll finding the field empty, is read
// and shown as the new key; the key that stays is not read again, and its probe costs one bank
// read (on ModBus, two data registers more).
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "keysystem_keys/transponder_key.h"
#include "model/KeyPageModel.h"
#include "model/PollCycle.h"
#include "model/ReaderInfo.h"
#include "pluginsupport/BusToken.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pluginsupport::CBusToken;
using testing::ElementsAre;
using tolvane::CKeyPageModel;
using tolvane::CPollCycle;

// The window as the poll cycle sees it: the key page's model takes the key read, and each key
// shown is noted as "serial/credit" (credit in device units).
class KeyTarget : public tolvane::IPollTarget {
public:
    explicit KeyTarget(std::uint8_t kind) {
        ReaderContext context;
        context.deviceKind = kind;
        context.currencyDecimals = 2;
        model.SetReader(context);
    }

    CKeyPageModel model;
    std::vector<std::string> shown;
    int keysLeft = 0;
    // The reader serial each reload found ("?" when it could not), "over edits" marked.
    std::vector<std::string> readers;

    bool ReadPages(const tolvane::ReloadResult&) override { return true; }
    CTransponderBanks* KeyImage() override { return &model.KeyImage(); }
    void ApplyCurrencyDecimals(std::uint8_t) override {}
    void ShowPollMode(std::uint16_t) override {}
    void ShowPingOk() override {}
    void ShowPingLost() override {}
    void ShowReload(const tolvane::ReloadResult& result, CBusToken::CHold token) override {
        readers.push_back((result.readerSerial ? std::to_string(*result.readerSerial) : "?") +
                          (result.overEdits ? " over edits" : ""));
        token.Release();
    }
    void KeyReadStarting() override {}
    void ShowKeyRead(bool ok, CBusToken::CHold token) override {
        if (ok) {
            const tolvane::KeyShown s = model.ShowKey();
            shown.push_back(std::to_string(s.serial) + "/" + std::to_string(s.credit));
        }
        token.Release();
    }
    void ShowKeyLeft() override { ++keysLeft; }
    void EnableMdbKeyRead() override {}
};

// A cycle whose pages are loaded, so that it goes straight to the key.
struct KeyPoll {
    KeyPoll(std::uint8_t kind, tolvane::CProtocolManager& manager)
        : target(kind), cycle(kind, manager, token, target) {
        cycle.pagesLoaded = true;
        cycle.pingShown = true;
    }
    void Run() {
        ASSERT_EQ(cycle.RunOnce(), CPollCycle::Outcome::Good);
        ASSERT_TRUE(token.IsFree());
    }

    CBusToken token;
    KeyTarget target;
    CPollCycle cycle;
};

const devsim::TransponderKey kUserKey = *devsim::DemoKey("user");         // 40001, 12.50
const devsim::TransponderKey kRechargeKey = *devsim::DemoKey("recharge"); // 40002, 250.00

// Key A is shown; B takes its place before the next poll; then A again, the same way. Every
// poll in between finds a key in the field.
template <class Place>
void SwapBetweenPolls(std::uint8_t kind, tolvane::CProtocolManager& manager, Place place) {
    KeyPoll poll(kind, manager);
    place(kUserKey);
    poll.Run();
    poll.Run(); // the same key: not read again
    place(kRechargeKey);
    poll.Run();
    poll.Run();
    place(kUserKey);
    poll.Run();
    EXPECT_THAT(poll.target.shown, ElementsAre("40001/1250", "40002/25000", "40001/1250"));
    EXPECT_EQ(poll.target.keysLeft, 0);
    EXPECT_TRUE(poll.cycle.keyPresent);
}

// The reader answers as 1001, then (after a loss the window judged) as another one, 2002, over
// edits held on the pages, then as 2002 again with the pages read.
template <class SetSerial>
void ReaderSerialAtEachReload(std::uint8_t kind, tolvane::CProtocolManager& manager,
                              SetSerial setSerial) {
    KeyPoll poll(kind, manager);
    setSerial(1001);
    poll.cycle.pagesLoaded = false;
    poll.Run();
    setSerial(2002);
    poll.cycle.pagesLoaded = false;
    poll.cycle.pageEdits = CPollCycle::PageEdits::Held;
    poll.Run();
    poll.cycle.pageEdits = CPollCycle::PageEdits::None;
    poll.Run();
    EXPECT_THAT(poll.target.readers, ElementsAre("1001", "2002 over edits", "2002"));
}

class LegacyKeyPoll : public legacy_test::LegacyReaderTest {
protected:
    void SetUp() override {
        LegacyReaderTest::SetUp();
        sim.SetRecord(tolvane::legacy_cmd::kReadCurrency, {5, 2});
    }
};

class ModBusKeyPoll : public modbus_test::ModbusReaderTest {};

TEST_F(LegacyKeyPoll, AKeySwappedBetweenTwoPollsIsShownAsTheNewKey) {
    SwapBetweenPolls(tolvane::kDeviceLegacy, manager,
                     [this](const devsim::TransponderKey& key) { sim.InsertKey(key); });
}

TEST_F(ModBusKeyPoll, AKeySwappedBetweenTwoPollsIsShownAsTheNewKey) {
    SwapBetweenPolls(tolvane::kDeviceModBus, manager,
                     [this](const devsim::TransponderKey& key) { sim.PlaceKey(key); });
}

TEST_F(LegacyKeyPoll, EachReloadReadsWhichReaderAnswers) {
    ReaderSerialAtEachReload(tolvane::kDeviceLegacy, manager, [this](std::uint32_t serial) {
        sim.SetRecord(tolvane::legacy_cmd::kReadSerial,
                      {std::uint8_t(serial >> 24), std::uint8_t(serial >> 16),
                       std::uint8_t(serial >> 8), std::uint8_t(serial)});
    });
}

TEST_F(ModBusKeyPoll, EachReloadReadsWhichReaderAnswers) {
    ReaderSerialAtEachReload(tolvane::kDeviceModBus, manager, [this](std::uint32_t serial) {
        sim.SetRegister(tolvane::reader_map::kReaderSerialLow, std::uint16_t(serial & 0xFFFF));
        sim.SetRegister(tolvane::reader_map::kReaderSerialHigh, std::uint16_t(serial >> 16));
    });
}

// The key that stays costs each poll one bank read of the reader, and on ModBus the serial's
// two data registers and no more of the bank.
TEST_F(LegacyKeyPoll, TheKeyThatStaysCostsOneBankReadAPoll) {
    KeyPoll poll(tolvane::kDeviceLegacy, manager);
    sim.InsertKey(kUserKey);
    poll.Run();
    const int reads = sim.KeyReads();
    poll.Run();
    EXPECT_EQ(sim.KeyReads(), reads + 1);
    EXPECT_EQ(poll.target.shown.size(), 1u);
}

TEST_F(ModBusKeyPoll, TheKeyThatStaysCostsOneBankReadAndTwoRegistersAPoll) {
    KeyPoll poll(tolvane::kDeviceModBus, manager);
    sim.PlaceKey(kUserKey);
    poll.Run();
    const int reads = sim.KeyReads();
    sim.ClearRequests();
    poll.Run();
    EXPECT_EQ(sim.KeyReads(), reads + 1);
    std::vector<int> dataRead;
    for (const modbus_test::Wire& w : RequestsWithoutRetries()) {
        const int address = std::get<1>(w);
        if (std::get<0>(w) == 3 && address >= 0x8004 && address <= 0x800B) {
            dataRead.push_back(address);
        }
    }
    EXPECT_THAT(dataRead, ElementsAre(0x8004, 0x8005));
    EXPECT_EQ(poll.target.shown.size(), 1u);
}

} // namespace
