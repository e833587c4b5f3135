// Speed and address changes: the port really reopens at the new speed, frames go to the
// new address, and a failed change leaves the session as it was.
#include "serilon_fixture.h"

#include <filesystem>

namespace serilon_test {
namespace {

using Link = SerilonSession;

TEST_F(Link, SpeedChangeReopensThePortAtTheNewSpeed) {
    // The slave only hears the host while both run at the same speed.
    Slave().SetCheckLineSpeed(true);
    ASSERT_EQ(9600u, Slave().Device().LineBaud());
    std::uint8_t index = 3;
    ASSERT_EQ(1, CCT_ChangeComSpeed(session_, &index));
    EXPECT_EQ((std::vector<Bytes>{{3}}), SentData(97));
    EXPECT_EQ(57600u, Slave().Device().LineBaud());
    EXPECT_EQ(3, index);
    EXPECT_EQ(1, CCT_SimplePoll(session_));

    index = 4;
    ASSERT_EQ(1, CCT_ChangeComSpeed(session_, &index));
    EXPECT_EQ(115200u, Slave().Device().LineBaud());
    EXPECT_EQ(1, CCT_SimplePoll(session_));
}

TEST_F(Link, RefusedSpeedChangeKeepsTheSpeed) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(97, {Reply::Nak()});
    std::uint8_t index = 2;
    EXPECT_EQ(0, CCT_ChangeComSpeed(session_, &index));
    EXPECT_EQ(2, index);
    EXPECT_EQ(9600u, Slave().Device().LineBaud());
    EXPECT_EQ(1, CCT_SimplePoll(session_));
}

TEST_F(Link, PortThatDoesNotReopenStaysClosed) {
    // The port disappears while the slave switches speed.
    const std::string link = Slave().Device().LinkPath();
    Slave().SetHandler(97, [link](CcTalkSlave&, const Request&) {
        std::filesystem::remove(link);
        return Reply::Ack();
    });
    std::uint8_t index = 2;
    EXPECT_EQ(0, CCT_ChangeComSpeed(session_, &index));
    EXPECT_EQ(0, index);
    Slave().ClearRequests();
    EXPECT_EQ(0, CCT_SimplePoll(session_));
    EXPECT_TRUE(Slave().Requests().empty());
}

TEST_F(Link, AddressChangeRedirectsLaterFrames) {
    ASSERT_EQ(1, CCT_AddressChange(session_, 5));
    const auto requests = Slave().Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(2, requests[0].destination); // asked at the old address
    EXPECT_EQ((Bytes{5}), requests[0].data);

    Slave().ClearRequests();
    EXPECT_EQ(1, CCT_SimplePoll(session_));
    const auto after = Slave().Requests();
    ASSERT_EQ(1u, after.size());
    EXPECT_EQ(5, after[0].destination);
    EXPECT_EQ((Bytes{5, 0, 1, 254, 252}), after[0].frame);
}

TEST_F(Link, RefusedAddressChangeKeepsTheAddress) {
    ASSERT_EQ(1, CCT_ChangeRetries(session_, 1));
    Slave().Script(251, {Reply::Nak()});
    EXPECT_EQ(0, CCT_AddressChange(session_, 9));
    EXPECT_EQ(1, CCT_SimplePoll(session_));
    EXPECT_EQ(2, Slave().Requests().back().destination);
}

} // namespace
} // namespace serilon_test
