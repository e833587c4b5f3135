// The reader page's operations on the reader itself, without a window: Init Device against the
// legacy reader simulator through the serial layer, and the production set-up's decimals.
#include "keysystem_legacy/legacy_reader_sim.h"
#include "model/KeySystemTextIds.h"
#include "model/ReaderModels.h"
#include "model/ReaderOperations.h"
#include "model/ReaderSession.h"
#include "protocol/LegacyCommands.h"
#include "protocol/ProtocolManager.h"

#include <pluginsupport/RS232Handler.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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
        session = std::make_unique<tolvane::CReaderSession>(tolvane::kDeviceLegacy,
                                                            std::move(port));
    }

    std::uint32_t ReaderSerial() {
        std::uint32_t serial = 0;
        EXPECT_EQ(session->Manager().ReadIdentification(&serial, nullptr, nullptr, nullptr,
                                                        nullptr),
                  1);
        return serial;
    }

    devsim::PortsDirectory ports;
    LegacyReaderSim sim{ports, "COM1"};
    std::unique_ptr<tolvane::CReaderSession> session;
    tolvane::CReaderModels models; // a plug-in without a mode page
    tolvane::ReaderIdentity executive; // mode 0
};

TEST_F(InitDeviceTest, AnErasedExecutiveReaderGetsItsOwnSerialBackWithoutAModePage) {
    sim.SetRecord(legacy_cmd::kReadSerial, {0x00, 0xAB, 0xCD, 0xEF});
    const tolvane::OperationOutcome outcome = tolvane::InitDevice(
        session->Manager(), tolvane::kDeviceLegacy, executive, models, {});
    EXPECT_EQ(outcome.messageId, 0u);
    EXPECT_TRUE(outcome.reidentified);
    EXPECT_EQ(sim.Initialisations(), 1) << "the reader was erased";
    EXPECT_EQ(ReaderSerial(), 0x00ABCDEFu) << "and keeps its serial number";
}

TEST_F(InitDeviceTest, AReaderWhoseSerialCannotBeReadIsNotErased) {
    sim.InjectFault(LegacyFault::Silence, LegacyReaderSim::kAlways, legacy_cmd::kReadSerial);
    const tolvane::OperationOutcome outcome = tolvane::InitDevice(
        session->Manager(), tolvane::kDeviceLegacy, executive, models, {});
    EXPECT_EQ(outcome.messageId, tolvane::kIdsErrorReadingDevice);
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

TEST(DecimalsOfText, AsManyAsTheTextShowsAtMostTheMaximum) {
    const struct {
        const char* text;
        unsigned decimals;
    } cases[] = {{"0.25", 2}, {"5", 0},      {"1.50", 1}, {"1.2345", 3}, {".5", 1},
                 {"2.", 0},   {"0.000", 0}, {"abc", 0},  {"", 0},       {"1.2.3", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(tolvane::DecimalsOfText(c.text, 3), c.decimals) << '"' << c.text << '"';
    }
}

} // namespace
