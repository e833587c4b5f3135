// The Tuning page without a display: calibration and verify runs coin by coin (windows,
// colours, streak, tolerances, Auto fix), the measurement log byte for byte, the tolerance
// file, and the teach, measurement and channel exchanges through Serilon and the real serial
// layer against the validator simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "files/MeasurementLog.h"
#include "files/ToleranceFile.h"
#include "model/ChannelExchange.h"
#include "model/TuningModel.h"
#include "model/ValidatorLink.h"
#include "serilon/Serilon.h"
#include "testsupport/Fifo.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port number handed to CCT_StartSession; the simulator below is built on "COM3", and both must
// name the same port.
constexpr std::uint8_t kCom3 = 2;
using C = TuneColour;

// Ten measured values with only the first set apart: Coin(500) is 500 followed by nine 1000s;
// index 0 is A and index 9 is L in the tests below.
MeasuredValues Coin(std::uint16_t a, std::uint16_t rest = 1000) {
    MeasuredValues v;
    v.fill(rest);
    v[0] = a;
    return v;
}

// Limits hold a lower and an upper bound per quantity at 2q and 2q + 1, so twenty values give ten
// windows; coin and options are set so tests can see them kept.
ChannelRecord Windows(std::uint16_t lower, std::uint16_t upper) {
    ChannelRecord r;
    for (std::size_t q = 0; q < 10; ++q) {
        r.limits[2 * q] = lower;
        r.limits[2 * q + 1] = upper;
    }
    r.coin = 5;
    r.options = 0x02;
    return r;
}

// ---- Calibration --------------------------------------------------------------------------

TEST(Calibration, OneCoinMakesItsOwnWindowAndAverageKeepsIt) {
    CTuningRun run;
    run.StartCalibration(3);
    // A fresh calibration starts each window inverted, lower 0xFFFF and upper 0, so the first
    // coin's value becomes both bounds.
    EXPECT_EQ(run.Record().options, 0xFF);
    EXPECT_EQ(run.Record().limits[0], 0xFFFF);
    EXPECT_EQ(run.Record().limits[1], 0);
    run.Step(Coin(500));
    EXPECT_EQ(run.Record().limits[0], 500);
    EXPECT_EQ(run.Record().limits[1], 500);
    const QuantityView& a = run.View().quantities[0];
    EXPECT_EQ(a.lowerText, "  500");
    EXPECT_EQ(a.upperText, "  500");
    // Red marks a bound this coin moved; the next test shows a bound it left alone turning green.
    EXPECT_EQ(a.lowerColour, C::Red);
    EXPECT_EQ(a.upperColour, C::Red);
    EXPECT_EQ(a.lastValue, 500);
    EXPECT_EQ(a.sliderMin, 500);
    EXPECT_EQ(a.sliderMax, 500);
    EXPECT_EQ(run.View().coins, 1u);
    EXPECT_EQ(run.View().streak, 0u);
    EXPECT_EQ(run.View().statusColour, C::Red);
    // With one coin the deviation is 0, so averaging leaves the window at 500..500.
    run.ApplyAverage(3.0);
    EXPECT_EQ(run.Record().limits[0], 500);
    EXPECT_EQ(run.Record().limits[1], 500);
}

TEST(Calibration, StreakCountsCoinsSinceTheLastCorrection) {
    CTuningRun run;
    run.StartCalibration(1);
    run.Step(Coin(500));
    run.Step(Coin(520));
    EXPECT_EQ(run.View().quantities[0].lowerColour, C::Green);
    EXPECT_EQ(run.View().quantities[0].upperColour, C::Red);
    // 520 moved the upper bound, so the streak is back at 0 although the lower bound stayed.
    EXPECT_EQ(run.Streak(), 0u);
    for (int i = 0; i < 9; ++i) {
        run.Step(Coin(510));
        EXPECT_EQ(run.View().statusColour, C::Yellow) << i;
    }
    // Nine coins inside the window kept the status yellow; this tenth brings the streak to 10 and
    // turns it green.
    run.Step(Coin(505));
    EXPECT_EQ(run.Streak(), 10u);
    EXPECT_EQ(run.View().statusColour, C::Green);
    EXPECT_EQ(run.View().quantities[0].sliderPos, 505);
    // 499 is below the lower bound 500, so the window widens, the streak drops to 0 and the status
    // turns red.
    run.Step(Coin(499));
    EXPECT_EQ(run.Streak(), 0u);
    EXPECT_EQ(run.View().statusColour, C::Red);
    // Two opening coins, nine at 510, one at 505 and one at 499 make thirteen.
    EXPECT_EQ(run.Coins(), 13u);
}

TEST(Calibration, AverageWidensByTheDeviationOnly) {
    CTuningRun run;
    run.StartCalibration(1);
    // A: 90 and 110 (mean 100, deviation 10); the others all equal.
    run.Step(Coin(90));
    run.Step(Coin(110));
    run.ApplyAverage(2.0);
    // 100 minus and plus 2.0 times the deviation 10 gives 80 and 120; B's coins were equal, so its
    // deviation is 0 and its window stays at 1000.
    EXPECT_EQ(run.Record().limits[0], 80);
    EXPECT_EQ(run.Record().limits[1], 120);
    EXPECT_EQ(run.Record().limits[2], 1000);
    EXPECT_EQ(run.Record().limits[3], 1000);
    // A side that would leave 0..65535 stays as measured (mean 20 and 65515, deviation 20).
    CTuningRun edge;
    edge.StartCalibration(1);
    edge.Step(Coin(0, 65535));
    edge.Step(Coin(40, 65495));
    edge.ApplyAverage(5.0);
    // A's lower would be 20 - 5 * 20 = -80, so it keeps the measured 0 while its upper 20 + 100 =
    // 120 fits; B's upper would be 65615, so only its lower moves, to 65415.
    EXPECT_EQ(edge.Record().limits[0], 0);
    EXPECT_EQ(edge.Record().limits[1], 120);
    EXPECT_EQ(edge.Record().limits[2], 65415);
    EXPECT_EQ(edge.Record().limits[3], 65535);
}

// ---- Tolerance file -----------------------------------------------------------------------

std::string ToleranceText(const std::string& secondLine) {
    // A header naming the twenty bounds, the line of fields, then a third line the parser does not
    // read.
    return "Al;Au;Bl;Bu;Cl;Cu;Dl;Du;El;Eu;Fl;Fu;Gl;Gu;Hl;Hu;Il;Iu;Ll;Lu\r\n" + secondLine +
           "\r\nignored;line\r\n";
}

TEST(ToleranceFile, ShareAndAmountWidenTheWindow) {
    const ToleranceFile file =
        ParseToleranceFile(ToleranceText("10%;5;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0"));
    EXPECT_TRUE(file.complete);
    ASSERT_EQ(file.fields.size(), 20u);
    CTuningRun run;
    run.StartCalibration(1);
    run.Step(Coin(400));
    run.Step(Coin(600));
    run.ApplyToleranceFile(file);
    // The share is taken of the bound it moves: 10% of 400 takes 40 off to give 360, and the plain
    // 5 puts 600 up to 605.
    EXPECT_EQ(run.Record().limits[0], 360);
    EXPECT_EQ(run.Record().limits[1], 605);
}

TEST(ToleranceFile, FieldsAndLimits) {
    struct Case {
        const char* field;
        std::uint16_t bound;
        std::uint16_t amount;
    };
    const Case cases[] = {
        {"10%", 400, 40},       {"10 %", 401, 40},    {"12.5%", 1000, 125}, {"5", 600, 5},
        {" 7 ", 0, 7},          {"abc", 500, 0},      {"-5", 10, 65531},    {"33.3%", 3, 0},
        {"100%", 65535, 65535}, {"0.57%", 10000, 57},
    };
    // Shares are cut toward zero, not rounded: 10% of 401 gives 40 and 33.3% of 3, 0.999, gives 0;
    // text that is no number gives 0 and "-5" comes back as 65531, which is 65536 - 5.
    for (const Case& c : cases) {
        const ToleranceFile file = ParseToleranceFile(std::string("h\n") + c.field);
        ASSERT_EQ(file.fields.size(), 1u) << c.field;
        // A single field is not the twenty a complete file holds.
        EXPECT_FALSE(file.complete);
        EXPECT_EQ(file.fields[0].For(c.bound), c.amount) << c.field;
    }
}

TEST(ToleranceFile, AmountsThatWouldLeaveTheRangeAreNotApplied) {
    CTuningRun run;
    run.StartCalibration(1);
    run.Step(Coin(30, 65530));
    // A lower by 31 (below 0), A upper by 40; B lower by 10, B upper by 6 (above 65535).
    run.ApplyToleranceFile(ParseToleranceFile("h\n31;40;10;6"));
    // A's lower would go to -1, so it stays 30 while its upper reaches 70; B's upper would be
    // 65536, so it stays 65530 while its lower drops to 65520.
    EXPECT_EQ(run.Record().limits[0], 30);
    EXPECT_EQ(run.Record().limits[1], 70);
    EXPECT_EQ(run.Record().limits[2], 65520);
    EXPECT_EQ(run.Record().limits[3], 65530);
}

TEST(ToleranceFile, MissingLinesAndShortLines) {
    EXPECT_TRUE(ParseToleranceFile("").fields.empty());
    EXPECT_TRUE(ParseToleranceFile("header only\r\n").fields.empty());
    EXPECT_FALSE(ParseToleranceFile("h\n1;2;3").complete);
    // A trailing separator adds no empty fourth field.
    EXPECT_EQ(ParseToleranceFile("h\n1;2;3;").fields.size(), 3u);
    // A second line longer than 254 characters is cut there.
    std::string longLine;
    for (int i = 0; i < 20; ++i) {
        longLine += std::string(20, ' ') + "1;";
    }
    // Twenty pieces of 22 characters make a 440-character line, so the cut at 254 leaves fewer
    // than twenty fields.
    EXPECT_LT(ParseToleranceFile("h\n" + longLine).fields.size(), 20u);
    EXPECT_FALSE(ReadToleranceFile("/nonexistent/tolerance.csv"));
}

// ---- Verify -------------------------------------------------------------------------------

TEST(Verify, DeviationsKeepTheLargestAndAutoFixWidensByThem) {
    CTuningRun run;
    run.StartVerify(4, Windows(100, 200));
    // b refers into the view the run keeps, so after each Step it shows the new texts and colours
    // without asking for the view again.
    const QuantityView& b = run.View().quantities[1];
    EXPECT_EQ(b.lowerText, "  100");
    EXPECT_EQ(b.lowText, "    0");
    EXPECT_EQ(b.sliderMin, 100);
    EXPECT_EQ(b.sliderMax, 200);

    MeasuredValues coin;
    coin.fill(150);
    coin[1] = 88; // B 12 below
    run.Step(coin);
    // The deviation text puts the sign first and the amount right-aligned in five places.
    EXPECT_EQ(b.lowText, "-   12");
    EXPECT_EQ(b.lowColour, C::Red);
    EXPECT_EQ(b.lowerColour, C::Red);
    EXPECT_EQ(b.highColour, C::Green);
    EXPECT_EQ(run.View().quantities[0].lowColour, C::Green);
    EXPECT_EQ(run.View().statusColour, C::Red);

    coin[1] = 95; // 5 below: yellow, the 12 stays
    run.Step(coin);
    EXPECT_EQ(b.lowText, "-   12");
    EXPECT_EQ(b.lowColour, C::Yellow);
    EXPECT_EQ(b.lowerColour, C::Red);

    coin[1] = 150; // inside: the edit green, the label stays yellow
    coin[9] = 203; // L 3 above
    run.Step(coin);
    EXPECT_EQ(b.lowerColour, C::Green);
    EXPECT_EQ(b.lowColour, C::Yellow);
    EXPECT_EQ(run.View().quantities[9].highText, "+    3");
    EXPECT_EQ(run.View().quantities[9].sliderPos, 203);
    // The slider's range stays the window while its position may lie outside it.
    EXPECT_EQ(run.View().quantities[9].sliderMax, 200);

    // Auto fix moves each bound out by its largest deviation: B's lower 100 - 12 = 88 and L's
    // upper 200 + 3 = 203, while B's upper, never passed, stays 200.
    run.AutoFix();
    EXPECT_EQ(run.Record().limits[2], 88);
    EXPECT_EQ(run.Record().limits[3], 200);
    EXPECT_EQ(run.Record().limits[19], 203);
    EXPECT_EQ(run.Record().coin, 5);
    EXPECT_EQ(run.Record().options, 0x02);
    // Only the limits change; the coin, options and channel given to StartVerify are kept.
    EXPECT_EQ(run.Channel(), 4);
}

TEST(Verify, TypedBounds) {
    // Spaces anywhere are dropped, even between digits, so "  1 2 " reads as 12.
    EXPECT_EQ(ParseBound("  1 2 "), 12);
    EXPECT_EQ(ParseBound("65535"), 65535);
    EXPECT_EQ(ParseBound("0"), 0);
    // Anything outside 0..65535 is refused rather than wrapped, and so are a sign, a letter, a
    // decimal point and text with no digit.
    for (const char* bad : {"", "   ", "65536", "-1", "12a", "99999999", "1.5"}) {
        EXPECT_FALSE(ParseBound(bad)) << bad;
    }
}

// ---- Measurement log ----------------------------------------------------------------------

TEST(MeasurementLog, TwoCoinsByteForByte) {
    testsupport::TempDir dir;
    const std::string path = dir.File("run.csv");
    // Content put there first proves Create replaces the file rather than adding to it.
    testsupport::WriteWholeFile(path, "an older log that is replaced\r\n");
    CTuningRun run;
    ASSERT_TRUE(run.Log().Create(path));
    run.StartCalibration(1);
    // Each line is the coin's count, then the ten values, each right-aligned in five places,
    // joined by ";" and ended with CRLF.
    run.Step({1, 22, 333, 4444, 55555, 6, 7, 8, 9, 65535});
    run.Step(Coin(500, 0));
    run.End();
    // Once the run has ended, a further coin adds no line.
    run.Step(Coin(1)); // after the end: nothing
    EXPECT_EQ(testsupport::ReadWholeFile(path),
              "N.;A;B;C;D;E;F;G;H;I;L\r\n"
              "    1;    1;   22;  333; 4444;55555;    6;    7;    8;    9;65535\r\n"
              "    2;  500;    0;    0;    0;    0;    0;    0;    0;    0;    0\r\n");
    // A count wider than five places is written whole, not cut.
    EXPECT_EQ(MeasurementLogLine(123456, Coin(1, 2)).substr(0, 7), "123456;");
}

TEST(MeasurementLog, CannotBeCreatedWhereNoFolderIs) {
    CMeasurementLog log;
    EXPECT_FALSE(log.Create("/nonexistent/folder/run.csv"));
    EXPECT_FALSE(log.IsOpen());
}

// The log's path is typed on the window's thread: a FIFO there (whose opening to write waits for
// a reader) is refused at once, and so are a device and a folder. A link the user typed to a
// regular file is written through: the file it points at gets the log and the link stays.
TEST(MeasurementLog, OnlyARegularFileOrAUsersLinkToOneIsWritten) {
    testsupport::TempDir dir;
    const std::string fifo = dir.File("typed.csv");
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    CMeasurementLog log;
    // Starts true so the expectation below shows that Create ran and returned false.
    bool created = true;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(fifo, [&] { created = log.Create(fifo); }))
        << "the log waits on the FIFO";
    EXPECT_FALSE(created);
    // A device and a folder are refused as well, and the log stays closed after all three.
    EXPECT_FALSE(log.Create("/dev/null"));
    EXPECT_FALSE(log.Create(dir.Path()));
    EXPECT_FALSE(log.IsOpen());

    const std::string file = dir.File("runs.csv");
    testsupport::WriteWholeFile(file, "an older log that is replaced\r\n");
    const std::string link = dir.File("latest.csv");
    std::filesystem::create_symlink(file, link);
    ASSERT_TRUE(log.Create(link));
    log.Append(1, Coin(7, 8));
    log.Close();
    // The link itself is kept; the file it points at loses its older content and holds the header
    // and the one line.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testsupport::ReadWholeFile(file),
              MeasurementLogHeader() + MeasurementLogLine(1, Coin(7, 8)));
}

// ---- Exchanges with the simulator ---------------------------------------------------------

class TuningDevice : public ::testing::Test {
protected:
    // Runs after the members are built, so the simulator already serves "COM3" when the session
    // opens.
    void SetUp() override { ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1); }
    void TearDown() override { CCT_EndSession(session); }
    // Hands the simulator's tuning bench and state to f while its mutex is held, since the
    // simulator's thread reads them under the same lock.
    template <class F> void WithBench(F f) {
        std::lock_guard lock(sim.Slave().Mutex());
        f(sim.Tuning(), sim.State());
    }

    // Declared before sim, so the ports exist when the simulator is built from them and outlive
    // it.
    devsim::PortsDirectory ports;
    devsim::validator::ValidatorSim sim{ports, "COM3"};
    std::uint8_t session = 0xFF;
};

TEST_F(TuningDevice, EachCoinIsMeasuredOnce) {
    // With nothing queued the reply's first byte is 0 and no measurement is given.
    EXPECT_FALSE(ReadMeasurement(session, false)); // none pending: byte 0 is 0
    WithBench([](auto& bench, auto&) {
        bench.measures.push_back({1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1234});
        bench.measures.push_back({9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    });
    const auto first = ReadMeasurement(session, true);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[0], 1);
    EXPECT_EQ((*first)[9], 0x1234);
    EXPECT_EQ(ReadMeasurement(session, false).value()[0], 9);
    // Queued measures come out oldest first, each once, so the third read finds none.
    EXPECT_FALSE(ReadMeasurement(session, true));
    WithBench([](auto&, auto& state) { EXPECT_EQ(state.measureFlag, 1); });
}

TEST_F(TuningDevice, TeachRunsToCompletionAndWritesTheChannel) {
    std::uint8_t position = 0;
    std::uint8_t status = 0;
    WithBench([](auto& bench, auto&) {
        bench.teachCoins.push_back({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000});
        bench.teachCoins.push_back({110, 190, 300, 400, 500, 600, 700, 800, 900, 1001});
    });
    ASSERT_TRUE(StartTeach(session, 9));
    EXPECT_TRUE(RequestTeachStatus(session, 0, position, status));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(status, kTeachInProgress);
    EXPECT_TRUE(RequestTeachStatus(session, 0, position, status));
    EXPECT_EQ(position, 2);
    EXPECT_TRUE(RequestTeachStatus(session, 0, position, status));
    EXPECT_EQ(status, kTeachCompleted);
    ChannelRecord record;
    ASSERT_EQ(ReadChannelRecord(session, 9, record), ChannelRead::Ok);
    // The taught window runs from the smallest to the largest of the teach coins: A 100..110, B
    // 190..200, and L's upper is 1001.
    EXPECT_EQ(record.limits[0], 100);
    EXPECT_EQ(record.limits[1], 110);
    EXPECT_EQ(record.limits[2], 190);
    EXPECT_EQ(record.limits[3], 200);
    EXPECT_EQ(record.limits[19], 1001);
}

TEST_F(TuningDevice, TeachAbortAndScriptedError) {
    std::uint8_t position = 0;
    std::uint8_t status = 0;
    WithBench([](auto& bench, auto&) { bench.holdTeach = true; });
    ASSERT_TRUE(StartTeach(session, 3));
    EXPECT_TRUE(RequestTeachStatus(session, 0, position, status));
    EXPECT_EQ(status, kTeachInProgress);
    // A status request with 1 as its second argument aborts the held teach.
    EXPECT_TRUE(RequestTeachStatus(session, 1, position, status));
    EXPECT_EQ(status, kTeachAborted);
    ASSERT_TRUE(StartTeach(session, 3));
    WithBench([](auto& bench, auto&) { bench.teachOutcome = kTeachError; });
    EXPECT_TRUE(RequestTeachStatus(session, 0, position, status));
    EXPECT_EQ(status, kTeachError);
    EXPECT_FALSE(StartTeach(session, 65)); // refused by the device
    // Only the request with 1 counted as an abort, though a second teach was started and a third
    // refused.
    WithBench([](auto& bench, auto&) { EXPECT_EQ(bench.teachAborts, 1u); });
}

// The devsim program's validator has a technician's hand: coins go in on their own.
TEST_F(TuningDevice, HandFeedsCalibrationsAndTeaches) {
    WithBench([](auto& bench, auto&) { bench.handFeeds = true; });
    int coins = 0;
    for (int i = 0; i < 8; ++i) {
        // The hand does not put a coin in for every read: eight reads give two coins, each with A
        // within 36 of 1800.
        if (const auto m = ReadMeasurement(session, true)) {
            ++coins;
            EXPECT_NEAR((*m)[0], 1800, 36);
        }
    }
    EXPECT_EQ(coins, 2);
    std::uint8_t position = 0;
    std::uint8_t status = 0;
    ASSERT_TRUE(StartTeach(session, 2));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(RequestTeachStatus(session, 0, position, status));
        EXPECT_EQ(status, kTeachInProgress);
    }
    ASSERT_TRUE(RequestTeachStatus(session, 0, position, status));
    EXPECT_EQ(status, kTeachCompleted);
    // Five requests saw the teach in progress; the sixth finds it completed at position 5.
    EXPECT_EQ(position, 5);
    ChannelRecord record;
    ASSERT_EQ(ReadChannelRecord(session, 2, record), ChannelRead::Ok);
    EXPECT_LT(record.limits[0], record.limits[1]);
}

TEST_F(TuningDevice, UploadSendsChannelAndRecordBigEndian) {
    ChannelRecord record = Windows(0x0102, 0xA0B0);
    record.coin = 7;
    record.options = 0xFE;
    ASSERT_TRUE(UploadChannelRecord(session, 12, record));
    WithBench([](auto&, auto& state) {
        ASSERT_EQ(state.windowData.size(), 44u); // the library's leading 0, then our 43
        EXPECT_EQ(state.windowData[1], 12);
        // After the 0 and the channel come the twenty limits, two bytes each high byte first, so
        // 0x0102 is 0x01, 0x02 and the first upper starts with 0xA0; coin and options close the 43
        // bytes at 42 and 43.
        EXPECT_EQ(state.windowData[2], 0x01);
        EXPECT_EQ(state.windowData[3], 0x02);
        EXPECT_EQ(state.windowData[4], 0xA0);
        EXPECT_EQ(state.windowData[42], 7);
        EXPECT_EQ(state.windowData[43], 0xFE);
    });
    ChannelRecord back;
    ASSERT_EQ(ReadChannelRecord(session, 12, back), ChannelRead::Ok);
    // Reading the channel back gives the same record that was sent.
    EXPECT_EQ(back, record);
}

TEST_F(TuningDevice, ChannelReadsThatAreNoRecord) {
    ChannelRecord record = Windows(1, 2);
    sim.Slave().Script(22, {devsim::cctalk::Reply::Ack({1, 2, 3})});
    // A three-byte reply is no channel record: the read reports OtherLength and leaves record as
    // it was.
    EXPECT_EQ(ReadChannelRecord(session, 1, record), ChannelRead::OtherLength);
    EXPECT_EQ(record, Windows(1, 2));
    sim.FailField("channel");
    // A refused read reports Failed, apart from a reply of the wrong length.
    EXPECT_EQ(ReadChannelRecord(session, 1, record), ChannelRead::Failed);
}

} // namespace
} // namespace qv4hd
