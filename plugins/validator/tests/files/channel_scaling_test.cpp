// Rescaling channels by the reference channels, against Python's exact fractions.
#include "files/ChannelScaling.h"

#include <harness/run_program.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace qv4hd {
namespace {

// Limit k is base+11k, so Filled(1000) has limit 2 at 1022 and limit 3 at 1033. Coin 5 and options
// 9 make it visible when scaling copies them through.
ChannelRecord Filled(std::uint16_t base) {
    ChannelRecord r;
    for (std::size_t k = 0; k < kChannelLimits; ++k) {
        r.limits[k] = static_cast<std::uint16_t>(base + 11 * k);
    }
    r.coin = 5;
    r.options = 9;
    return r;
}

TEST(ChannelScaling, ScaleLimit) {
    // The result is value times the second argument divided by the third. For example,
    // 1000*110/100 gives 1100.
    EXPECT_EQ(ScaleLimit(1000, 110, 100), 1100);
    EXPECT_EQ(ScaleLimit(999, 2, 3), 666);       // truncated
    EXPECT_EQ(ScaleLimit(0xFFFF, 2, 1), 0xFFFF); // undefined stays undefined
    EXPECT_EQ(ScaleLimit(0xFFFF, 1, 2), 0xFFFF);
    // 40000*2 is 80000, which is held at 65534. The value 0xFFFF is reserved for undefined.
    EXPECT_EQ(ScaleLimit(40000, 2, 1), 0xFFFE); // held, never wrapped
    EXPECT_EQ(ScaleLimit(0xFFFE, 0xFFFF, 1), 0xFFFE);
}

// Limits 2, 3, 6, 7, 16 and 17 map to reference channel 63, matching the Python script's table.
// Every other limit shows '4'.
TEST(ChannelScaling, ReferenceChannelPerMeasure) {
    std::string which;
    for (std::size_t k = 0; k < kChannelLimits; ++k) {
        which += ReferenceChannelOf(k) == 63 ? '3' : '4';
    }
    EXPECT_EQ(which, "44334433444444443344");
}

// Channels and references drawn at random; the scaled set printed by C++ and by Python.
TEST(ChannelScaling, CloneScalingEqualsExactFractions) {
    // A fixed seed makes the draw, and thus the comparison, the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 0xFFFF);
    std::uniform_int_distribution<int> ref(1000, 5000); // a few results above 65534
    ChannelSet source;
    for (auto& c : source) {
        for (auto& v : c.limits) {
            v = static_cast<std::uint16_t>(value(random));
        }
        c.coin = static_cast<std::uint8_t>(value(random));
        c.options = static_cast<std::uint8_t>(value(random));
    }
    // The file's references are source[62] and source[63], and the device's are d63 and d64. All
    // of them are drawn from 1000 to 5000, so none is zero or undefined and the set is always
    // scaled.
    ChannelRecord d63, d64;
    for (ChannelRecord* r : {&source[62], &source[63], &d63, &d64}) {
        for (auto& v : r->limits) {
            v = static_cast<std::uint16_t>(ref(random));
        }
    }
    source[4].limits[6] = 0xFFFF; // undefined even limit: channel undefined
    source[5].limits[7] = 0xFFFF; // undefined odd limit: stays undefined
    source[6].limits[1] = 0xFFFF;
    // Only the first kCoinChannels channels are scaled. The Python script prints the matching
    // src[:62].
    std::array<ChannelRecord, kCoinChannels> scaled;
    ASSERT_EQ(ScaleCloneChannels(source, d63, d64, scaled), ScaleResult::Done);

    // `in` holds 66 rows: the 64 file channels, then d63, then d64. It is passed to Python as a
    // single argument.
    std::ostringstream in, mine;
    auto put = [&](const ChannelRecord& r) {
        for (auto v : r.limits) {
            in << v << ' ';
        }
        in << int(r.coin) << ' ' << int(r.options) << '\n';
    };
    for (const auto& c : source) {
        put(c);
    }
    put(d63);
    put(d64);
    for (const auto& c : scaled) {
        for (auto v : c.limits) {
            mine << v << ' ';
        }
        mine << int(c.coin) << ' ' << int(c.options) << '\n';
    }
    // For each coin channel, if any even limit is undefined, the channel becomes all-undefined
    // with coin 0x7F and options 0xFF. Otherwise each defined limit is floor(value × device
    // reference ÷ file reference), capped at 65534, and coin and options are copied.
    const char* script = R"(import sys
from fractions import Fraction
rows = [list(map(int, l.split())) for l in sys.argv[1].strip().split('\n')]
src, d63, d64 = rows[:64], rows[64], rows[65]
f63, f64 = src[62], src[63]
ref = lambda k, a, b: a if k in (2, 3, 6, 7, 16, 17) else b
out = ''
for c in src[:62]:
    if any(c[k] == 0xFFFF for k in range(0, 20, 2)):
        r = [0xFFFF] * 20 + [0x7F, 0xFF]
    else:
        r = []
        for k in range(20):
            if c[k] == 0xFFFF:
                r.append(0xFFFF)
            else:
                q = Fraction(c[k] * ref(k, d63, d64)[k], ref(k, f63, f64)[k])
                r.append(min(int(q), 0xFFFE))
        r += c[20:]
    out += ' '.join(map(str, r)) + '\n'
sys.stdout.write(out)
)";
    // An empty result fails the test with the hint that python3 is missing.
    const auto expected = devsim::RunProgram({"python3", "-c", script, in.str()});
    ASSERT_TRUE(expected) << "python3 is needed for this test";
    EXPECT_EQ(mine.str(), *expected);
}

// In each case one reference limit changes. An undefined even limit refuses its own side. A zero
// is refused only in the file's references, where it divides; in the device's references it
// multiplies and is accepted. An odd undefined limit is accepted.
TEST(ChannelScaling, CloneRefusals) {
    ChannelSet source;
    source.fill(Filled(1000));
    const ChannelRecord d = Filled(1100);
    std::array<ChannelRecord, kCoinChannels> scaled;
    struct Case {
        const char* name;
        int channel; // 63, 64 of the file; 163, 164 of the device
        std::size_t limit;
        std::uint16_t value;
        ScaleResult result;
    };
    const Case cases[] = {
        {"file 63 even undefined", 63, 2, 0xFFFF, ScaleResult::FileReferencesMeaningless},
        {"file 64 even undefined", 64, 18, 0xFFFF, ScaleResult::FileReferencesMeaningless},
        {"file odd undefined is fine", 64, 1, 0xFFFF, ScaleResult::Done},
        {"file divisor zero", 63, 3, 0, ScaleResult::FileReferencesMeaningless},
        {"device 63 even undefined", 163, 0, 0xFFFF, ScaleResult::DeviceReferencesMeaningless},
        {"device 64 even undefined", 164, 12, 0xFFFF, ScaleResult::DeviceReferencesMeaningless},
        {"device zero is fine", 164, 12, 0, ScaleResult::Done},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case keep one case's change out of the next.
        ChannelSet s = source;
        ChannelRecord d63 = d, d64 = d;
        ChannelRecord& target = c.channel == 63    ? s[62]
                                : c.channel == 64  ? s[63]
                                : c.channel == 163 ? d63
                                                   : d64;
        target.limits[c.limit] = c.value;
        EXPECT_EQ(ScaleCloneChannels(s, d63, d64, scaled), c.result) << c.name;
    }
}

// The file's references are Filled(500) for channel 63 and Filled(2000) for channel 64, and the
// device's are both Filled(1000). Limit 0 therefore scales by channel 64: 1000*1000/2000 = 500.
TEST(ChannelScaling, LoadedChannelsRescaleInPlace) {
    ChannelSet loaded;
    loaded.fill(Filled(1000));
    loaded[62] = Filled(500);
    loaded[63] = Filled(2000);
    ChannelRecord d63 = Filled(1000), d64 = Filled(1000);
    loaded[1].limits[2] = 0xFFFF; // B-Inf is not among the checked limits: the channel scales
    loaded[2].limits[4] = 0xFFFF; // C-Inf is: the channel stays
    const ChannelSet before = loaded;
    // The file's and the device's references differ, so rescaling has work to do.
    EXPECT_FALSE(SameReferences(loaded, d63, d64));
    ASSERT_EQ(RescaleLoadedChannels(loaded, d63, d64), ScaleResult::Done);
    EXPECT_EQ(loaded[0].limits[0], 1000 * 1000 / 2000);
    EXPECT_EQ(loaded[0].limits[2], 2000); // 1022 x 1022 / 522, by channel 63
    EXPECT_EQ(loaded[1].limits[2], 0xFFFF);
    // Limit 3 scales by channel 63: the device's 1033 over the file's 533.
    EXPECT_EQ(loaded[1].limits[3], ScaleLimit(1033, 1033, 533));
    EXPECT_EQ(loaded[2], before[2]);
    // The reference channels themselves are left as they were loaded.
    EXPECT_EQ(loaded[62], before[62]);
    EXPECT_EQ(loaded[63], before[63]);
    EXPECT_EQ(loaded[0].coin, 5);

    // With both sides bad, the device's references are reported. This shows the device side is
    // checked first.
    ChannelSet noRefs = before;
    noRefs[62] = BlankChannel();
    EXPECT_EQ(RescaleLoadedChannels(noRefs, d63, d64), ScaleResult::FileReferencesMeaningless);
    d64.limits[4] = 0xFFFF;
    EXPECT_EQ(RescaleLoadedChannels(noRefs, d63, d64), ScaleResult::DeviceReferencesMeaningless);
    // A fresh Filled(1000) replaces d64, which was spoiled above, so that only the file's zero
    // divisor can cause the refusal.
    ChannelSet zero = before;
    zero[63].limits[1] = 0;
    EXPECT_EQ(RescaleLoadedChannels(zero, d63, Filled(1000)),
              ScaleResult::FileReferencesMeaningless);
}

} // namespace
} // namespace qv4hd
