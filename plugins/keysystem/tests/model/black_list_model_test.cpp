// The black-list page's model against both reader simulators: Read List's stop rules, and
// Add, Delete, Empty and Write Whole List leaving the reader's list as the page says; the
// buttons each step leaves enabled; a capacity that shrinks.
#include "legacy_fixture.h"
#include "modbus_fixture.h"

#include "files/BlackListFile.h"
#include "model/BlackListModel.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderInfo.h"
#include "protocol/LegacyCommands.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using tolvane::BlackListButtons;
using tolvane::CBlackListModel;
using Serials = std::vector<std::uint32_t>;

constexpr std::chrono::milliseconds kNoPause{0};

ReaderContext Context(std::uint8_t kind, std::uint32_t columns) {
    ReaderContext context;
    context.deviceKind = kind;
    context.blackListColumns = columns;
    return context;
}

// Loads a list file with `text` into `model`.
bool LoadText(CBlackListModel& model, const std::string& text) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("list.txt"), text);
    return model.LoadFile(dir.File("list.txt")).Ok();
}

// Add, delete and empty, the same on both readers: the reader's list follows each step.
template <class Sim> void AddDeleteEmpty(CProtocolManager& manager, Sim& sim, std::uint8_t kind) {
    CBlackListModel model;
    model.SetReader(Context(kind, 1));
    sim.SetBlackList({});
    model.ReadList(manager, kNoPause);
    EXPECT_EQ(model.EntryCount(), 0u);
    EXPECT_FALSE(model.Buttons().del);
    EXPECT_FALSE(model.Buttons().empty);
    EXPECT_EQ(model.ChooseDelete(1, 1).messageId, tolvane::kIdsBlackListEmpty);
    EXPECT_EQ(model.CheckEmpty(), tolvane::kIdsBlackListEmpty);

    for (std::uint32_t serial : {0x80000001u, 42u, 77u}) {
        ASSERT_EQ(model.CheckAdd(), 0u);
        model.AddSerial(manager, serial);
    }
    EXPECT_EQ(sim.BlackList(), (Serials{0x80000001u, 42, 77}));
    EXPECT_EQ(model.Serials(), sim.BlackList());
    EXPECT_TRUE(model.Buttons().del);
    EXPECT_TRUE(model.Buttons().empty);
    EXPECT_FALSE(model.Buttons().write);

    // The focus on an empty cell, on a header, then on the second serial.
    EXPECT_EQ(model.ChooseDelete(4, 1).position, 0u);
    EXPECT_EQ(model.ChooseDelete(4, 1).messageId, 0u);
    EXPECT_EQ(model.ChooseDelete(0, 1).messageId, tolvane::kIdsSelectSerialFirst);
    EXPECT_EQ(model.ChooseDelete(2, -1).messageId, tolvane::kIdsSelectSerialFirst);
    const auto choice = model.ChooseDelete(2, 1);
    ASSERT_EQ(choice.position, 2u);
    model.DeleteSerial(manager, choice.position);
    EXPECT_EQ(sim.BlackList(), (Serials{0x80000001u, 77}));
    EXPECT_EQ(model.Serials(), sim.BlackList());
    EXPECT_FALSE(model.ListChanged());
    EXPECT_EQ(model.NotWritten(), 0u);

    model.EmptyList(manager);
    EXPECT_EQ(sim.BlackList(), Serials{});
    EXPECT_EQ(model.EntryCount(), 0u);
    BlackListButtons afterEmpty{/*add*/ true, false, true, false, true, false, false};
    EXPECT_EQ(model.Buttons(), afterEmpty);
}

class ModbusBlackList : public modbus_test::ModbusReaderTest {};
class LegacyBlackList : public legacy_test::LegacyReaderTest {};

TEST_F(ModbusBlackList, AddDeleteEmpty) {
    AddDeleteEmpty(manager, sim, kDeviceModBus);
}

TEST_F(LegacyBlackList, AddDeleteEmpty) {
    AddDeleteEmpty(manager, sim, kDeviceLegacy);
}

TEST_F(ModbusBlackList, FiveColumnsWhateverTheWindowSaysAndEndMarkStopsTheRead) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceModBus, 10));
    EXPECT_EQ(model.Columns(), 5u);
    EXPECT_EQ(model.Capacity(), 100u);
    sim.SetBlackList({5, 0, 6});
    model.ReadList(manager, kNoPause);
    // 0 is a serial on a ModBus reader; its list ends at 0xFFFFFFFF.
    EXPECT_EQ(model.Serials(), (Serials{5, 0, 6}));
    EXPECT_EQ(model.CheckSerial(0xFFFFFFFFu), tolvane::kIdsSerialIsEndMark);
    EXPECT_EQ(model.CheckSerial(0xFFFFFFFEu), 0u);
}

TEST_F(LegacyBlackList, ReadStopsAtZeroAndAtCapacity) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    sim.SetBlackList({0xFFFFFFFFu, 9});
    model.ReadList(manager, kNoPause);
    EXPECT_EQ(model.Serials(), (Serials{0xFFFFFFFFu, 9})); // stops at the 0 after them
    EXPECT_EQ(model.CheckSerial(0xFFFFFFFFu), 0u);

    Serials many;
    for (std::uint32_t i = 1; i <= 25; ++i) {
        many.push_back(1000 + i);
    }
    sim.SetBlackList(many);
    sim.ClearExchanges();
    model.ReadList(manager, kNoPause);
    EXPECT_EQ(model.Serials(), Serials(many.begin(), many.begin() + 20));
    EXPECT_EQ(sim.Commands(), std::vector<std::uint8_t>(20, tolvane::legacy_cmd::kReadBlackList));
    // A one-column reader refuses the 21st serial.
    EXPECT_EQ(model.CheckAdd(), tolvane::kIdsBlackListFull);
    EXPECT_FALSE(model.Buttons().write);
}

// A read that fails after three of eight entries, the same on both readers: the three are no
// list. Add, Delete and Empty are refused with the read-failure message, and an Add that reaches
// the reader all the same writes nothing, until a read completes.
template <class Sim, class ClearFault>
void FailedReadIsNoList(CProtocolManager& manager, Sim& sim, std::uint8_t kind,
                        ClearFault clearFault) {
    const Serials serials{501, 502, 503, 504, 505, 506, 507, 508};
    CBlackListModel model;
    model.SetReader(Context(kind, 1));
    model.ReadList(manager, kNoPause);
    EXPECT_EQ(model.Serials(), Serials{});
    EXPECT_EQ(model.Buttons(), (BlackListButtons{false, false, true, false, true, false, false}));
    EXPECT_EQ(model.CheckAdd(), tolvane::kIdsErrorReadingDevice);
    EXPECT_EQ(model.ChooseDelete(1, 1).messageId, tolvane::kIdsErrorReadingDevice);
    EXPECT_EQ(model.ChooseDelete(1, 1).position, 0u);
    EXPECT_EQ(model.CheckEmpty(), tolvane::kIdsErrorReadingDevice);

    model.AddSerial(manager, 9999);
    EXPECT_EQ(sim.BlackList(), serials);
    model.AfterAddOrDelete(); // a refusal keeps the failed read's buttons
    EXPECT_EQ(model.Buttons(), (BlackListButtons{false, false, true, false, true, false, false}));

    clearFault();
    model.ReadList(manager, kNoPause);
    EXPECT_EQ(model.Serials(), serials);
    ASSERT_EQ(model.CheckAdd(), 0u);
    model.AddSerial(manager, 9999);
    Serials added = serials;
    added.push_back(9999);
    EXPECT_EQ(sim.BlackList(), added);
    EXPECT_EQ(model.Serials(), added);
}

TEST_F(ModbusBlackList, ReadFailingPartWayIsNoList) {
    sim.SetBlackList({501, 502, 503, 504, 505, 506, 507, 508});
    sim.ForceCommandResult(devsim::modbus_reader::kResultFailed,
                           devsim::modbus_reader::Command::ReadBlackList, 3);
    FailedReadIsNoList(manager, sim, kDeviceModBus, [&] { sim.ForceCommandResult(std::nullopt); });
}

TEST_F(LegacyBlackList, ReadFailingPartWayIsNoList) {
    sim.SetBlackList({501, 502, 503, 504, 505, 506, 507, 508});
    sim.InjectFault(legacy_test::LegacyFault::Silence, devsim::LegacyReaderSim::kAlways,
                    tolvane::legacy_cmd::kReadBlackList, 3);
    FailedReadIsNoList(manager, sim, kDeviceLegacy, [&] { sim.ClearFaults(); });
}

// A legacy reader stores a serial at the position it is given: when its list grew since the
// page read it (a configuration key, another tool), Add writes nothing over the new entry and
// reads the list again.
TEST_F(LegacyBlackList, AddWritesNothingOverAnEntryAddedSinceTheRead) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    sim.SetBlackList({501, 502, 503});
    model.ReadList(manager, kNoPause);
    ASSERT_EQ(model.CheckAdd(), 0u);
    sim.SetBlackList({501, 502, 503, 504});
    model.AddSerial(manager, 9999);
    EXPECT_EQ(sim.BlackList(), (Serials{501, 502, 503, 504}));
    EXPECT_EQ(model.Serials(), sim.BlackList());
}

// A legacy reader's list that changed between the page's read and Add or Delete: the page's
// copy is stale, so nothing is written (Delete would move the page's entries down over the
// reader's, Add would store after an end the reader has moved), and the list is read again.
struct StaleCase {
    const char* name;
    Serials read;       // the reader's list when the page read it
    Serials now;        // the reader's list when the button's work starts
    int deletePosition; // 0: Add 9999
};

class LegacyStaleList : public legacy_test::LegacyReaderTest,
                        public ::testing::WithParamInterface<StaleCase> {};

TEST_P(LegacyStaleList, WritesNothingAndReadsTheListAgain) {
    const StaleCase& c = GetParam();
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    sim.SetBlackList(c.read);
    model.ReadList(manager, kNoPause);
    ASSERT_EQ(model.Serials(), c.read);
    sim.SetBlackList(c.now);
    sim.ClearExchanges();
    if (c.deletePosition == 0) {
        ASSERT_EQ(model.CheckAdd(), 0u);
        model.AddSerial(manager, 9999);
    } else {
        model.DeleteSerial(manager, static_cast<std::uint8_t>(c.deletePosition));
    }
    EXPECT_EQ(sim.BlackList(), c.now);
    for (int i = 0; i < devsim::LegacyReaderSim::kBlackListEntries; ++i) {
        EXPECT_NE(sim.EntryLong(tolvane::legacy_cmd::kReadBlackList, i), 9999u) << i;
    }
    for (const devsim::LegacyExchange& e : sim.Exchanges()) {
        EXPECT_NE(e.command, tolvane::legacy_cmd::kWriteBlackList);
    }
    EXPECT_EQ(model.Serials(), c.now);
    EXPECT_TRUE(model.ListChanged());
    EXPECT_EQ(model.NotWritten(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LegacyStaleList,
    ::testing::Values(
        StaleCase{"DeleteAfterTheReaderGainedAnEntry", {501, 502, 503}, {501, 502, 503, 504}, 2},
        StaleCase{"DeleteAfterTheReaderLostAnEntry", {501, 502, 503}, {501, 503}, 3},
        StaleCase{"DeleteAfterAnEntryWasReplaced", {501, 502, 503}, {501, 602, 503}, 1},
        StaleCase{"AddAfterTheReaderLostEntries", {501, 502, 503}, {501}, 0},
        StaleCase{"AddAfterAnEntryWasReplaced", {501, 502, 503}, {501, 502, 603}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The list cannot be read again before Delete: nothing is written, and the page says the
// reader could not be read (not that the list changed).
TEST_F(LegacyBlackList, DeleteWritesNothingWhenTheListCannotBeReadAgain) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    sim.SetBlackList({501, 502, 503});
    model.ReadList(manager, kNoPause);
    sim.InjectFault(legacy_test::LegacyFault::Silence, 1, tolvane::legacy_cmd::kReadBlackList);
    sim.ClearExchanges();
    model.DeleteSerial(manager, 2);
    EXPECT_EQ(sim.BlackList(), (Serials{501, 502, 503}));
    for (const devsim::LegacyExchange& e : sim.Exchanges()) {
        EXPECT_NE(e.command, tolvane::legacy_cmd::kWriteBlackList);
    }
    EXPECT_TRUE(model.ReadFailed());
    EXPECT_FALSE(model.ListChanged());
    EXPECT_EQ(model.Serials(), (Serials{501, 502, 503})) << "the read that follows shows it";
    model.ClearReport();
    EXPECT_FALSE(model.ReadFailed());
}

// Write Whole List onto a ModBus reader without room for every serial: the reader takes what
// fits, and the page learns how many it refused.
TEST_F(ModbusBlackList, WriteWholeListPastTheReadersRoomCountsWhatWasNotWritten) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceModBus, 5));
    sim.SetBlackList({1, 2, 3, 4});
    std::string text = "100\r\n";
    for (int i = 1; i <= 100; ++i) {
        text += std::to_string(5000 + i) + "\r\n";
    }
    ASSERT_TRUE(LoadText(model, text));
    model.WriteWholeList(manager);
    ASSERT_EQ(sim.BlackList().size(), 100u);
    EXPECT_EQ(sim.BlackList()[4], 5001u);
    EXPECT_EQ(sim.BlackList().back(), 5096u);
    EXPECT_EQ(model.Serials(), sim.BlackList());
    EXPECT_EQ(model.NotWritten(), 4u);
    EXPECT_EQ(model.WriteAttempts(), 100u);
    model.ClearReport();
    // A list that fits: nothing refused.
    sim.SetBlackList({});
    model.WriteWholeList(manager);
    EXPECT_EQ(model.NotWritten(), 0u);
    EXPECT_FALSE(model.ListChanged());
}

TEST_F(LegacyBlackList, ListLoadedFromAFileIsNotTheReaders) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    sim.SetBlackList({1, 2, 3});
    ASSERT_TRUE(LoadText(model, "1\r\n7\r\n"));
    // Positions in the file's list are none of the reader's.
    EXPECT_EQ(model.CheckAdd(), tolvane::kIdsErrorReadingDevice);
    EXPECT_EQ(model.ChooseDelete(1, 1).messageId, tolvane::kIdsErrorReadingDevice);
    EXPECT_EQ(model.CheckEmpty(), tolvane::kIdsErrorReadingDevice);
    model.AddSerial(manager, 9999);
    EXPECT_EQ(sim.BlackList(), (Serials{1, 2, 3}));
}

TEST_F(LegacyBlackList, LoadedListWrittenWholeKeepsTheReadersLaterEntries) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    sim.SetBlackList({1, 2, 3, 4});
    ASSERT_TRUE(LoadText(model, "2\r\n7\r\n8\r\n"));
    EXPECT_EQ(model.Buttons(), (BlackListButtons{false, false, true, false, true, false, true}));
    model.WriteWholeList(manager);
    EXPECT_EQ(sim.BlackList(), (Serials{7, 8, 3, 4}));
    EXPECT_EQ(model.Serials(), sim.BlackList());
    EXPECT_EQ(model.Buttons(), (BlackListButtons{true, true, true, true, true, false, false}));
}

TEST_F(ModbusBlackList, LoadedListWrittenWholeIsAdded) {
    CBlackListModel model;
    model.SetReader(Context(kDeviceModBus, 5));
    sim.SetBlackList({1});
    ASSERT_TRUE(LoadText(model, "2\r\n7\r\n2147483648\r\n"));
    model.WriteWholeList(manager);
    EXPECT_EQ(sim.BlackList(), (Serials{1, 7, 2147483648u}));
    EXPECT_EQ(model.Serials(), sim.BlackList());
}

// The page's one field, the serial, at its bounds on each reader: a serial Add takes reaches the
// reader, is read back, saved, loaded and written whole onto an emptied reader, which then holds
// the same list as after the Add; a serial Add refuses (the reader's own list end mark, and 0,
// which the entry dialog's range already keeps out) is refused by Load too.
template <class Sim> void SerialsGoRound(CProtocolManager& manager, Sim& sim, std::uint8_t kind) {
    const std::uint32_t endMark = kind == kDeviceModBus ? 0xFFFFFFFFu : 0u;
    for (const std::uint32_t serial :
         {1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0u}) {
        SCOPED_TRACE("serial " + std::to_string(serial));
        testsupport::TempDir dir;
        const std::string path = dir.File("list.txt");
        CBlackListModel model;
        model.SetReader(Context(kind, 1));
        const bool taken = serial != 0 && serial != endMark;
        EXPECT_EQ(model.CheckSerial(serial) == 0, taken);
        if (!taken) {
            testsupport::WriteWholeFile(path, tolvane::FormatBlackListFile({42, serial}));
            const auto content = model.LoadFile(path);
            EXPECT_EQ(content.error, tolvane::BlackListFileError::BadSerial);
            EXPECT_EQ(content.line, 3u);
            continue;
        }
        sim.SetBlackList({42});
        model.ReadList(manager, kNoPause);
        model.AddSerial(manager, serial);
        const Serials added = sim.BlackList();
        EXPECT_EQ(added, (Serials{42, serial}));
        EXPECT_EQ(model.Serials(), added);
        ASSERT_TRUE(model.SaveFile(path, nullptr));

        CBlackListModel loaded;
        loaded.SetReader(Context(kind, 1));
        const auto content = loaded.LoadFile(path);
        ASSERT_TRUE(content.Ok()) << "refused at line " << content.line;
        EXPECT_EQ(loaded.Serials(), added);
        sim.SetBlackList({});
        loaded.WriteWholeList(manager);
        EXPECT_EQ(sim.BlackList(), added);
        EXPECT_EQ(loaded.NotWritten(), 0u);
    }
}

TEST_F(ModbusBlackList, EachSerialAddTakesIsSavedLoadedAndWrittenBackWhole) {
    SerialsGoRound(manager, sim, kDeviceModBus);
}

TEST_F(LegacyBlackList, EachSerialAddTakesIsSavedLoadedAndWrittenBackWhole) {
    SerialsGoRound(manager, sim, kDeviceLegacy);
}

// A legacy reader's list read, saved, loaded and written whole onto the same reader: every one of
// the reader's entries stays as it was, those the page does not show too (after the list's end
// mark, beyond the page's capacity).
TEST_F(LegacyBlackList, ASavedListWrittenBackOntoItsReaderChangesNoEntry) {
    constexpr int kEntries = devsim::LegacyReaderSim::kBlackListEntries;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> entries; // from entry 0; the rest 0
        std::uint32_t columns;
    };
    std::vector<std::uint32_t> full;
    for (std::uint32_t i = 1; i <= 25; ++i) {
        full.push_back(0xFFFFFFF0u + i % 16 + (i << 8));
    }
    const Case cases[] = {
        {"entries after the end mark", {5, 0x80000000u, 0xFFFFFFFFu, 0, 77, 0xFFFFFFFFu}, 1},
        {"entries beyond the page's capacity", full, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < kEntries; ++i) {
            sim.SetEntryLong(legacy_cmd::kReadBlackList, i,
                             i < int(c.entries.size()) ? c.entries[std::size_t(i)] : 0);
        }
        std::vector<std::uint32_t> before;
        for (int i = 0; i < kEntries; ++i) {
            before.push_back(sim.EntryLong(legacy_cmd::kReadBlackList, i));
        }
        CBlackListModel model;
        model.SetReader(Context(kDeviceLegacy, c.columns));
        model.ReadList(manager, kNoPause);
        testsupport::TempDir dir;
        ASSERT_TRUE(model.SaveFile(dir.File("list.txt"), nullptr));
        CBlackListModel loaded;
        loaded.SetReader(Context(kDeviceLegacy, c.columns));
        ASSERT_TRUE(loaded.LoadFile(dir.File("list.txt")).Ok());
        loaded.WriteWholeList(manager);
        std::vector<std::uint32_t> after;
        for (int i = 0; i < kEntries; ++i) {
            after.push_back(sim.EntryLong(legacy_cmd::kReadBlackList, i));
        }
        EXPECT_EQ(after, before);
    }
}

// The reply to the command that adds or deletes a serial on a ModBus reader lost, or late past the
// reply time-out: the reader carries the command out once, as on a sound line, and the page shows
// its list (a command sent again would add the serial twice, or delete a second copy). A command
// whose request never reaches the reader, or that the reader refuses, is carried out as on a
// sound line too, or said not taken: never said taken while the reader's list is as before.
TEST_F(ModbusBlackList, AnUnansweredAddOrDeleteIsCarriedOutOnce) {
    enum class Op { Add, Delete, WriteWhole };
    // The command on a reader with 7, 9, 9 listed, `fault` armed once the page read its list;
    // whether the page said the change was taken whole.
    const auto run = [&](Op op, const std::function<void()>& fault) {
        sim.SetBlackList({7, 9, 9});
        CBlackListModel model;
        model.SetReader(Context(kDeviceModBus, 5));
        if (op == Op::WriteWhole) {
            EXPECT_TRUE(LoadText(model, "1\r\n11\r\n"));
        } else {
            model.ReadList(manager, kNoPause);
        }
        sim.ClearRequests();
        fault();
        switch (op) {
        case Op::Add:
            model.AddSerial(manager, 11);
            break;
        case Op::Delete:
            model.DeleteSerial(manager, 2);
            break;
        case Op::WriteWhole:
            model.WriteWholeList(manager);
            break;
        }
        EXPECT_EQ(model.Serials(), sim.BlackList());
        return model.ChangeTakenWhole();
    };
    const char* names[] = {"add", "delete", "write whole list"};
    for (const Op op : {Op::Add, Op::Delete, Op::WriteWhole}) {
        sim.ClearFaults();
        EXPECT_TRUE(run(op, [] {}));
        const Serials sound = sim.BlackList();
        const std::uint16_t coil = op == Op::Delete ? 0x0001 : 0x0000;
        const std::vector<devsim::ModbusRequest> log = sim.Requests();
        const auto command =
            std::find_if(log.begin(), log.end(), [&](const devsim::ModbusRequest& r) {
                return r.function == 5 && r.address == coil;
            });
        ASSERT_NE(command, log.end());
        const struct {
            devsim::ModbusFault fault;
            const char* name;
        } faults[] = {{devsim::ModbusFault::DropReply, ", reply lost"},
                      {devsim::ModbusFault::LateReply, ", reply late"},
                      {devsim::ModbusFault::LostRequest, ", request lost"},
                      {devsim::ModbusFault::ExceptionReply, ", request refused"}};
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(names[int(op)]) + f.name);
            sim.ClearFaults();
            const bool taken = run(
                op, [&] { sim.InjectFault(f.fault, 1, static_cast<int>(command - log.begin())); });
            const bool carriedOut = f.fault == devsim::ModbusFault::DropReply ||
                                    f.fault == devsim::ModbusFault::LateReply;
            if (carriedOut) {
                EXPECT_EQ(sim.BlackList(), sound);
                EXPECT_TRUE(taken);
            } else if (taken) {
                EXPECT_EQ(sim.BlackList(), sound) << "said taken, not carried out";
            }
        }
    }
    sim.ClearFaults();
}

TEST(BlackListModel, RefusedFileChangesNothing) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("bad.txt"), "2\r\n7\r\nseven\r\n");
    CBlackListModel model;
    model.SetReader(Context(kDeviceLegacy, 1));
    const BlackListButtons before = model.Buttons();
    const auto content = model.LoadFile(dir.File("bad.txt"));
    EXPECT_EQ(content.error, tolvane::BlackListFileError::BadSerial);
    EXPECT_EQ(content.line, 3u);
    EXPECT_EQ(model.EntryCount(), 0u);
    EXPECT_EQ(model.Buttons(), before);
}

TEST(BlackListModel, ShrinkingCapacityDropsEntriesBeyondTheGrid) {
    testsupport::TempDir dir;
    std::string text = "30\r\n";
    for (int i = 1; i <= 30; ++i) {
        text += std::to_string(i) + "\r\n";
    }
    testsupport::WriteWholeFile(dir.File("list.txt"), text);
    CBlackListModel model;
    model.SetReader(Context(kDeviceModBus, 5));
    ASSERT_EQ(model.LoadFile(dir.File("list.txt")).serials.size(), 30u);
    model.SetReader(Context(kDeviceLegacy, 1));
    EXPECT_EQ(model.EntryCount(), 20u);
    EXPECT_EQ(model.Serials().back(), 20u);
    EXPECT_EQ(CBlackListModel::RowOf(20), 1u);
    EXPECT_EQ(CBlackListModel::ColumnOf(20), 2u);
    EXPECT_EQ(CBlackListModel::RowOf(19), 20u);
}

} // namespace
