// The validator's line through Serilon and the real serial layer, against the validator
// simulator: the ping's build-code table, the window's session, reset and the Tuning page's
// channel write.
#include <gtest/gtest.h>

#include "model/ChannelExchange.h"
#include "model/UnitGuard.h"
#include "model/ValidatorLink.h"
#include "platform/serial_port.h"
#include "validator/validator_sim.h"

#include <harness/noisy_line.h>

namespace qv4hd {
namespace {

constexpr std::uint8_t kCom3 = 2;

bool PortIsFree() {
    platform::SerialPort other;
    const bool opened = other.Open("\\\\.\\COM3");
    other.Close();
    return opened;
}

TEST(ValidatorPing, BuildCodesOfTheFamilyOnly) {
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim(ports, "COM3");
    struct Case {
        const char* code;
        int answer;
    };
    for (const Case& c : {Case{"QV4 HD PRO", 1}, Case{"QV4 HD PR", 0}, Case{"QV4 HD PROX", 0},
                          Case{"KG6 VAL", 1}, Case{"KG6 VALIDA", 0}, Case{"QV4-STD", 0}}) {
        {
            std::lock_guard lock(sim.Slave().Mutex());
            sim.Slave().Model().buildCode = c.code;
        }
        EXPECT_EQ(PingValidator(kCom3), c.answer) << c.code;
    }
    sim.Unplug();
    EXPECT_EQ(PingValidator(kCom3), 0);
    EXPECT_EQ(PingValidator(30), 0); // no such port
    EXPECT_TRUE(PortIsFree());
}

// Another protocol's device, or a noisy cable: the line never goes quiet, and after its three
// attempts the ping says no validator is there.
TEST(ValidatorPing, LineThatNeverGoesQuietIsNoValidator) {
    devsim::PortsDirectory ports;
    devsim::NoisyLine line(ports, "COM3");
    EXPECT_EQ(PingValidator(kCom3), 0);
    EXPECT_TRUE(line.HostWroteOnly({2, 0, 1, 192, 61}, 3, 20000)); // the build code, asked
    EXPECT_TRUE(PortIsFree());
}

TEST(ValidatorLink, OpensIdentifiesResetsAndEndsItsSession) {
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim(ports, "COM3");
    {
        CValidatorLink link;
        const LinkStart start = link.Open(kCom3);
        ASSERT_TRUE(start.Ok());
        EXPECT_EQ(*start.identity.buildCode, sim.Slave().Model().buildCode);
        EXPECT_TRUE(link.Poll());
        EXPECT_TRUE(link.Reset());
        EXPECT_EQ(sim.Slave().RequestCount(1), 1u); // header 1: reset
        EXPECT_FALSE(PortIsFree());
        link.End();
        EXPECT_TRUE(PortIsFree());
        EXPECT_FALSE(link.Poll()); // no session any more
    }
    // A start on a port that is not there keeps a slot, and the link gives it back: eight
    // failed starts in a row each find a slot.
    for (int i = 0; i < 9; ++i) {
        CValidatorLink link;
        EXPECT_FALSE(link.Open(30).sessionOpen);
        EXPECT_NE(link.Session(), kNoSession) << i;
    }
}

TEST(ValidatorLink, ChannelWriteUploadsAndStampsOnlyWhenTheUploadWentThrough) {
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim(ports, "COM3");
    CValidatorLink link;
    ASSERT_TRUE(link.Open(kCom3).Ok());
    ChannelRecord record{};
    record.coin = 9;
    record.limits[0] = 1234;
    const auto stamps = [&] { return sim.Field("db-version-ext"); };
    const auto before = stamps();
    // For the validator on the line.
    CUnitGuard unit(link.Session(), 2000, std::nullopt);
    ASSERT_TRUE(link.WriteChannel(5, record, 2000, Date{3, 4, 2025}, unit));
    ChannelRecord back{};
    ASSERT_EQ(ReadChannelRecord(link.Session(), 5, back), ChannelRead::Ok);
    EXPECT_EQ(back.coin, 9);
    EXPECT_EQ(back.limits[0], 1234);
    EXPECT_NE(stamps(), before);
    // A refused upload writes no version.
    const auto stamped = stamps();
    // 183: the upload, refused at every attempt.
    sim.Slave().Script(183, {devsim::cctalk::Reply::Nak(), devsim::cctalk::Reply::Nak(),
                             devsim::cctalk::Reply::Nak()});
    EXPECT_FALSE(link.WriteChannel(6, record, 2000, Date{4, 4, 2025}, unit));
    EXPECT_EQ(stamps(), stamped);
}

} // namespace
} // namespace qv4hd
