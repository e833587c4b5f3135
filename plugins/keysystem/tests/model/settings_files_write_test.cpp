// The mode, price and validator settings files (.tlm, .tlp, .tlv) carry what the pages read:
// the pages read from a reader, saved, then loaded into the pages of the same reader read anew
// and written, give the reader the same memory, byte for byte, as the pages written straight
// after the read. Both reader kinds, each mode whose pages write, through the real serial layer.
#include "legacy_fixture.h"
#include "modbus_fixture.h"
#include "reader_memory.h"

#include "model/ModeModel.h"
#include "model/PollCycle.h"
#include "model/PriceModel.h"
#include "model/ReaderInfo.h"
#include "model/ReaderModels.h"
#include "model/ReaderOperations.h"
#include "model/ValidatorModel.h"
#include "protocol/LegacyCommands.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace tolvane;
using reader_memory::Memory;

const std::vector<PageSlot> kPages{PageSlot::Mode, PageSlot::Price, PageSlot::Validators};

// The window's reader pages on `reader`, read.
std::unique_ptr<CReaderModels> ReadPages(CProtocolManager& manager, const ReaderContext& reader) {
    auto models = std::make_unique<CReaderModels>();
    auto mode = std::make_unique<CModeDialogModel>();
    mode->SetCurrencyNames(std::vector<std::string>{"EUR", "USD", "GBP", "CHF", "SEK", "DKK"});
    models->Add(std::move(mode));
    models->Add(std::make_unique<CPriceDialogModel>());
    models->Add(std::make_unique<CValidatorDialogModel>());
    models->SetReader(reader);
    EXPECT_TRUE(models->ReadAllFromDevice(manager));
    return models;
}

// Writes the pages as "Write M / P / V" does, with nothing refused.
void Write(CProtocolManager& manager, CReaderModels& models) {
    const WriteAllResult result = WriteAll(manager, models, kPages);
    EXPECT_FALSE(result.refused.has_value());
    EXPECT_TRUE(result.failed.empty());
}

// The same pages through their files: saved after the read, loaded into the pages read anew (as
// the pages load them, the mode page's values handed over), written.
void SaveLoadWrite(CProtocolManager& manager, const ReaderContext& reader,
                   const std::function<void()>& putBack) {
    testsupport::TempDir dir;
    const std::string mode = dir.File("m.tlm"), price = dir.File("p.tlp"),
                      validators = dir.File("v.tlv");
    {
        const auto saved = ReadPages(manager, reader);
        std::string error;
        ASSERT_TRUE(static_cast<CModeDialogModel*>(saved->Mode())->SaveSettingsFile(mode, &error))
            << error;
        ASSERT_TRUE(
            static_cast<CPriceDialogModel*>(saved->Price())->SaveSettingsFile(price, &error))
            << error;
        ASSERT_TRUE(static_cast<CValidatorDialogModel*>(saved->Validators())
                        ->SaveSettingsFile(validators, &error))
            << error;
    }
    putBack();
    const auto loaded = ReadPages(manager, reader);
    ASSERT_TRUE(loaded->Mode()->LoadSettingsFile(mode));
    loaded->HandOverModeValues(true);
    ASSERT_TRUE(loaded->Price()->LoadSettingsFile(price));
    ASSERT_TRUE(loaded->Validators()->LoadSettingsFile(validators));
    Write(manager, *loaded);
}

// The reader's memory after the pages' direct write, against that after save, load and write,
// each from the reader as it was.
template <typename Sim>
void ExpectFilesGiveTheDirectWrite(CProtocolManager& manager, const ReaderContext& reader,
                                   Sim& sim) {
    constexpr bool legacy = std::is_same_v<Sim, devsim::LegacyReaderSim>;
    const auto memory = [&] {
        if constexpr (legacy) {
            return reader_memory::LegacyMemory(sim);
        } else {
            return reader_memory::ModBusMemory(sim);
        }
    };
    const Memory original = memory();
    const auto restore = [&] {
        if constexpr (legacy) {
            reader_memory::RestoreLegacy(sim, original);
        } else {
            reader_memory::RestoreModBus(sim, original);
        }
    };
    Write(manager, *ReadPages(manager, reader));
    const Memory direct = memory();
    restore();
    SaveLoadWrite(manager, reader, restore);
    EXPECT_EQ(reader_memory::Differences(direct, memory()), "");
}

ReaderContext Context(std::uint8_t kind, std::uint16_t mode, CProtocolManager& manager) {
    ReaderIdentity identity;
    EXPECT_TRUE(ReadReaderIdentity(manager, identity));
    ReloadResult reader;
    reader.identity = identity;
    reader.identityOk = true;
    reader.extendedReader = IsExtendedReader(kind, identity.firmware, identity.bugfix);
    reader.sizes = DecideReaderSizes(kind, reader.extendedReader, mode, manager);
    return MakeReaderContext(kind, reader);
}

class LegacyFilesWrite : public legacy_test::LegacyReaderTest,
                         public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(LegacyFilesWrite, GiveTheReaderWhatTheDirectWriteGives) {
    ASSERT_TRUE(port.SetReadTimeouts(500, 10, 1000));
    sim.SetIdentity(static_cast<std::uint8_t>(GetParam()), 2, 49, 0x3E6F);
    sim.SetExtended(false);
    sim.SeedDemo();
    sim.SetRecord(legacy_cmd::kReadCurrency, {5, 2});
    const ReaderContext reader = Context(kDeviceLegacy, GetParam(), manager);
    ExpectFilesGiveTheDirectWrite(manager, reader, sim);
}

INSTANTIATE_TEST_SUITE_P(Modes, LegacyFilesWrite,
                         ::testing::Values(std::uint16_t{kModeExecutive},
                                           std::uint16_t{kLegacyModeParallelMono},
                                           std::uint16_t{kLegacyModeMdb},
                                           std::uint16_t{kLegacyModeParallelMulti}));

class ModBusFilesWrite : public modbus_test::ModbusReaderTest,
                         public ::testing::WithParamInterface<std::uint16_t> {};

TEST_P(ModBusFilesWrite, GiveTheReaderWhatTheDirectWriteGives) {
    sim.SeedDemo();
    sim.SetRegister(reader_map::kFirmware, 0x0207);
    sim.SetRegister(reader_map::kBugfix, 0x0105);
    sim.SetRegister(reader_map::kOperatingMode, GetParam());
    sim.SetRegister(reader_map::kCurrency, 0x0205);
    const ReaderContext reader = Context(kDeviceModBus, GetParam(), manager);
    ExpectFilesGiveTheDirectWrite(manager, reader, sim);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModBusFilesWrite,
                         ::testing::Values(std::uint16_t{kModeExecutive},
                                           std::uint16_t{kModBusModeMdb},
                                           std::uint16_t{kModBusModeOrvanta}));

// A base value whose decimals end in zeros (0.50 at 2 decimals, 10.0 at 1) keeps its decimals
// through the file, and the amounts in reader units keep their amount: the loaded pages give the
// reader what the direct write gives, at every decimals the page takes.
struct TrailingZerosCase {
    std::uint8_t decimals;
    std::uint16_t baseUnits;
};

std::vector<TrailingZerosCase> TrailingZerosCases() {
    std::vector<TrailingZerosCase> cases;
    for (std::uint8_t d = 0; d <= 3; ++d) {
        // 0.5, 1 and 10 at d decimals, and the smallest unit.
        std::uint16_t scale = 1;
        for (std::uint8_t i = 0; i < d; ++i) {
            scale = static_cast<std::uint16_t>(scale * 10);
        }
        if (d > 0) {
            cases.push_back({d, static_cast<std::uint16_t>(scale / 2)});
        }
        cases.push_back({d, scale});
        cases.push_back({d, static_cast<std::uint16_t>(scale * 10)});
        if (d > 0) {
            cases.push_back({d, 1});
        }
    }
    return cases;
}

std::string TrailingZerosName(const ::testing::TestParamInfo<TrailingZerosCase>& info) {
    return "Base" + std::to_string(info.param.baseUnits) + "At" +
           std::to_string(info.param.decimals) + "Decimals";
}

class LegacyBaseTrailingZeros : public legacy_test::LegacyReaderTest,
                                public ::testing::WithParamInterface<TrailingZerosCase> {};

TEST_P(LegacyBaseTrailingZeros, SaveLoadWriteGivesTheDirectWrite) {
    ASSERT_TRUE(port.SetReadTimeouts(500, 10, 1000));
    // Parallel mono-price: the mode whose write carries every amount of the file.
    {
        const std::uint16_t mode = kLegacyModeParallelMono;
        sim.SetIdentity(static_cast<std::uint8_t>(mode), 2, 49, 0x3E6F);
        sim.SetExtended(false);
        sim.SeedDemo();
        sim.SetRecord(legacy_cmd::kReadCurrency, {5, GetParam().decimals});
        sim.SetWord(legacy_cmd::kReadBaseValue, GetParam().baseUnits);
        sim.SetWord(legacy_cmd::kReadMaxRecharge, 5005);
        sim.SetWord(legacy_cmd::kReadRechargeUnit, 1005);
        sim.SetEntryWord(legacy_cmd::kReadPrice, 1, 2505);
        const ReaderContext reader = Context(kDeviceLegacy, mode, manager);
        ExpectFilesGiveTheDirectWrite(manager, reader, sim);
    }
}

// The slower reader takes the cases whose base value ends in zeros only.
std::vector<TrailingZerosCase> WithTrailingZeros() {
    std::vector<TrailingZerosCase> cases;
    for (const TrailingZerosCase& c : TrailingZerosCases()) {
        if (c.decimals > 0 && c.baseUnits % 10 == 0) {
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Decimals, LegacyBaseTrailingZeros,
                         ::testing::ValuesIn(WithTrailingZeros()), TrailingZerosName);

class ModBusBaseTrailingZeros : public modbus_test::ModbusReaderTest,
                                public ::testing::WithParamInterface<TrailingZerosCase> {};

TEST_P(ModBusBaseTrailingZeros, SaveLoadWriteGivesTheDirectWrite) {
    sim.SeedDemo();
    sim.SetRegister(reader_map::kFirmware, 0x0207);
    sim.SetRegister(reader_map::kBugfix, 0x0105);
    sim.SetRegister(reader_map::kOperatingMode, kModBusModeMdb);
    sim.SetRegister(reader_map::kCurrency,
                    static_cast<std::uint16_t>(GetParam().decimals << 8 | 5));
    sim.SetRegister(reader_map::kBaseValue, GetParam().baseUnits);
    sim.SetRegister(reader_map::kMaxRecharge, 5005);
    sim.SetRegister(reader_map::kRechargeUnit, 1005);
    sim.SetRegister(reader_map::kBailValue, 105);
    const ReaderContext reader = Context(kDeviceModBus, kModBusModeMdb, manager);
    ExpectFilesGiveTheDirectWrite(manager, reader, sim);
}

INSTANTIATE_TEST_SUITE_P(Decimals, ModBusBaseTrailingZeros,
                         ::testing::ValuesIn(TrailingZerosCases()), TrailingZerosName);

} // namespace
