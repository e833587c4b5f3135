// The frame layout and the checks a reply must pass, without a serial line.
#include "frame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace serilon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds into a kMaxFrame buffer and keeps only the n bytes BuildRequestFrame reports as written,
// so a refused frame comes back empty.
Bytes Request(std::uint8_t dest, std::uint8_t header, const Bytes& data) {
    std::array<std::uint8_t, kMaxFrame> out{};
    const std::size_t n = BuildRequestFrame(dest, header, data, out);
    return {out.begin(), out.begin() + n};
}

TEST(Frame, RequestsCarryAddressLengthSourceHeaderDataAndChecksum) {
    // Every byte, checksum included, sums to a multiple of 256: here 2 + 0 + 1 + 254 = 257, so the
    // checksum is 255 to reach 512.
    EXPECT_EQ((Bytes{2, 0, 1, 254, 255}), Request(2, 254, {}));
    EXPECT_EQ((Bytes{2, 1, 1, 240, 0xA5, 0x67}), Request(2, 240, {0xA5}));
    // The checksum wraps: 40 + 2 + 1 + 200 + 0 + 255 = 498 -> 14 to reach 512.
    EXPECT_EQ((Bytes{40, 2, 1, 200, 0, 255, 14}), Request(40, 200, {0, 255}));
}

TEST(Frame, LongestFrameFitsAndLongerIsRefused) {
    const Bytes data(kMaxFrameData, 0x11);
    const Bytes frame = Request(2, 100, data);
    ASSERT_EQ(kMaxFrame, frame.size());
    unsigned sum = 0;
    for (auto b : frame) {
        sum += b;
    }
    EXPECT_EQ(0u, sum % 256);

    // The output array has a byte to spare, so this refusal comes from the data length alone.
    std::array<std::uint8_t, kMaxFrame + 1> out{};
    const Bytes tooLong(kMaxFrameData + 1, 0);
    EXPECT_EQ(0u, BuildRequestFrame(2, 100, tooLong, out));
    // Two data bytes make a 7-byte frame, one more than this array holds.
    std::array<std::uint8_t, 6> small{};
    EXPECT_EQ(0u, BuildRequestFrame(2, 100, Bytes{1, 2}, small));
}

struct ReplyCase {
    const char* what;
    Bytes frame;
    ReplyCheck expected;
};

// A NAK or busy header with data counts as Accepted, and each frame in a failing row except the
// last two sums correctly, so only the checked fault decides its verdict.
TEST(Frame, ReplyChecks) {
    const ReplyCase cases[] = {
        {"plain ack", {1, 0, 2, 0, 253}, ReplyCheck::Accepted},
        {"ack with data", {1, 2, 2, 0, 16, 39, 196}, ReplyCheck::Accepted},
        {"header 5 with data counts", {1, 1, 2, 5, 9, 238}, ReplyCheck::Accepted},
        {"bare nak", {1, 0, 2, 5, 248}, ReplyCheck::NakOrBusy},
        {"bare busy", {1, 0, 2, 6, 247}, ReplyCheck::NakOrBusy},
        {"wrong destination", {2, 0, 2, 0, 252}, ReplyCheck::WrongDestination},
        {"bad checksum", {1, 0, 2, 0, 254}, ReplyCheck::BadChecksum},
        {"length byte disagrees with size", {1, 3, 2, 0, 250}, ReplyCheck::Malformed},
        {"too short", {1, 0, 2}, ReplyCheck::Malformed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CheckReplyFrame(c.frame)) << c.what;
    }
}

} // namespace
} // namespace serilon
