// The command pattern of the ModBus protocol manager: key banks, black list and storing the
// settings, with the reader clearing its command coil at once, after some polls, or never.
#include "modbus_fixture.h"

#include <pluginsupport/TransponderBanks.h>

#include <algorithm>

using namespace tolvane;

namespace {

using devsim::CommandCompletion;
using devsim::ModbusFault;
using devsim::ModbusReaderSim;
using modbus_test::ModbusReaderTest;
using modbus_test::Wire;
using Bank = ModbusReaderSim::Bank;
using Keys = std::array<Bank, 8>;

// A bank in wire order whose device order (pairs exchanged) is 00 01 02 ... 0F.
constexpr Bank kWire{0x01, 0x00, 0x03, 0x02, 0x05, 0x04, 0x07, 0x06,
                     0x09, 0x08, 0x0B, 0x0A, 0x0D, 0x0C, 0x0F, 0x0E};
// The same bank decoded by each layout.
constexpr Bank kImage2{0x02, 0x03, 0x00, 0x01, 0x05, 0x04, 0x07, 0x06,
                       0x08, 0x09, 0x0A, 0x0B, 0x0D, 0x0C, 0x0E, 0x0F};
// Bank 3's normal layout keeps device order, except that the 16-bit words at device bytes 8-9 and
// 10-11 change places.
constexpr Bank kImage3{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                       0x0A, 0x0B, 0x08, 0x09, 0x0C, 0x0D, 0x0E, 0x0F};
// The layout for key type 0xFE exchanges every neighbouring pair of 16-bit words of the device
// order, so device bytes 00 01 02 03 land as 02 03 00 01.
constexpr Bank kImage3Alt{0x02, 0x03, 0x00, 0x01, 0x06, 0x07, 0x04, 0x05,
                          0x0A, 0x0B, 0x08, 0x09, 0x0E, 0x0F, 0x0C, 0x0D};
// Bank 4 keeps bytes 0 to 3 in wire order and device bytes 12 to 15 in device order, with the
// middle bytes shuffled; the tests use the table as it stands rather than computing it.
constexpr Bank kImage4{0x01, 0x00, 0x03, 0x02, 0x05, 0x07, 0x04, 0x09,
                       0x06, 0x0B, 0x08, 0x0A, 0x0C, 0x0D, 0x0E, 0x0F};

Bank Filled(std::uint8_t value) {
    Bank b;
    b.fill(value);
    return b;
}

// Gives each bank its own bytes, 0x10 * bank + i, so a bank stored in the wrong place shows:
// Pattern(5) runs from 0x50 to 0x5F.
Bank Pattern(int bank) {
    Bank b;
    for (int i = 0; i < 16; ++i) {
        b[i] = std::uint8_t(0x10 * bank + i);
    }
    return b;
}

// Swaps bytes 0 and 1, 2 and 3, and so on up to 14 and 15; applied to kWire it gives 00 01 ... 0F,
// and applying it twice gives back the input.
Bank PairsExchanged(Bank b) {
    for (int i = 0; i < 16; i += 2) {
        std::swap(b[i], b[i + 1]);
    }
    return b;
}

// Requests of one bank read with a reader that clears the coil at once.
std::vector<Wire> BankRead(int bank) {
    // Modbus function 6 selects the bank in register 0x800C, 5 sets command coil 0x000E, 1 polls
    // that coil once because the reader clears it at once, and 3 reads the result in 0x8003; the
    // eight reads of 0x8004 to 0x800B then fetch the 16 bank bytes, two per register.
    std::vector<Wire> w{{6, 0x800C, bank}, {5, 0x000E, 0xFF00}, {1, 0x000E, 1}, {3, 0x8003, 1}};
    for (int k = 0; k < 8; ++k) {
        w.emplace_back(3, 0x8004 + k, 1);
    }
    return w;
}

// Counts exact matches, so every retry of a request is counted too.
int Count(const std::vector<Wire>& requests, const Wire& wanted) {
    return int(std::count(requests.begin(), requests.end(), wanted));
}

class ModbusCommands : public ModbusReaderTest {
protected:
    // Banks 0 to 7 get Pattern(b), then banks 2 to 4 are overwritten with kWire (bank 2 with the
    // argument), so decoded banks can be told apart from untouched ones.
    void PlaceWireKey(const Bank& bank2 = kWire) {
        Keys keys;
        for (int b = 0; b < 8; ++b) {
            keys[b] = Pattern(b);
        }
        keys[2] = bank2;
        keys[3] = kWire;
        keys[4] = kWire;
        sim.PlaceKey(keys);
    }
    CTransponderBanks key;
};

TEST_F(ModbusCommands, ReadKeyDecodesBanksTwoToFour) {
    PlaceWireKey();
    // Mode 0 decodes banks 2 to 4 only, so bank3Alt and bank5 must stay all zeros.
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    EXPECT_EQ(key.bank2, kImage2);
    EXPECT_EQ(key.bank3, kImage3);
    EXPECT_EQ(key.bank4, kImage4);
    EXPECT_EQ(key.bank3Alt, Filled(0));
    EXPECT_EQ(key.bank5, Filled(0));
    std::vector<Wire> expected;
    for (int b = 2; b <= 4; ++b) {
        const auto one = BankRead(b);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    // The traffic without retries is the three BankRead sequences for banks 2, 3 and 4 in that
    // order, 36 requests in all.
    EXPECT_EQ(RequestsWithoutRetries(), expected);
}

TEST_F(ModbusCommands, KeyTypeFeDecodesBankThreeIntoTheAlternativeArea) {
    Bank bank2 = kWire;
    bank2[7] = 0xFE; // wire byte 7 is device byte 6, which lands at image byte 7
    PlaceWireKey(bank2);
    // With 0xFE in the key type byte, bank 3 is decoded into bank3Alt with the alternative layout,
    // and bank3 stays zero.
    ASSERT_EQ(manager.ReadKey(2500, 100, 0, &key), 1);
    EXPECT_EQ(key.bank2[kKeyTypeByte], 0xFE);
    EXPECT_EQ(key.bank3Alt, kImage3Alt);
    EXPECT_EQ(key.bank3, Filled(0));
}

TEST_F(ModbusCommands, RawReadKeepsWireOrderOfBanksTwoToSeven) {
    PlaceWireKey();
    key.bank3Alt = Filled(0x5A);
    key.bank0 = Filled(0x5B);
    // Mode 1 copies banks 2 to 7 unchanged in wire order; bank3Alt and bank0 are preset with 0x5A
    // and 0x5B to show that the raw read leaves them alone.
    ASSERT_EQ(manager.ReadKey(2500, 100, 1, &key), 1);
    EXPECT_EQ(key.bank2, kWire);
    EXPECT_EQ(key.bank4, kWire);
    EXPECT_EQ(key.bank5, Pattern(5));
    EXPECT_EQ(key.bank7, Pattern(7));
    EXPECT_EQ(key.bank3Alt, Filled(0x5A));
    EXPECT_EQ(key.bank0, Filled(0x5B));
}

TEST_F(ModbusCommands, ConfigurationKeyReadKeepsTheExchangedBytes) {
    PlaceWireKey();
    // Configuration reads store banks in device order: PairsExchanged(kWire) is 00 01 ... 0F.
    ASSERT_EQ(manager.ReadConfigurationKey(2500, 100, &key), 1);
    EXPECT_EQ(key.bank2, PairsExchanged(kWire));
    EXPECT_EQ(key.bank6, PairsExchanged(Pattern(6)));
    EXPECT_EQ(key.bank7, PairsExchanged(Pattern(7)));
}

TEST_F(ModbusCommands, ReadKeyStopsAtTheFirstFailedBank) {
    PlaceWireKey();
    // Bank 3's first data register never answers.
    sim.InjectFault(ModbusFault::DropReply, 5, int(BankRead(2).size()) + 4);
    // BankRead(2) is 4 + 8 = 12 requests, so request index 16 is bank 3's fifth request, its first
    // data read; the call returns 0, keeps bank 2 and never selects bank 4.
    EXPECT_EQ(manager.ReadKey(2500, 100, 0, &key), 0);
    EXPECT_EQ(key.bank2, kImage2); // already stored
    EXPECT_EQ(key.bank3, Filled(0));
    EXPECT_EQ(Count(Requests(), Wire{6, 0x800C, 4}), 0);
}

TEST_F(ModbusCommands, WriteKeyEncodesBanksTwoToFour) {
    sim.PlaceKey({Filled(0xAA), Filled(0xAA), Filled(0xAA), Filled(0xAA), Filled(0xAA),
                  Filled(0xAA), Filled(0xAA), Filled(0xAA)});
    key.bank2 = kImage2;
    key.bank3 = kImage3;
    key.bank4 = kImage4;
    ASSERT_EQ(manager.WriteKey(2500, 500, 0, &key), 1);
    // Encoding reverses the decoding, so each image table goes back to kWire; bank 5 is not part
    // of mode 0 and keeps the 0xAA filler.
    auto written = *sim.Key();
    EXPECT_EQ(written[2], kWire);
    EXPECT_EQ(written[3], kWire);
    EXPECT_EQ(written[4], kWire);
    EXPECT_EQ(written[5], Filled(0xAA));
    std::vector<Wire> bank2{{6, 0x800C, 2}};
    for (int k = 0; k < 8; ++k) {
        // Each register carries two wire bytes, the first in the high byte: for k = 0 the value is
        // 0x01 << 8 | 0x00 = 0x0100.
        bank2.emplace_back(6, 0x8004 + k, kWire[2 * k] << 8 | kWire[2 * k + 1]);
    }
    bank2.insert(bank2.end(), {{5, 0x000F, 0xFF00}, {1, 0x000F, 1}, {3, 0x8003, 1}});
    const auto requests = Requests();
    // Banks 3 and 4 repeat the same 12-request shape, 36 requests in all; only bank 2's part is
    // compared exactly.
    ASSERT_EQ(requests.size(), 3 * bank2.size());
    EXPECT_EQ(std::vector<Wire>(requests.begin(), requests.begin() + bank2.size()), bank2);

    // All banks: 0, 1 and 5 to 7 become zeros.
    ASSERT_EQ(manager.WriteKey(2500, 500, 1, &key), 1);
    // Mode 1 writes all eight banks, so the areas left at zero in key clear banks 0, 1 and 5 to 7.
    written = *sim.Key();
    for (int b : {0, 1, 5, 6, 7}) {
        EXPECT_EQ(written[b], Filled(0)) << b;
    }
    EXPECT_EQ(written[4], kWire);

    // Extended: banks 2 to 7; banks 0 and 1 are left alone.
    sim.PlaceKey({Filled(0xAA), Filled(0xAA), Filled(0xAA), Filled(0xAA), Filled(0xAA),
                  Filled(0xAA), Filled(0xAA), Filled(0xAA)});
    // The key is refilled with 0xAA so bank 0 shows whether WriteKeyExtended writes it; bank 7
    // takes key's zeros.
    ASSERT_EQ(manager.WriteKeyExtended(2500, 500, 0, &key), 1);
    written = *sim.Key();
    EXPECT_EQ(written[0], Filled(0xAA));
    EXPECT_EQ(written[3], kWire);
    EXPECT_EQ(written[7], Filled(0));
}

TEST_F(ModbusCommands, WriteKeyTakesBankThreeFromTheAlternativeAreaForKeyTypeFe) {
    sim.PlaceKey({});
    key.bank2 = kImage2;
    key.bank2[kKeyTypeByte] = 0xFE;
    key.bank3 = Filled(0x77);
    key.bank3Alt = kImage3Alt;
    // With key type 0xFE the encoder takes bank 3 from bank3Alt, so the 0x77 fill of bank3 must
    // not appear in the written key.
    ASSERT_EQ(manager.WriteKey(2500, 500, 0, &key), 1);
    EXPECT_EQ((*sim.Key())[3], kWire);
    EXPECT_EQ((*sim.Key())[2][7], 0xFE);
}

TEST_F(ModbusCommands, ConfigurationKeyWriteExchangesBytesOfBanksFourToSeven) {
    sim.PlaceKey({});
    for (int b = 2; b <= 7; ++b) {
        // Maps a bank number to its CTransponderBanks member so the loop can fill banks 2 to 7 by
        // index.
        Bank* areas[8] = {&key.bank0, &key.bank1, &key.bank2, &key.bank3,
                          &key.bank4, &key.bank5, &key.bank6, &key.bank7};
        *areas[b] = Pattern(b);
    }
    // Only banks 2 and 3 go out with their pairs exchanged; banks 4 to 7 go out as given, and bank
    // 0 holds the zeros set by PlaceKey({}).
    ASSERT_EQ(manager.WriteConfigurationKey(2500, 100, &key), 1);
    const auto written = *sim.Key();
    EXPECT_EQ(written[2], PairsExchanged(Pattern(2)));
    EXPECT_EQ(written[3], PairsExchanged(Pattern(3)));
    for (int b = 4; b <= 7; ++b) {
        EXPECT_EQ(written[b], Pattern(b)) << b;
    }
    EXPECT_EQ(written[0], Filled(0));
}

TEST_F(ModbusCommands, ProbeKeyAsksForBankTwoAndKeepsNothing) {
    PlaceWireKey();
    // A probe runs only bank 2's command (select, coil, one poll, result) and reads no data
    // registers.
    ASSERT_EQ(manager.ProbeKey(2500, 100), 1);
    EXPECT_EQ(
        Requests(),
        (std::vector<Wire>{{6, 0x800C, 2}, {5, 0x000E, 0xFF00}, {1, 0x000E, 1}, {3, 0x8003, 1}}));

    sim.RemoveKey(); // the reader reports 0x0000: no key in its field
    // With no key the result register reads 0x0000, and ProbeKey returns 0.
    EXPECT_EQ(manager.ProbeKey(2500, 100), 0);
}

TEST_F(ModbusCommands, CoilClearedAfterSomePolls) {
    PlaceWireKey();
    sim.SetCommandCompletion(CommandCompletion::AfterPolls, 3);
    // The reader keeps coil 0x000E set for three polls, so the manager polls exactly three times
    // before it reads the result.
    ASSERT_EQ(manager.ProbeKey(1000, 5), 1);
    EXPECT_EQ(Count(Requests(), Wire{1, 0x000E, 1}), 3);
}

TEST_F(ModbusCommands, ProbeKeyGivesUpWhenThePausesPassTheTimeOut) {
    PlaceWireKey();
    sim.SetCommandCompletion(CommandCompletion::Never);
    // Poll, then pause while set: reads after 0, 10, ... 50 ms of pauses, then 60 > 50.
    EXPECT_EQ(manager.ProbeKey(50, 10), 0);
    const auto requests = Requests();
    // The six polls come after 0, 10, 20, 30, 40 and 50 ms of pauses, and the result register is
    // never read.
    EXPECT_EQ(Count(requests, Wire{1, 0x000E, 1}), 6);
    EXPECT_EQ(Count(requests, Wire{3, 0x8003, 1}), 0);
}

TEST_F(ModbusCommands, FailedPollEndsKeyCommandsButNotStoreSettings) {
    PlaceWireKey();
    sim.SetCommandCompletion(CommandCompletion::AfterPolls, 7);
    sim.InjectFault(ModbusFault::DropReply, 5, 2); // the first poll (all its attempts)
    // Index 2 is the first poll, after the bank select and the coil write; once all its attempts
    // fail, ProbeKey returns 0 without polling again, which leaves five poll requests.
    EXPECT_EQ(manager.ProbeKey(1000, 5), 0);
    EXPECT_EQ(Count(Requests(), Wire{1, 0x000E, 1}), 5);

    sim.ClearRequests();
    sim.InjectFault(ModbusFault::DropReply, 5, 1);
    // Index 1 is the first poll of store coil 0x0003; StoreSettings carries on past the dropped
    // attempts, polls seven times in all and runs the command once.
    EXPECT_EQ(manager.StoreSettings(1000, 5), 1);
    EXPECT_EQ(Count(Requests(), Wire{1, 0x0003, 1}), 7);
    EXPECT_EQ(sim.CommandCount(0x0003), 1);
}

TEST_F(ModbusCommands, StoreSettingsNeedsTheSuccessResult) {
    // StoreSettings sets coil 0x0003, polls it and reads the result in 0x8003, with no register
    // written first.
    ASSERT_EQ(manager.StoreSettings(2500, 5), 1);
    EXPECT_EQ(Requests(), (std::vector<Wire>{{5, 0x0003, 0xFF00}, {1, 0x0003, 1}, {3, 0x8003, 1}}));

    sim.ForceCommandResult(0x0000);
    // A result of 0x0000 fails the call even though the coil was cleared.
    EXPECT_EQ(manager.StoreSettings(2500, 5), 0);

    sim.ForceCommandResult(std::nullopt);
    sim.SetCommandCompletion(CommandCompletion::Never);
    sim.ClearRequests();
    // One pause first, then poll and pause while set until the pauses pass 40 ms.
    EXPECT_EQ(manager.StoreSettings(40, 10), 0);
    // The five polls come after 10, 20, 30, 40 and 50 ms of pauses; 50 passes 40, so the call
    // returns 0.
    EXPECT_EQ(Count(Requests(), Wire{1, 0x0003, 1}), 5);
}

TEST_F(ModbusCommands, BlackListAddReadDelete) {
    // The serial goes out high word first to 0x8005, then low word to 0x8004, before command coil
    // 0x0000 runs.
    ASSERT_EQ(manager.WriteBlackListEntry(1, 0x11112222, 500, 10), 1);
    EXPECT_EQ(Requests(), (std::vector<Wire>{{6, 0x8005, 0x1111},
                                             {6, 0x8004, 0x2222},
                                             {5, 0x0000, 0xFF00},
                                             {1, 0x0000, 1},
                                             {3, 0x8003, 1}}));
    ASSERT_EQ(manager.WriteBlackListEntry(77, 0x33334444, 500, 10), 1); // entry number ignored
    // Each write appends to the reader's list in call order.
    EXPECT_EQ(sim.BlackList(), (std::vector<std::uint32_t>{0x11112222, 0x33334444}));

    sim.ClearRequests();
    std::uint32_t serial = 0;
    // A read selects the index in 0x8006, runs coil 0x0002 and reads two registers from 0x8004;
    // index 1 is the second entry.
    ASSERT_EQ(manager.ReadBlackListEntry(1, &serial, 500, 10), 1);
    EXPECT_EQ(serial, 0x33334444u);
    EXPECT_EQ(
        Requests(),
        (std::vector<Wire>{
            {6, 0x8006, 1}, {5, 0x0002, 0xFF00}, {1, 0x0002, 1}, {3, 0x8003, 1}, {3, 0x8004, 2}}));
    // Index 2 lies past the two entries: the reader answers 0xFFFFFFFF and the call still returns
    // 1.
    ASSERT_EQ(manager.ReadBlackListEntry(2, &serial, 500, 10), 1);
    EXPECT_EQ(serial, 0xFFFFFFFFu); // the end of the list

    const std::uint32_t serials[] = {0x11112222, 0x33334444};
    // This delete removes only 0x11112222 from the reader's list.
    ASSERT_EQ(manager.DeleteBlackListEntry(1, serials, 2, 500, 10), 1);
    EXPECT_EQ(sim.BlackList(), (std::vector<std::uint32_t>{0x33334444}));
    // The reader answers 0x0000 for a serial it does not hold.
    EXPECT_EQ(manager.DeleteBlackListEntry(1, serials, 2, 500, 10), 0);
    EXPECT_EQ(manager.DeleteBlackListEntry(1, nullptr, 2, 500, 10), 0);
}

TEST_F(ModbusCommands, BlackListReadFailureLeavesTheSerial) {
    sim.SetBlackList({0xABCDEF01});
    // A forced result of 0x0001 makes the read return 0, and serial keeps its 42.
    sim.ForceCommandResult(0x0001);
    std::uint32_t serial = 42;
    EXPECT_EQ(manager.ReadBlackListEntry(0, &serial, 500, 10), 0);
    EXPECT_EQ(serial, 42u);

    sim.ForceCommandResult(std::nullopt);
    sim.SetCommandCompletion(CommandCompletion::Never);
    const std::uint32_t serials[] = {0xABCDEF01};
    // With the coil never cleared, the 30 ms time-out ends the delete with 0 and the list is
    // unchanged.
    EXPECT_EQ(manager.DeleteBlackListEntry(1, serials, 1, 30, 10), 0);
    EXPECT_EQ(sim.BlackList(), (std::vector<std::uint32_t>{0xABCDEF01}));
}

} // namespace
