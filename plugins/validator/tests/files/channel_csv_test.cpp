// The channel file: written bytes, reading back, and what a hand-edited file gives.
#include "files/ChannelCsv.h"

#include <gtest/gtest.h>

namespace qv4hd {
namespace {

// Channel c gets limits c*1000+k, coin 0x80|c and options c. Channel index 9 (file channel 10)
// therefore has coin 137, and its limit 5 (C-Sup) is set to 65535 to test the widest field.
ChannelSet Sample() {
    ChannelSet set;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        for (std::size_t k = 0; k < kChannelLimits; ++k) {
            set[c].limits[k] = static_cast<std::uint16_t>(c * 1000 + k);
        }
        set[c].coin = static_cast<std::uint8_t>(0x80 | c);
        set[c].options = static_cast<std::uint8_t>(c);
    }
    set[9].limits[5] = 0xFFFF;
    return set;
}

// Twenty limit columns named A to L (without J), each with Inf and Sup, then coin and options. The
// channel type follows the header after a semicolon.
constexpr const char* kHeader =
    "Channel;A-Inf;A-Sup;B-Inf;B-Sup;C-Inf;C-Sup;D-Inf;D-Sup;E-Inf;E-Sup;F-Inf;F-Sup;G-Inf;"
    "G-Sup;H-Inf;H-Sup;I-Inf;I-Sup;L-Inf;L-Sup;CoinID;Options";

// Splits only on CR LF, so a lone LF stays inside a line. A text ending in CR LF gives no empty
// last element. For example, "a\r\nb" gives "a" and "b", while "a\r\n" gives only "a".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

TEST(ChannelCsv, WrittenBytes) {
    const std::string text = EncodeChannelCsv(Sample(), 27);
    const auto lines = Lines(text);
    // One header line plus 64 channel lines.
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines[0], std::string(kHeader) + ";27");
    // Channel numbers are right-aligned to width 2, limits to width 5, coin and options to width
    // 3. Channel 1's coin prints as 128 (0x80|0).
    EXPECT_EQ(lines[1],
              " 1;    0;    1;    2;    3;    4;    5;    6;    7;    8;    9;   10;   11;"
              "   12;   13;   14;   15;   16;   17;   18;   19;128;  0");
    EXPECT_EQ(lines[10], "10; 9000; 9001; 9002; 9003; 9004;65535; 9006; 9007; 9008; 9009; 9010;"
                         " 9011; 9012; 9013; 9014; 9015; 9016; 9017; 9018; 9019;137;  9");
    EXPECT_EQ(lines[64].substr(0, 9), "64;63000;");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Combined with the count below, this confirms every line ending. Lines found 65 CR
    // LF-terminated lines, and the text holds exactly 65 LFs, so no LF stands alone.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1); // every line ends CR LF
    std::size_t lf = 0;
    for (char c : text) {
        lf += c == '\n';
    }
    EXPECT_EQ(lf, 65u);
}

TEST(ChannelCsv, ReadsBackWhatItWrote) {
    // Type 240 shows the header's type field round-trips a value above 127.
    const LoadedChannelCsv loaded = DecodeChannelCsv(EncodeChannelCsv(Sample(), 240));
    EXPECT_TRUE(loaded.hasHeader);
    EXPECT_EQ(loaded.channelType, 240);
    EXPECT_FALSE(loaded.faulty);
    EXPECT_EQ(loaded.channels, Sample());
}

// A file listing only three channels is not faulty. The channels it omits read as blank.
TEST(ChannelCsv, ThreeChannelFile) {
    std::string text = std::string(kHeader) + ";3\r\n";
    text += " 1;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;1;0\r\n";
    text += " 2;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;2;0\r\n";
    text += " 3;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;131;4\r\n";
    const LoadedChannelCsv loaded = DecodeChannelCsv(text);
    EXPECT_FALSE(loaded.faulty);
    EXPECT_EQ(loaded.channelType, 3);
    EXPECT_EQ(loaded.channels[2].coin, 131);
    EXPECT_EQ(loaded.channels[2].options, 4);
    EXPECT_EQ(loaded.channels[2].limits[19], 20);
    for (std::size_t c = 3; c < kChannelCount; ++c) {
        EXPECT_EQ(loaded.channels[c], BlankChannel()) << c;
    }
}

TEST(ChannelCsv, LineEndsAndTypeText) {
    const std::string body = "5;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;7;8";
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::uint8_t> type;
    };
    // A non-numeric type or one over 255 leaves the type empty. In every case the file is still
    // not faulty and the channel row is read.
    const Case cases[] = {
        {"CR LF", std::string(kHeader) + ";12\r\n" + body + "\r\n", 12},
        {"LF", std::string(kHeader) + ";12\n" + body + "\n", 12},
        {"unterminated", std::string(kHeader) + ";12\n" + body, 12},
        {"two-digit type intact", std::string(kHeader) + ";99\n" + body, 99},
        {"type no number", std::string(kHeader) + ";x\n" + body, std::nullopt},
        {"type too big", std::string(kHeader) + ";256\n" + body, std::nullopt},
    };
    for (const Case& c : cases) {
        const LoadedChannelCsv loaded = DecodeChannelCsv(c.text);
        EXPECT_EQ(loaded.channelType, c.type) << c.name;
        EXPECT_FALSE(loaded.faulty) << c.name;
        // The body line is channel 5, which is stored at index 4.
        EXPECT_EQ(loaded.channels[4].limits[19], 20) << c.name;
        EXPECT_EQ(loaded.channels[4].options, 8) << c.name;
    }
    // An empty text has no header. A lone CR LF counts as an empty header line.
    EXPECT_FALSE(DecodeChannelCsv("").hasHeader);
    EXPECT_TRUE(DecodeChannelCsv("\r\n").hasHeader);
}

// For each bad line, zeroLimit is the first limit index expected to be 0. For example, "1;1;2;3"
// fills limits 0 to 2 with 1, 2 and 3 and leaves limit 3 at 0.
TEST(ChannelCsv, FaultyLines) {
    const std::string good = "1;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;7;8";
    struct Case {
        const char* name;
        std::string line;
        bool channel1Written;
        std::size_t zeroLimit; // 99: none
    };
    // The channel number is not reduced to a byte: 257 does not land on channel 1. An over-long
    // line is refused whole, so channel 1 stays blank, as it does for a bad channel field.
    const Case cases[] = {
        {"short line", "1;1;2;3", true, 3},
        {"channel 257 is not channel 1", "257" + good.substr(1), false, 99},
        {"channel 0", "0" + good.substr(1), false, 99},
        {"channel missing", good.substr(1), false, 99},
        {"empty line", "", false, 99},
        {"limit no number", "1;1;2;x;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;7;8", true, 2},
        {"limit out of range", "1;1;2;65536;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;7;8", true,
         2},
        {"empty field", "1;1;;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;7;8", true, 1},
        {"negative", "1;1;2;-3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;7;8", true, 2},
        {"over-long line", good + std::string(300, ' '), false, 99},
    };
    for (const Case& c : cases) {
        const LoadedChannelCsv loaded =
            DecodeChannelCsv(std::string(kHeader) + ";1\r\n" + c.line + "\r\n");
        EXPECT_TRUE(loaded.faulty) << c.name;
        if (!c.channel1Written) {
            EXPECT_EQ(loaded.channels[0], BlankChannel()) << c.name;
        } else if (c.zeroLimit != 99) {
            EXPECT_EQ(loaded.channels[0].limits[c.zeroLimit], 0) << c.name;
            EXPECT_EQ(loaded.channels[0].limits[0], 1) << c.name;
        }
    }
    // A byte field over 255 is missing, never cut.
    const LoadedChannelCsv coin =
        DecodeChannelCsv(std::string(kHeader) + ";1\r\n" +
                         "1;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;300;8\r\n");
    EXPECT_TRUE(coin.faulty);
    // The coin reads 0, not 44, which is what 300 cut to a byte would give.
    EXPECT_EQ(coin.channels[0].coin, 0);
}

} // namespace
} // namespace qv4hd
