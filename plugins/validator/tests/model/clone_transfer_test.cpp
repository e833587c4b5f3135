// The clone transfers through Serilon and the real serial layer against the validator
// simulator: a clone file read from a device in a known state equals an independent Python
// build; a file of validator A written into validator B gives B the channels of A rescaled to
// B's references (checked with Python's fractions), its identifiers, blocks and today's dates.
#include <gtest/gtest.h>

#include <sstream>

#include "files/CloneFile.h"
#include "files/FileIo.h"
#include "harness/run_program.h"
#include "model/CloneTransfer.h"
#include "model/ValidatorTextIds.h"
#include "serilon/Serilon.h"
#include "testsupport/TempDir.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port index given to CCT_StartSession for the simulator that is opened on "COM3".
constexpr std::uint8_t kCom3 = 2;
constexpr std::uint8_t kRetries = 3;

// A refused exchange: a NAK for every attempt Serilon makes.
std::vector<devsim::cctalk::Reply> Refusal() {
    return std::vector<devsim::cctalk::Reply>(kRetries, devsim::cctalk::Reply::Nak());
}

// The same formula appears in both Python scripts. For example, seed 1, channel 62, limit 2 gives
// 1000 + 50 + 18600 + 74 = 19724.
std::uint16_t Limit(std::size_t c, std::size_t k, unsigned seed) {
    return static_cast<std::uint16_t>(1000 + seed * 50 + c * 300 + k * 37);
}

// Device state: 12 readable blocks of 32 bytes from block 4 (L = 256), channels and
// identifiers by a recipe the Python script repeats.
void SetUpDevice(devsim::validator::ValidatorSim& sim, unsigned seed) {
    std::lock_guard lock(sim.Slave().Mutex());
    auto& model = sim.Slave().Model();
    // The file's blocks run from first-cfg block 4 to block 11. That is 8 blocks of 32, the 256
    // the Python build packs as L.
    model.dataStorage = {2, 12, 32, 12, 32};
    model.dataBlocks.clear();
    for (std::uint8_t b = 0; b < 12; ++b) {
        for (std::uint8_t i = 0; i < 32; ++i) {
            // The uint8_t cast wraps past 255, just as the script's & 0xFF does.
            model.dataBlocks[b].push_back(static_cast<std::uint8_t>(b * 32 + i + seed));
        }
    }
    for (std::uint8_t c = 1; c <= 64; ++c) {
        // Coin c gets 'EU', the last digit of c, '00', and a letter set by the seed ('B' for seed
        // 1, 'D' for seed 3).
        model.coinIds[c] = {'E', 'U', static_cast<std::uint8_t>('0' + c % 10),
                            '0', '0', static_cast<std::uint8_t>('A' + seed)};
    }
    auto& state = sim.State();
    state.fields["first-cfg"] = {4};
    // Seed 1 gives 21, the ctype the script is given for class 1.
    state.fields["channel-type"] = {static_cast<std::uint8_t>(20 + seed)};
    for (std::size_t c = 0; c < 64; ++c) {
        for (std::size_t k = 0; k < 20; ++k) {
            // The device holds limits high byte first, while the file packs them little-endian
            // ('<20H').
            state.channels[c][2 * k] = static_cast<std::uint8_t>(Limit(c, k, seed) >> 8);
            state.channels[c][2 * k + 1] = static_cast<std::uint8_t>(Limit(c, k, seed));
        }
        // Bytes 40 and 41 hold c + 1 and the seed. After a rescale they stay A's, which is why the
        // script prints '%d 1'.
        state.channels[c][40] = static_cast<std::uint8_t>(c + 1);
        state.channels[c][41] = static_cast<std::uint8_t>(seed);
    }
}

// An independent build of the expected file: a fixed header, the first block and L, blocks 4..11,
// 64 channels, 64 identifiers and the channel type. It ends with a 16-bit sum of all earlier bytes
// and is written as hex.
constexpr const char* kExpectedFile = R"(import struct, sys
seed = int(sys.argv[1]); ctype = int(sys.argv[2])
d = b'02.01.30' + b'QV7PRO____' + struct.pack('<BH', 4, 256)
d += bytes((b * 32 + i + seed) & 0xFF for b in range(4, 12) for i in range(32))
for c in range(64):
    d += struct.pack('<20HBB', *[1000 + seed * 50 + c * 300 + k * 37 for k in range(20)], c + 1, seed)
for c in range(1, 65):
    d += bytes([ord('E'), ord('U'), ord('0') + c % 10, ord('0'), ord('0'), ord('A') + seed])
d += bytes([ctype])
d += struct.pack('<H', sum(d) & 0xFFFF)
sys.stdout.write(d.hex())
)";

// Lower-case two-digit hex per byte, in the same form as Python's bytes.hex(), so the strings can
// be compared directly.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

class CloneTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CCT_StartSession(kCom3, 0, kRetries, &session, 2), 1);
        SetUpDevice(sim, 1);
    }
    void TearDown() override { CCT_EndSession(session); }

    std::uint32_t ToFile(std::uint8_t modelClass, const std::string& path) {
        // The callback adds up each reported count, so the total should equal the file's size.
        return CloneToFile({session, modelClass}, path, [this](unsigned n) { progress += n; });
    }

    devsim::PortsDirectory ports;
    // Built before SetUp runs, so the session opens against a simulator that is already listening.
    devsim::validator::ValidatorSim sim{ports, "COM3",
                                        *devsim::validator::FindValidatorPreset("validator")};
    std::uint8_t session = 0xFF;
    unsigned progress = 0;
    testsupport::TempDir dir;
};

TEST_F(CloneTransfer, FileFromADeviceEqualsAStructBuild) {
    const std::string path = dir.File("a.qvd");
    ASSERT_EQ(ToFile(1, path), kIdsConfigurationDownloaded);
    const auto bytes = ReadFileBytes(path, 10000);
    ASSERT_TRUE(bytes);
    // Seed 1 and channel type 21 match SetUpDevice(sim, 1).
    const auto expected = devsim::RunProgram({"python3", "-c", kExpectedFile, "1", "21"});
    ASSERT_TRUE(expected) << "python3 is needed for this test";
    EXPECT_EQ(Hex(*bytes), *expected);
    EXPECT_EQ(progress, bytes->size());
    EXPECT_LE(progress, kCloneProgressRange);
}

TEST_F(CloneTransfer, ModelClassFourStoresItsChannelTypeWithoutAsking) {
    const std::string path = dir.File("kg.qvd");
    sim.Slave().ClearRequests();
    ASSERT_EQ(ToFile(4, path), kIdsConfigurationDownloaded);
    // Class 4 sends no header-71 request, and the file carries 240 as its channel type.
    EXPECT_EQ(sim.Slave().RequestCount(71), 0u);
    const auto expected = devsim::RunProgram({"python3", "-c", kExpectedFile, "1", "240"});
    ASSERT_TRUE(expected);
    EXPECT_EQ(Hex(*ReadFileBytes(path, 10000)), *expected);
}

TEST_F(CloneTransfer, AFailedReadLeavesTheOlderFile) {
    const std::string path = dir.File("old.qvd");
    const std::vector<std::uint8_t> old{1, 2, 3};
    ASSERT_TRUE(WriteFileWhole(path, old));
    struct Case {
        const char* name;
        std::uint8_t header;
        std::uint32_t message;
    };
    // Whichever stage is refused, the message is the same and the older file keeps its three
    // bytes.
    const Case cases[] = {
        {"storage", 216, kIdsErrorExecuting}, {"revision", 82, kIdsErrorExecuting},
        {"block", 215, kIdsErrorExecuting},   {"channel", 22, kIdsErrorExecuting},
        {"coin id", 184, kIdsErrorExecuting}, {"channel type", 71, kIdsErrorExecuting},
    };
    for (const Case& c : cases) {
        sim.Slave().Script(c.header, Refusal());
        EXPECT_EQ(ToFile(1, path), c.message) << c.name;
        EXPECT_EQ(ReadFileBytes(path, 100), old) << c.name;
    }
    // A block of another size than the device states.
    sim.Slave().Script(215, {devsim::cctalk::Reply::Ack(std::vector<std::uint8_t>(31, 0))});
    EXPECT_EQ(ToFile(1, path), kIdsDataBlockSize);
    EXPECT_EQ(ReadFileBytes(path, 100), old);
    // A destination that cannot be opened gives the opening error.
    EXPECT_EQ(ToFile(1, dir.File("no/such/folder.qvd")), kIdsErrorOpeningFile);
}

// Identifiers the program did not make (zero bytes, bytes Windows-1252 has not) go from one
// validator through the clone file into another byte for byte.
TEST_F(CloneTransfer, IdentifiersTheProgramDidNotMakeGoThroughTheFileByteForByte) {
    const std::vector<std::uint8_t> ids[] = {{'E', 'U', '1', '0', 0, 0},
                                             {0, 0, 0, 0, 0, 0},
                                             {'A', 0x81, 'B', 'C', 'D', 'E'},
                                             {0x8D, 0x8F, 0x90, 0x9D, 0x01, 0xFF}};
    {
        std::lock_guard lock(sim.Slave().Mutex());
        for (std::uint8_t c = 1; c <= 64; ++c)
            sim.Slave().Model().coinIds[c] = ids[c % 4];
    }
    const std::string path = dir.File("p.qvd");
    ASSERT_EQ(ToFile(1, path), kIdsConfigurationDownloaded);
    // Reseeding makes the simulator another validator with different identifiers before the file
    // is written back.
    SetUpDevice(sim, 3);
    DecodedClone file = *DecodeCloneFile(*ReadFileBytes(path, 10000));
    CloneReceiver receiver;
    ASSERT_TRUE(ReadCloneReceiver(session, receiver));
    ASSERT_EQ(WriteCloneFile(session, 2000, file, receiver, [](unsigned) {}), 0u);
    std::lock_guard lock(sim.Slave().Mutex());
    for (std::uint8_t c = 1; c <= 64; ++c)
        EXPECT_EQ(Hex(sim.Slave().Model().coinIds[c]), Hex(ids[c % 4])) << int(c);
}

// Validator A's file into validator B, whose references differ.
class CloneIntoOther : public CloneTransfer {
protected:
    void SetUp() override {
        CloneTransfer::SetUp();
        // Reads validator A (seed 1) into the file, then reads B's receiver data. The log is
        // cleared so tests count only the write.
        ASSERT_EQ(ToFile(1, path), kIdsConfigurationDownloaded);
        SetUpDevice(sim, 3); // now validator B
        file = *DecodeCloneFile(*ReadFileBytes(path, 10000));
        ASSERT_TRUE(ReadCloneReceiver(session, receiver));
        sim.Slave().ClearRequests();
    }
    std::string path = dir.File("a.qvd");
    DecodedClone file;
    CloneReceiver receiver;
};

// Prints 20 big-endian limits and then bytes 40 and 41, in the layout the script prints.
std::string ChannelText(const std::array<std::uint8_t, 42>& c) {
    std::ostringstream out;
    for (std::size_t k = 0; k < 20; ++k) {
        out << ((c[2 * k] << 8) | c[2 * k + 1]) << ' ';
    }
    out << int(c[40]) << ' ' << int(c[41]) << '\n';
    return out.str();
}

TEST_F(CloneIntoOther, ChannelsRescaledIdentifiersBlocksAndDates) {
    const auto before = sim.State().channels;
    // Channel types 21 (A) and 23 (B) differ, so that question is raised and the firmware question
    // is not.
    EXPECT_FALSE(QuestionsFor(file, receiver).otherFirmware);
    EXPECT_TRUE(QuestionsFor(file, receiver).otherChannelType);
    ASSERT_EQ(WriteCloneFile(session, 2000, file, receiver, [](unsigned) {}), 0u);

    std::string mine;
    for (std::size_t c = 0; c < 62; ++c) {
        mine += ChannelText(sim.State().channels[c]);
    }
    // Scales each of the 62 channels by B's reference over A's, using index 62 for limit indices
    // 2, 3, 6, 7, 16 and 17 and index 63 otherwise. It truncates and caps at 65534. For example,
    // 1050 * 20050 / 19950 gives 1055 for index 0, limit 0.
    const char* script = R"(import sys
from fractions import Fraction
L = lambda c, k, seed: 1000 + seed * 50 + c * 300 + k * 37
out = ''
for c in range(62):
    row = []
    for k in range(20):
        ref = 62 if k in (2, 3, 6, 7, 16, 17) else 63
        row.append(min(int(Fraction(L(c, k, 1) * L(ref, k, 3), L(ref, k, 1))), 65534))
    out += ' '.join(map(str, row)) + ' %d 1\n' % (c + 1)
sys.stdout.write(out)
)";
    const auto expected = devsim::RunProgram({"python3", "-c", script});
    ASSERT_TRUE(expected) << "python3 is needed for this test";
    EXPECT_EQ(mine, *expected);
    // The reference channels keep B's own records.
    EXPECT_EQ(sim.State().channels[62], before[62]);
    EXPECT_EQ(sim.State().channels[63], before[63]);
    for (const auto& r : sim.Slave().Requests()) {
        if (r.header == 183) {
            // Byte 1 of each upload is the channel number, and none is above 62.
            EXPECT_LE(r.data[1], 62);
        }
    }
    {
        std::lock_guard lock(sim.Slave().Mutex());
        auto& model = sim.Slave().Model();
        EXPECT_EQ(model.coinIds[7], (std::vector<std::uint8_t>{'E', 'U', '7', '0', '0', 'B'}));
        EXPECT_EQ(model.dataBlocks[4][0], 4 * 32 + 1); // A's block 4
        EXPECT_EQ(model.dataBlocks[11][31], std::uint8_t(11 * 32 + 31 + 1));
        EXPECT_EQ(model.dataBlocks[3][0], 3 * 32 + 3); // before the configuration: B's own
    }
    const auto today = devsim::RunProgram({"date", "+%-d %-m %Y"});
    ASSERT_TRUE(today);
    unsigned d = 0, m = 0, y = 0;
    ASSERT_EQ(std::sscanf(today->c_str(), "%u %u %u", &d, &m, &y), 3);
    // Both the extended database version and the aux field carry today's date as day, month and
    // year - 2000.
    const auto version = sim.Field("db-version-ext");
    EXPECT_EQ(version, (std::vector<std::uint8_t>{0, 0, std::uint8_t(d), std::uint8_t(m),
                                                  std::uint8_t(y - 2000)}));
    const auto aux = sim.Field("aux");
    EXPECT_EQ(aux[0], d);
    EXPECT_EQ(aux[1], m);
    EXPECT_EQ(aux[2], y - 2000);
}

TEST_F(CloneIntoOther, ReceiverStorageLargerOrSmallerThanTheFile) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 5> storage;
        std::uint8_t firstWritten, lastWritten;
    };
    // The file holds 8 blocks of 32 from block 4.
    const Case cases[] = {
        {"receiver larger: only the file's blocks", {2, 16, 32, 16, 32}, 4, 11},
        {"receiver smaller: up to its last block", {2, 8, 32, 8, 32}, 4, 7},
    };
    // Only blocks held in both the file and the receiver are written: 4..11 for a 16-block
    // receiver and 4..7 for an 8-block one.
    for (const Case& c : cases) {
        {
            std::lock_guard lock(sim.Slave().Mutex());
            sim.Slave().Model().dataStorage = c.storage;
        }
        ASSERT_TRUE(ReadCloneReceiver(session, receiver));
        EXPECT_TRUE(QuestionsFor(file, receiver).otherLength) << c.name;
        sim.Slave().ClearRequests();
        EXPECT_EQ(WriteCloneFile(session, 2000, file, receiver, [](unsigned) {}), 0u) << c.name;
        std::vector<int> written;
        for (const auto& r : sim.Slave().Requests()) {
            if (r.header == 214) {
                written.push_back(r.data[0]);
                // Each block begins with A's byte block * 32 + 1, so a shifted block number would
                // show.
                EXPECT_EQ(r.data[1], static_cast<std::uint8_t>(r.data[0] * 32 + 1)) << c.name;
            }
        }
        ASSERT_FALSE(written.empty()) << c.name;
        EXPECT_EQ(written.front(), c.firstWritten) << c.name;
        EXPECT_EQ(written.back(), c.lastWritten) << c.name;
        EXPECT_EQ(written.size(), std::size_t(c.lastWritten - c.firstWritten + 1)) << c.name;
        // The channels still come from the file's channel records.
        EXPECT_EQ(sim.State().channels[0][40], 1) << c.name;
        EXPECT_EQ(sim.State().channels[0][41], 1) << c.name;
    }
}

TEST_F(CloneIntoOther, AFailureStopsWhatFollowsIt) {
    struct Case {
        const char* name;
        std::uint8_t header;
        std::size_t okBefore; // exchanges of that header answered before the refusal
        std::uint32_t message;
        std::size_t uploads, coinWrites, stamps;
    };
    // A refused block stops everything after it, the date included. A refused channel stops
    // further channels and all identifiers, and a refused identifier stops further identifiers. In
    // both of those cases the date still goes out once.
    const Case cases[] = {
        {"refused block write", 214, 2, kIdsErrorWritingBlock, 0, 0, 0},
        {"refused channel", 183, 10, kIdsErrorExecuting, 10 + kRetries, 0, 1},
        {"refused coin id", 185, 5, kIdsErrorExecuting, 62, 5 + kRetries, 1},
    };
    for (const Case& c : cases) {
        std::vector<devsim::cctalk::Reply> replies(c.okBefore, devsim::cctalk::Reply::Ack());
        for (const auto& r : Refusal()) {
            replies.push_back(r);
        }
        sim.Slave().ClearRequests();
        sim.Slave().Script(c.header, replies);
        EXPECT_EQ(WriteCloneFile(session, 2000, file, receiver, [](unsigned) {}), c.message)
            << c.name;
        EXPECT_EQ(sim.Slave().RequestCount(183), c.uploads) << c.name;
        EXPECT_EQ(sim.Slave().RequestCount(185), c.coinWrites) << c.name;
        EXPECT_EQ(sim.Slave().RequestCount(24), c.stamps) << c.name; // programming date
    }
}

TEST_F(CloneIntoOther, MeaninglessReferencesWriteBlocksAndDateButNoChannels) {
    // A 0xFFFF limit makes B's references meaningless. The 8 blocks and the date are still
    // written, but no channel or identifier is.
    receiver.reference64.limits[4] = 0xFFFF;
    EXPECT_EQ(WriteCloneFile(session, 2000, file, receiver, [](unsigned) {}),
              kIdsDeviceReferencesMeaningless);
    EXPECT_EQ(sim.Slave().RequestCount(214), 8u);
    EXPECT_EQ(sim.Slave().RequestCount(183), 0u);
    EXPECT_EQ(sim.Slave().RequestCount(185), 0u);
    EXPECT_EQ(sim.Slave().RequestCount(24), 1u);
    receiver.reference64.limits[4] = 100;
    // With B's reference restored, a 0xFFFF in the file's reference channel gives the file-side
    // message.
    file.image.channels[62].limits[0] = 0xFFFF;
    EXPECT_EQ(WriteCloneFile(session, 2000, file, receiver, [](unsigned) {}),
              kIdsFileReferencesMeaningless);
}

} // namespace
} // namespace qv4hd
