// The reader page's operations on the reader itself, without a window: Init Device against the
// legacy reader simulator through the serial layer, and the production set-up's decimals.
#include "files/ModeFile.h"
#include "keysystem_legacy/legacy_reader_sim.h"
#include "modbus_fixture.h"
#include "model/KeySystemTextIds.h"
#include "model/ModeModel.h"
#include "model/PriceModel.h"
#include "model/ReaderModels.h"
#include "model/ReaderOperations.h"
#include "model/ReaderSession.h"
#include "model/ValidatorModel.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ModBusReaderMap.h"
#include "protocol/ProtocolManager.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"

#include <pluginsupport/RS232Handler.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using devsim::LegacyFault;
using devsim::LegacyReaderSim;
using testing::Contains;
using testing::Not;
namespace legacy_cmd = tolvane::legacy_cmd;

class InitDeviceTest : public ::testing::Test {
protected:
    InitDeviceTest() {
        auto port = std::make_unique<CRS232Handler>();
        port->portIndex = 0; // COM1
        port->baudIndex = 0; // 9600
        port->readIntervalTimeout = 100;
        port->readTotalTimeoutMultiplier = 10;
        port->readTotalTimeoutConstant = 100;
        EXPECT_TRUE(port->Reserve());
        EXPECT_TRUE(port->Open());
        session =
            std::make_unique<tolvane::CReaderSession>(tolvane::kDeviceLegacy, std::move(port));
    }

    std::uint32_t ReaderSerial() {
        std::uint32_t serial = 0;
        EXPECT_EQ(
            session->Manager().ReadIdentification(&serial, nullptr, nullptr, nullptr, nullptr), 1);
        return serial;
    }

    devsim::PortsDirectory ports;
    LegacyReaderSim sim{ports, "COM1"};
    std::unique_ptr<tolvane::CReaderSession> session;
    tolvane::CReaderModels models;     // a plug-in without a mode page
    tolvane::ReaderIdentity executive; // mode 0
};

TEST_F(InitDeviceTest, AnErasedExecutiveReaderGetsItsOwnSerialBackWithoutAModePage) {
    sim.SetRecord(legacy_cmd::kReadSerial, {0x00, 0xAB, 0xCD, 0xEF});
    const tolvane::OperationOutcome outcome =
        tolvane::InitDevice(session->Manager(), tolvane::kDeviceLegacy, executive, models, {});
    EXPECT_EQ(outcome.messageId, 0u);
    EXPECT_TRUE(outcome.reidentified);
    EXPECT_EQ(sim.Initialisations(), 1) << "the reader was erased";
    EXPECT_EQ(ReaderSerial(), 0x00ABCDEFu) << "and keeps its serial number";
}

TEST_F(InitDeviceTest, AReaderWhoseSerialCannotBeReadIsNotErased) {
    sim.InjectFault(LegacyFault::Silence, LegacyReaderSim::kAlways, legacy_cmd::kReadSerial);
    const tolvane::OperationOutcome outcome =
        tolvane::InitDevice(session->Manager(), tolvane::kDeviceLegacy, executive, models, {});
    EXPECT_EQ(outcome.messageId, tolvane::kIdsErrorReadingDevice);
    EXPECT_EQ(outcome.secondLineId, tolvane::kIdsInitNotComplete);
    EXPECT_EQ(sim.Initialisations(), 0);
    EXPECT_THAT(sim.Commands(), Not(Contains(legacy_cmd::kWriteSerial)));
}

TEST_F(InitDeviceTest, IgnoringThe120PricesLeavesTheMemoryAndTheSerialAlone) {
    tolvane::InitDeviceSettings settings;
    settings.ignore120Prices = true;
    const tolvane::OperationOutcome outcome = tolvane::InitDevice(
        session->Manager(), tolvane::kDeviceLegacy, executive, models, settings);
    EXPECT_EQ(outcome.messageId, 0u);
    EXPECT_EQ(sim.Initialisations(), 0);
    EXPECT_THAT(sim.Commands(), Not(Contains(legacy_cmd::kWriteSerial)))
        << "without a mode page there is no new serial to give";
}

// Init Device gives the reader the mode page's serial when the user typed another than the one
// read, and otherwise the reader's own: values read from one reader and written to another give
// it no other reader's serial. The outcome names the serial the reader confirmed taking, by which
// the window knows the reader from then on.
struct InitSerialCase {
    const char* name;
    std::uint32_t read;   // the serial the mode page was read with
    std::uint32_t onLine; // the reader's own
    std::uint32_t page;   // the serial on the page
    std::uint32_t given;
    bool massProduction = false;
};

void PrintTo(const InitSerialCase& c, std::ostream* os) {
    *os << c.name;
}

class InitDeviceSerial : public InitDeviceTest,
                         public ::testing::WithParamInterface<InitSerialCase> {};

TEST_P(InitDeviceSerial, IsTheOneTypedOrTheReadersOwn) {
    const InitSerialCase& c = GetParam();
    const auto bytes = [](std::uint32_t v) {
        return LegacyReaderSim::Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16),
                                      std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    sim.SetRecord(legacy_cmd::kReadSerial, bytes(c.onLine));
    auto mode = std::make_unique<tolvane::CModeDialogModel>();
    mode->SetSerialRead(c.read);
    mode->SetSerialOnLine(c.onLine);
    mode->Values().readerSerial = c.page;
    tolvane::CModeDialogModel& page = *mode;
    models.Add(std::move(mode));
    tolvane::InitDeviceSettings settings;
    settings.ignore120Prices = true; // not erased: the serial alone
    testsupport::TempDir dir;
    if (c.massProduction) {
        // The set-up writes the page's own values after the serial.
        auto price = std::make_unique<tolvane::CPriceDialogModel>();
        auto validators = std::make_unique<tolvane::CValidatorDialogModel>();
        tolvane::ReaderContext reader;
        reader.deviceKind = tolvane::kDeviceLegacy;
        reader.priceLines = 120; // the simulator keeps the extended price lines
        price->SetReader(reader);
        validators->SetReader(reader);
        settings.massProduction = true;
        settings.modeFile = dir.File("page.tlm");
        settings.priceFile = dir.File("page.tlp");
        settings.validatorFile = dir.File("page.tlv");
        std::string error;
        ASSERT_TRUE(page.SaveSettingsFile(settings.modeFile, &error)) << error;
        ASSERT_TRUE(price->SaveSettingsFile(settings.priceFile, &error)) << error;
        ASSERT_TRUE(validators->SaveSettingsFile(settings.validatorFile, &error)) << error;
        models.Add(std::move(price));
        models.Add(std::move(validators));
    }
    const tolvane::OperationOutcome outcome = tolvane::InitDevice(
        session->Manager(), tolvane::kDeviceLegacy, executive, models, settings);
    EXPECT_EQ(outcome.messageId, 0u);
    EXPECT_EQ(ReaderSerial(), c.given);
    EXPECT_EQ(outcome.readerSerialGiven, c.given);
    // The serial given is the reader's own now: written to yet another reader, the page's values
    // keep that reader's serial.
    models.Mode()->SetSerialOnLine(4004);
    EXPECT_EQ(models.Mode()->SerialToWrite(), 4004u);
}

INSTANTIATE_TEST_SUITE_P(
    Serials, InitDeviceSerial,
    ::testing::Values(InitSerialCase{"SameReader", 1001, 1001, 1001, 1001},
                      InitSerialCase{"TypedOnTheSameReader", 1001, 1001, 1002, 1002},
                      InitSerialCase{"ValuesOfAnotherReader", 1001, 2002, 1001, 2002},
                      InitSerialCase{"TypedForAnotherReader", 1001, 2002, 3003, 3003},
                      InitSerialCase{"MassProduction", 1001, 1001, 1001, 1001, true},
                      InitSerialCase{"TypedMassProduction", 1001, 1001, 1002, 1002, true},
                      InitSerialCase{"ValuesOfAnotherReaderMassProduction", 1001, 2002, 1001, 2002,
                                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// Init Device's mass production on a ModBus Executive reader with a hand-made mode file: the
// file's base value and maximum recharge follow the rule a typed one follows, and a value the
// reader cannot take refuses the file, named with its element, before anything is written.
struct ProductionCase {
    const char* name;
    const char* baseValue;   // the file's BaseValue text
    const char* maxRecharge; // the file's MaxRecharge text (reader units)
    bool refused;
    std::uint16_t decimals, base, max; // what the reader then holds
};

class ProductionModeFile : public modbus_test::ModbusReaderTest,
                           public ::testing::WithParamInterface<ProductionCase> {};

TEST_P(ProductionModeFile, FollowsTheRuleOfATypedValue) {
    namespace map = tolvane::reader_map;
    const ProductionCase& c = GetParam();
    sim.SetRegister(map::kOperatingMode, 0);
    sim.SetRegister(map::kCurrency, 0x0200);
    sim.SetRegister(map::kBaseValue, 7);
    sim.SetRegister(map::kMaxRecharge, 1234);

    tolvane::CModeValues v;
    v.operatingMode = 0;
    v.currencyDecimals = 2;
    v.baseValue = 5;
    v.maxRecharge = 500;
    std::string text = tolvane::FormatModeFile(v, tolvane::kDeviceModBus, 0);
    text.replace(text.find("<BaseValue>0.050000<"), 20,
                 std::string("<BaseValue>") + c.baseValue + "<");
    text.replace(text.find("<MaxRecharge>500.000000<"), 24,
                 std::string("<MaxRecharge>") + c.maxRecharge + "<");
    testsupport::TempDir dir;
    const std::string file = dir.File("hand-made.tlm");
    testsupport::WriteWholeFile(file, text);

    tolvane::CReaderModels models;
    models.Add(std::make_unique<tolvane::CModeDialogModel>());
    tolvane::InitDeviceSettings settings;
    settings.massProduction = true;
    settings.modeFile = file;
    tolvane::ReaderIdentity executive;
    const tolvane::OperationOutcome outcome =
        tolvane::InitDevice(manager, tolvane::kDeviceModBus, executive, models, settings);
    if (c.refused) {
        EXPECT_EQ(outcome.messageId, tolvane::kIdsModeFileFailed);
        ASSERT_TRUE(outcome.refusedValue.has_value());
        EXPECT_EQ(outcome.refusedFile, file);
        EXPECT_EQ(outcome.refusedValue->element, "BaseValue");
        EXPECT_EQ(outcome.refusedValue->maximum, "65.535");
    } else {
        EXPECT_EQ(outcome.messageId, 0u);
        EXPECT_FALSE(outcome.refusedValue.has_value());
    }
    EXPECT_EQ(sim.Register(map::kCurrency) >> 8, c.decimals);
    EXPECT_EQ(sim.Register(map::kBaseValue), c.base);
    EXPECT_EQ(sim.Register(map::kMaxRecharge), c.max);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProductionModeFile,
    ::testing::Values(
        ProductionCase{"BaseBeyond16Bits", "65.536000", "500.000000", true, 2, 7, 1234},
        ProductionCase{"BaseBelowAMilliIsRaised", "0.000100", "500.000000", false, 3, 1, 500},
        ProductionCase{"MaxRechargeCapped", "0.050000", "65500.000000", false, 2, 5, 65000},
        ProductionCase{"Plain", "0.500000", "40.000000", false, 1, 5, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Write M / P / V names only the pages whose values reached the reader: on a ModBus reader in
// MDB mode the validator page sends nothing, so a reader that refuses every request leaves no
// page named as written; and it says whether the reader confirmed storing them.
class WriteAllOutcome : public modbus_test::ModbusReaderTest {};

TEST_F(WriteAllOutcome, APageThatSendsNothingIsNotNamedAsWritten) {
    tolvane::CReaderModels models;
    models.Add(std::make_unique<tolvane::CModeDialogModel>());
    models.Add(std::make_unique<tolvane::CPriceDialogModel>());
    models.Add(std::make_unique<tolvane::CValidatorDialogModel>());
    tolvane::ReaderContext reader;
    reader.deviceKind = tolvane::kDeviceModBus;
    reader.operatingMode = tolvane::kModBusModeMdb;
    reader.currencyDecimals = 2;
    reader.priceLines = 50;
    models.SetReader(reader);
    using Pages = std::vector<tolvane::PageSlot>;
    const Pages pages{tolvane::PageSlot::Mode, tolvane::PageSlot::Price,
                      tolvane::PageSlot::Validators};

    // The reader refuses every request.
    sim.InjectFault(devsim::ModbusFault::ExceptionReply, 100000);
    const tolvane::WriteAllResult refused = tolvane::WriteAll(manager, models, pages);
    EXPECT_EQ(refused.written, Pages{});
    EXPECT_EQ(refused.failed, (Pages{tolvane::PageSlot::Mode, tolvane::PageSlot::Price}));

    // A reader that answers takes the mode and price pages; the validator page is not named.
    sim.ClearFaults();
    const tolvane::WriteAllResult taken = tolvane::WriteAll(manager, models, pages);
    EXPECT_EQ(taken.written, (Pages{tolvane::PageSlot::Mode, tolvane::PageSlot::Price}));
    EXPECT_EQ(taken.failed, Pages{});
    EXPECT_TRUE(taken.stored);

    // A reader that does not confirm storing its settings took the pages all the same; the
    // result says the store is not confirmed.
    ASSERT_TRUE(sim.ApplyOption("store", "0"));
    const tolvane::WriteAllResult unstored = tolvane::WriteAll(manager, models, pages);
    EXPECT_EQ(unstored.written, (Pages{tolvane::PageSlot::Mode, tolvane::PageSlot::Price}));
    EXPECT_FALSE(unstored.stored);
    ASSERT_TRUE(sim.ApplyOption("store", "1"));
    EXPECT_TRUE(tolvane::WriteAll(manager, models, pages).stored);
    EXPECT_FALSE(sim.ApplyOption("store", "2"));
}

// The serial Write M / P / V gives the reader counts as given once the reader took it, whatever
// became of the mode page's other settings: a register after it refused (the recharge unit, the
// currency, or a part of the identification after the serial), or every reply to the serial's
// own write lost, leaves it given as the reader's serial then tells; the serial refused does not.
struct GivenCase {
    const char* name;
    std::optional<std::uint16_t> refused; // the register the reader refuses to write
    int repliesLost;                      // replies lost from the first write on
    std::optional<std::uint32_t> given;
};

void PrintTo(const GivenCase& c, std::ostream* os) {
    *os << c.name;
}

// A ModBus reader 1001 whose mode page was read, and its serial typed as 1002.
class TypedSerialTest : public modbus_test::ModbusReaderTest {
protected:
    void ReadAndType(std::uint16_t mode = tolvane::kModeExecutive) {
        namespace map = tolvane::reader_map;
        sim.SetRegister(map::kReaderSerialLow, 1001);
        sim.SetRegister(map::kReaderSerialHigh, 0);
        models.Add(std::make_unique<tolvane::CModeDialogModel>());
        tolvane::ReaderContext reader;
        reader.deviceKind = tolvane::kDeviceModBus;
        reader.operatingMode = mode;
        reader.currencyDecimals = 2;
        models.SetReader(reader);
        ASSERT_TRUE(models.Mode()->ReadFromDevice(manager));
        models.Mode()->SetSerialOnLine(1001);
        models.Mode()->Values().readerSerial = 1002; // typed
    }
    tolvane::CReaderModels models;
};

class WriteAllSerial : public TypedSerialTest, public ::testing::WithParamInterface<GivenCase> {};

TEST_P(WriteAllSerial, CountsAsGivenOnceTheReaderTookIt) {
    namespace map = tolvane::reader_map;
    const GivenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ReadAndType());

    if (c.refused) {
        sim.RefuseAccess(devsim::ModbusAccess::Write, *c.refused, *c.refused);
    }
    if (c.repliesLost > 0) {
        sim.InjectFault(devsim::ModbusFault::DropReply, c.repliesLost);
    }
    const tolvane::WriteAllResult result =
        tolvane::WriteAll(manager, models, {tolvane::PageSlot::Mode});
    EXPECT_EQ(result.failed, std::vector<tolvane::PageSlot>{tolvane::PageSlot::Mode});
    EXPECT_EQ(result.readerSerialGiven, c.given);
    EXPECT_EQ(sim.Register(map::kReaderSerialLow), c.given.value_or(1001));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, WriteAllSerial,
    ::testing::Values(GivenCase{"RechargeUnit", tolvane::reader_map::kRechargeUnit, 0, 1002},
                      GivenCase{"Currency", tolvane::reader_map::kCurrency, 0, 1002},
                      GivenCase{"OperatorCode", tolvane::reader_map::kOperatorCode, 0, 1002},
                      GivenCase{"SerialsRepliesLost", std::nullopt, 5, 1002},
                      GivenCase{"Serial", tolvane::reader_map::kReaderSerialLow, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A serial typed on the mode page and taken by the reader is that reader's own from then on: the
// page's values written after "Yes" to another reader (2002) keep that reader's serial, not the
// one the first reader was given. Whichever way the reader took it.
struct RenameCase {
    const char* name;
    std::uint16_t mode; // the reader's mode of operation
    // Gives reader 1001 the page's typed serial; the serial the outcome names as given.
    std::function<std::optional<std::uint32_t>(CProtocolManager&, tolvane::CReaderModels&)> rename;
};

void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.name;
}

class RenamedReaderSerial : public TypedSerialTest,
                            public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenamedReaderSerial, IsNotGivenToAnotherReader) {
    namespace map = tolvane::reader_map;
    sim.SetRegister(map::kOperatingMode, GetParam().mode);
    ASSERT_NO_FATAL_FAILURE(ReadAndType(GetParam().mode));
    ASSERT_EQ(GetParam().rename(manager, models), std::optional<std::uint32_t>(1002));
    ASSERT_EQ(sim.Register(map::kReaderSerialLow), 1002);
    models.Mode()->SetSerialOnLine(1002); // the window knows the reader by it

    // Another reader on the line, and the page's values written to it.
    sim.SetRegister(map::kReaderSerialLow, 2002);
    models.Mode()->SetSerialOnLine(2002);
    const tolvane::WriteAllResult other =
        tolvane::WriteAll(manager, models, {tolvane::PageSlot::Mode});
    EXPECT_EQ(other.written, std::vector<tolvane::PageSlot>{tolvane::PageSlot::Mode});
    EXPECT_EQ(sim.Register(map::kReaderSerialLow), 2002);
}

std::optional<std::uint32_t> WriteMode(CProtocolManager& manager, tolvane::CReaderModels& models) {
    return tolvane::WriteAll(manager, models, {tolvane::PageSlot::Mode}).readerSerialGiven;
}

std::optional<std::uint32_t> Init(CProtocolManager& manager, tolvane::CReaderModels& models,
                                  const tolvane::InitDeviceSettings& settings) {
    tolvane::ReaderIdentity identity;
    if (!tolvane::ReadReaderIdentity(manager, identity)) {
        return std::nullopt;
    }
    const tolvane::OperationOutcome outcome =
        tolvane::InitDevice(manager, tolvane::kDeviceModBus, identity, models, settings);
    EXPECT_EQ(outcome.messageId, 0u);
    return outcome.readerSerialGiven;
}

std::optional<std::uint32_t> InitReader(CProtocolManager& manager, tolvane::CReaderModels& models) {
    return Init(manager, models, {});
}

// The mass-production set-up with the page's own values saved as its mode file.
std::optional<std::uint32_t> InitReaderMassProduction(CProtocolManager& manager,
                                                      tolvane::CReaderModels& models) {
    testsupport::TempDir dir;
    tolvane::InitDeviceSettings settings;
    settings.massProduction = true;
    settings.modeFile = dir.File("page.tlm");
    settings.validatorFile = std::string(KEYSYSTEM_TEST_DATA) + "/validators.tlv";
    std::string error;
    EXPECT_TRUE(static_cast<tolvane::CModeDialogModel*>(models.Mode())
                    ->SaveSettingsFile(settings.modeFile, &error))
        << error;
    models.Add(std::make_unique<tolvane::CValidatorDialogModel>());
    return Init(manager, models, settings);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RenamedReaderSerial,
    ::testing::Values(RenameCase{"WriteM", tolvane::kModeExecutive, WriteMode},
                      RenameCase{"WriteMOrvanta", tolvane::kModBusModeOrvanta, WriteMode},
                      RenameCase{"InitDeviceOrvanta", tolvane::kModBusModeOrvanta, InitReader},
                      RenameCase{"InitDeviceMassProduction", tolvane::kModeExecutive,
                                 InitReaderMassProduction},
                      RenameCase{"InitDeviceOrvantaMassProduction", tolvane::kModBusModeOrvanta,
                                 InitReaderMassProduction}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalsOfText, AsManyAsTheTextShowsAtMostTheMaximum) {
    const struct {
        const char* text;
        unsigned decimals;
    } cases[] = {{"0.25", 2}, {"5", 0},     {"1.50", 1}, {"1.2345", 3}, {".5", 1},
                 {"2.", 0},   {"0.000", 0}, {"abc", 0},  {"", 0},       {"1.2.3", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(tolvane::DecimalsOfText(c.text, 3), c.decimals) << '"' << c.text << '"';
    }
}

} // namespace
