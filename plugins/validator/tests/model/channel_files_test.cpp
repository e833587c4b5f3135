// The channel file commands and the normalisation upload: files on disk, questions answered by
// a script, and the normalisation through Serilon and the real serial layer against the
// validator simulator.
#include <gtest/gtest.h>

#include <deque>

#include "files/ChannelCsv.h"
#include "files/FileIo.h"
#include "model/ChannelFiles.h"
#include "model/ValidatorTextIds.h"
#include "serilon/Serilon.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port index given to CCT_StartSession for the simulator that is opened on "COM3".
constexpr std::uint8_t kCom3 = 2;
// Attempts per exchange given to the session. A scripted refusal needs this many NAKs before one
// request counts as failed.
constexpr std::uint8_t kRetries = 3;

// Records the questions and messages; questions answered from a queue, else OK.
struct ScriptedUi {
    std::vector<std::uint32_t> shown; // questions and messages, in order
    // Answers are taken from the front, one per question. Once the queue is empty, every further
    // question is answered true (OK).
    std::deque<bool> answers;
    // The callbacks capture this, so the ScriptedUi must outlive the load that calls them.
    // Messages are recorded but need no answer.
    ChannelFileUi Ui() {
        return {[this](std::uint32_t q) {
                    shown.push_back(q);
                    if (answers.empty()) {
                        return true;
                    }
                    const bool a = answers.front();
                    answers.pop_front();
                    return a;
                },
                [this](std::uint32_t m) { shown.push_back(m); }};
    }
};

// Limits differ by channel and index (2000 + 10 * c + k), so a rescale or a misplaced record shows
// in comparisons. For example, index 61, limit 19 is 2629. The coin is the channel index.
ChannelSet Edited() {
    ChannelSet set;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        for (std::size_t k = 0; k < kChannelLimits; ++k) {
            set[c].limits[k] = static_cast<std::uint16_t>(2000 + c * 10 + k);
        }
        set[c].coin = static_cast<std::uint8_t>(c);
    }
    return set;
}

TEST(ChannelFiles, SaveAndLoadOnOneValidatorAsksNothing) {
    testsupport::TempDir dir;
    const std::string path = dir.File("ch.csv");
    // Channel type 27 is written into the file. Loading it back with the same type and the same
    // device channels asks no question and shows no message.
    ASSERT_EQ(SaveChannelFile(path, Edited(), 27), 0u);
    EXPECT_EQ(testsupport::ReadWholeFile(path), EncodeChannelCsv(Edited(), 27));
    ScriptedUi ui;
    const auto loaded = LoadChannelFile(path, 27, Edited(), ui.Ui());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, Edited());
    EXPECT_TRUE(ui.shown.empty());
}

TEST(ChannelFiles, UnknownChannelTypeOrUnwritableFileSavesNothing) {
    testsupport::TempDir dir;
    const std::string path = dir.File("ch.csv");
    testsupport::WriteWholeFile(path, "older");
    // Without a channel type the save is refused, and the older content of the file stays.
    EXPECT_EQ(SaveChannelFile(path, Edited(), std::nullopt), kIdsErrorExecuting);
    EXPECT_EQ(testsupport::ReadWholeFile(path), "older");
    // A path inside a folder that does not exist gives the opening error instead.
    EXPECT_EQ(SaveChannelFile(dir.File("no/such.csv"), Edited(), 1), kIdsErrorOpeningFile);
}

TEST(ChannelFiles, ThreeChannelFileAsksAndIsRefusedByItsReferences) {
    testsupport::TempDir dir;
    const std::string path = dir.File("three.csv");
    std::string text = EncodeChannelCsv(Edited(), 5);
    // Keeps the text up to and including the line ending before channel 4's line, so the file
    // stops after channel 3's record.
    text = text.substr(0, text.find("\r\n 4;") + 2);
    testsupport::WriteWholeFile(path, text);
    struct Case {
        const char* name;
        std::deque<bool> answers;
        std::vector<std::uint32_t> shown;
        bool taken;
    };
    // The expected questions run in this order: recompute, then file references meaningless, then
    // load anyway. Declining the recompute skips the meaningless message, and refusing "load
    // anyway" takes nothing.
    const Case cases[] = {
        {"all OK",
         {},
         {kIdsRecomputeChannels, kIdsFileReferencesMeaningless, kIdsLoadAnyway},
         true},
        {"load anyway refused",
         {true, false},
         {kIdsRecomputeChannels, kIdsFileReferencesMeaningless, kIdsLoadAnyway},
         false},
        {"no re-computation, load anyway",
         {false, true},
         {kIdsRecomputeChannels, kIdsLoadAnyway},
         true},
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        ui.answers = c.answers;
        const auto loaded = LoadChannelFile(path, 5, Edited(), ui.Ui());
        EXPECT_EQ(ui.shown, c.shown) << c.name;
        ASSERT_EQ(loaded.has_value(), c.taken) << c.name;
        if (loaded) {
            // Channel 3 comes through unscaled in every taken case. Channel 4, which is absent
            // from the file, becomes a blank channel.
            EXPECT_EQ((*loaded)[2], Edited()[2]) << c.name;
            EXPECT_EQ((*loaded)[3], BlankChannel()) << c.name;
        }
    }
}

TEST(ChannelFiles, FaultsAndTypeQuestion) {
    testsupport::TempDir dir;
    const std::string path = dir.File("f.csv");
    std::string text = EncodeChannelCsv(Edited(), 5);
    // Replaces the whole of channel 5's line with only three fields, which cuts its record short.
    const std::size_t line5 = text.find("\r\n 5;") + 2;
    text.replace(line5, text.find("\r\n", line5) - line5, " 5;1;2;3"); // a short line
    testsupport::WriteWholeFile(path, text);
    ScriptedUi ui;
    auto loaded = LoadChannelFile(path, 5, Edited(), ui.Ui());
    // A short line is reported once as a read error but does not stop the load.
    EXPECT_EQ(ui.shown, (std::vector<std::uint32_t>{kIdsErrorReadingFile}));
    ASSERT_TRUE(loaded);
    // The fields that are present are kept (limit index 2 gets 3), and the missing ones become 0.
    EXPECT_EQ((*loaded)[4].limits[2], 3);
    EXPECT_EQ((*loaded)[4].limits[3], 0);

    ScriptedUi other;
    other.answers = {false};
    // A type-5 file loaded for type 6 asks about the other channel type. Answering no refuses the
    // load.
    EXPECT_FALSE(LoadChannelFile(path, 6, Edited(), other.Ui()));
    EXPECT_EQ(other.shown, (std::vector<std::uint32_t>{kIdsOtherChannelType}));

    // An empty file is a read error and a missing file is an opening error. Neither one loads
    // anything.
    testsupport::WriteWholeFile(path, "");
    ScriptedUi empty;
    EXPECT_FALSE(LoadChannelFile(path, 5, Edited(), empty.Ui()));
    EXPECT_EQ(empty.shown, (std::vector<std::uint32_t>{kIdsErrorReadingFile}));
    ScriptedUi missing;
    EXPECT_FALSE(LoadChannelFile(dir.File("none.csv"), 5, Edited(), missing.Ui()));
    EXPECT_EQ(missing.shown, (std::vector<std::uint32_t>{kIdsErrorOpeningFile}));
}

// Indices 62 and 63 act as references. Each limit is rescaled by the device reference over the
// file reference, using 62 for some limit indices and 63 for the others.
TEST(ChannelFiles, ChannelsOfAnotherValidatorAreRescaled) {
    testsupport::TempDir dir;
    const std::string path = dir.File("other.csv");
    ChannelSet source = Edited();
    source[62].limits.fill(1000);
    source[63].limits.fill(4000);
    testsupport::WriteWholeFile(path, EncodeChannelCsv(source, 5));
    ChannelSet device = Edited();
    device[62].limits.fill(1100);
    device[63].limits.fill(2000);
    ScriptedUi ui;
    const auto loaded = LoadChannelFile(path, 5, device, ui.Ui());
    ASSERT_TRUE(loaded);
    // Only the recompute question appears, and its default OK answer makes the load rescale.
    EXPECT_EQ(ui.shown, (std::vector<std::uint32_t>{kIdsRecomputeChannels}));
    // Limit 0 is scaled by index 63: 2000 * 2000 / 4000 = 1000.
    EXPECT_EQ((*loaded)[0].limits[0], 2000 * 2000 / 4000);
    EXPECT_EQ((*loaded)[0].limits[2], 2002 * 1100 / 1000); // B by channel 63
    // In integer arithmetic, 2629 * 2000 / 4000 = 1314, with the half dropped.
    EXPECT_EQ((*loaded)[61].limits[19], (2000 + 610 + 19) * 2000 / 4000);
}

class Normalisation : public ::testing::Test {
protected:
    // ReadChannelType returns this 7 for the classes other than class 4.
    void SetUp() override {
        ASSERT_EQ(CCT_StartSession(kCom3, 0, kRetries, &session, 2), 1);
        sim.SetField("channel-type", {7});
    }
    void TearDown() override { CCT_EndSession(session); }

    // Writes size bytes valued 1..250 in a cycle, so zero padding can be told apart from file
    // content. Every call reuses the same path.
    std::string NrxFile(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i % 250 + 1);
        }
        const std::string path = dir.File("n.nrx");
        testsupport::WriteWholeFile(path, bytes);
        return path;
    }

    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3"};
    // Set to the real session by CCT_StartSession in SetUp.
    std::uint8_t session = 0xFF;
    testsupport::TempDir dir;
};

TEST_F(Normalisation, ShortFileIsRefusedBeforeAnythingIsSent) {
    std::uint32_t message = 0;
    EXPECT_FALSE(ReadNrxFile(NrxFile(815), 1, message));
    EXPECT_EQ(message, kIdsErrorReadingFile);
    EXPECT_FALSE(ReadNrxFile(NrxFile(818), 4, message));
    EXPECT_EQ(message, kIdsErrorReadingFile);
    EXPECT_FALSE(ReadNrxFile(dir.File("none.nrx"), 1, message));
    EXPECT_EQ(message, kIdsErrorOpeningFile);
    // Files one byte short of data plus channel type fail while reading, so the simulator logs no
    // request.
    EXPECT_TRUE(sim.Slave().Requests().empty());
}

TEST_F(Normalisation, BlocksWithZerosAfterTheDataThenCompute) {
    struct Case {
        std::uint8_t modelClass;
        std::size_t n;
        std::uint8_t first;
    };
    for (const Case& c : {Case{1, 815, 10}, Case{4, 818, 8}}) {
        std::uint32_t message = 1;
        // The file is exactly the data plus the channel-type byte. Its last byte, n % 250 + 1 (66
        // for n = 815), is the channel type.
        const auto image = ReadNrxFile(NrxFile(c.n + 1), c.modelClass, message);
        ASSERT_TRUE(image);
        EXPECT_EQ(message, 0u);
        EXPECT_EQ(image->channelType, static_cast<std::uint8_t>(c.n % 250 + 1));
        // Class 4 gives 240 even though the simulator's field holds 7, while class 1 reads that 7.
        EXPECT_EQ(ReadChannelType(session, c.modelClass), c.modelClass == 4 ? 240 : 7);
        std::array<std::uint8_t, 42> before;
        {
            // The simulator state is shared with its serial side, so it is read and changed under
            // the slave's mutex.
            std::lock_guard lock(sim.Slave().Mutex());
            sim.State().computeDelayMs = 3000; // computing takes longer than other replies
            before = sim.State().channels[0];
        }
        EXPECT_EQ(SendNormalisation(session, *image), 0u);
        std::lock_guard lock(sim.Slave().Mutex());
        const auto& blocks = sim.State().normalisationBlocks;
        // 13 blocks of 64 bytes make 832 bytes: the data (815 or 818) followed by zeros. The
        // blocks are numbered from the class's first block (10 or 8) up to that number plus 12.
        ASSERT_EQ(blocks.size(), 13u);
        EXPECT_EQ(blocks.begin()->first, c.first);
        EXPECT_EQ(blocks.rbegin()->first, c.first + 12);
        std::vector<std::uint8_t> all;
        for (const auto& [number, data] : blocks) {
            ASSERT_EQ(data.size(), 64u);
            all.insert(all.end(), data.begin(), data.end());
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Below n each byte matches the file; at n and beyond it is zero, so the channel-type
            // byte is never uploaded.
            EXPECT_EQ(all[i], i < c.n ? i % 250 + 1 : 0) << i;
        }
        EXPECT_NE(sim.State().channels[0], before); // the device computed
    }
}

TEST_F(Normalisation, RefusalsEndTheUpload) {
    std::uint32_t message = 0;
    const auto image = ReadNrxFile(NrxFile(900), 1, message);
    ASSERT_TRUE(image);
    using devsim::cctalk::Reply;
    // kRetries NAKs make a single exchange fail on every attempt.
    const std::vector<Reply> nak(kRetries, Reply::Nak());
    struct Case {
        const char* name;
        std::uint8_t header;
        std::vector<Reply> replies;
        std::uint32_t message;
        std::size_t blocks;
    };
    std::vector<Reply> startThenNak{Reply::Ack()};
    startThenNak.insert(startThenNak.end(), nak.begin(), nak.end());
    std::vector<Reply> twoBlocks{Reply::Ack(), Reply::Ack()};
    twoBlocks.insert(twoBlocks.end(), nak.begin(), nak.end());
    // Header 96 carries both the start and the compute. A NAK run at once fails the start; one ACK
    // followed by NAKs fails the compute after all 13 blocks. On header 214, two blocks are
    // accepted and the third is tried kRetries times.
    const Case cases[] = {
        {"start", 96, nak, kIdsNormalisationStartFailed, 0},
        {"block", 214, twoBlocks, kIdsErrorWritingBlock, 2 + kRetries},
        {"compute", 96, startThenNak, kIdsNormalisationComputeFailed, 13},
    };
    for (const Case& c : cases) {
        // Clears the log so RequestCount(214) counts only this case's block writes.
        sim.Slave().ClearRequests();
        sim.Slave().Script(c.header, c.replies);
        EXPECT_EQ(SendNormalisation(session, *image), c.message) << c.name;
        EXPECT_EQ(sim.Slave().RequestCount(214), c.blocks) << c.name;
    }
    // None of the three cases leaves a completed normalisation in the simulator's count.
    EXPECT_EQ(sim.State().normalisations, 0u);
}

} // namespace
} // namespace qv4hd
