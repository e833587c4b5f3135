// The frames of every command on the wire, checked by an independent ccTalk parser (the
// npm package @serialport/parser-cctalk, run with Node): it splits the captured traffic
// into frames, which must be exactly the frames sent, each with a zero checksum sum.
#include "all_commands.h"
#include "serilon_fixture.h"

#include "node_frame_splitter.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace serilon_test {
namespace {

namespace fs = std::filesystem;

using node_frames::OnPath;
using node_frames::SumModulo256;

std::vector<Bytes> SplitWithNode(const Bytes& stream, const fs::path& file) {
    return node_frames::SplitWithNode(FRAME_SPLITTER_DIR, stream, file);
}

using FrameCheck = SerilonSession;

TEST_F(FrameCheck, EveryHeaderGoesOutAsAValidFrame) {
    if (!OnPath("node")) {
        GTEST_SKIP() << "Node is not installed";
    }
    ASSERT_TRUE(fs::exists(fs::path(FRAME_SPLITTER_DIR) / "node_modules/@serialport/parser-cctalk"))
        << "run scripts/node-deps.sh to install the frame parser";

    // Every header is answered, with enough data for every decoder.
    Slave().SetFallback([](CcTalkSlave&, const Request&) {
        return Reply::Ack({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    });
    Slave().Device().ClearTranscript();
    const auto commands = AllCommands();
    std::set<std::uint8_t> expectedHeaders;
    for (const auto& c : commands) {
        expectedHeaders.insert(c.header);
        c.call(session_);
    }
    ASSERT_EQ(141u, commands.size());
    ASSERT_EQ(141u, expectedHeaders.size());

    Bytes replies;
    for (const auto& entry : Slave().Device().Transcript()) {
        if (!entry.fromHost) {
            replies.insert(replies.end(), entry.bytes.begin(), entry.bytes.end());
        }
    }
    const fs::path dir = fs::path(ports_.Path());
    const auto requestFrames = SplitWithNode(Slave().Device().HostBytes(), dir / "requests.bin");
    const auto replyFrames = SplitWithNode(replies, dir / "replies.bin");

    // One request per command, exactly as the slave took it from the line.
    std::vector<Bytes> received;
    std::set<std::uint8_t> sentHeaders;
    for (const auto& r : Slave().Requests()) {
        received.push_back(r.frame);
    }
    EXPECT_EQ(received, requestFrames);
    ASSERT_EQ(commands.size(), requestFrames.size());
    for (std::size_t i = 0; i < requestFrames.size(); ++i) {
        const Bytes& f = requestFrames[i];
        EXPECT_EQ(0u, SumModulo256(f)) << commands[i].name;
        EXPECT_EQ(kSlaveAddress, f[0]) << commands[i].name;
        EXPECT_EQ(f.size() - 5, f[1]) << commands[i].name;
        EXPECT_EQ(1, f[2]) << commands[i].name;
        EXPECT_EQ(commands[i].header, f[3]) << commands[i].name;
        sentHeaders.insert(f[3]);
    }
    EXPECT_EQ(expectedHeaders, sentHeaders);

    ASSERT_EQ(commands.size(), replyFrames.size());
    for (const Bytes& f : replyFrames) {
        EXPECT_EQ(0u, SumModulo256(f));
        EXPECT_EQ(1, f[0]);
    }
}

} // namespace
} // namespace serilon_test
