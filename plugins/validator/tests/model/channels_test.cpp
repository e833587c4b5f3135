// The Channels page's model: the overlap rules and check, the editing operations, and the read,
// write and reload of channels through Serilon and the real serial layer against the validator
// simulator (what reached the device is read back from the simulator's own state and log).
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "channel_records.h"
#include "model/ChannelsModel.h"
#include "model/ModelClass.h"
#include "serilon/Serilon.h"
#include "validator/validator_sim.h"

namespace qv4hd {
namespace {

// Port index given to CCT_StartSession for the simulator that is opened on "COM3".
constexpr std::uint8_t kCom3 = 2;

// A channel of `coin` whose ten windows are [base, base + 100], with an option bit the page
// never changes.
ChannelRecord Channel(std::uint8_t coin, std::uint16_t base) {
    return validator_test::WindowsChannel(coin, base, 0x40);
}

TEST(ChannelOverlap, WindowsOverlapAsTheirBoundsLie) {
    // Bounds count as inside, so windows sharing one bound overlap, while a gap of one value keeps
    // them apart.
    struct Case {
        std::uint16_t infA, supA, infB, supB;
        bool overlap;
    } const cases[] = {
        {100, 200, 150, 250, true},  // Sup A inside B
        {150, 250, 100, 200, true},  // Inf A inside B
        {100, 300, 150, 250, true},  // B inside A
        {150, 250, 100, 300, true},  // A inside B
        {100, 200, 200, 300, true},  // touching bounds
        {100, 199, 200, 300, false}, // apart
        {301, 400, 200, 300, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowsOverlap(c.infA, c.supA, c.infB, c.supB), c.overlap)
            << c.infA << "-" << c.supA << " / " << c.infB << "-" << c.supB;
    }
}

TEST(ChannelOverlap, PairsOfOneCoinDisabledFakeOrOutOfRangeAreSkipped) {
    const ChannelRecord a = Channel(1, 1000);
    ChannelRecord b = Channel(2, 1050);
    // Windows 1000..1100 and 1050..1150 share 1050..1100 in every measure.
    EXPECT_TRUE(PairChecked(a, b));
    EXPECT_TRUE(ChannelsOverlap(a, b));

    // Channels overlap only if every measure's windows overlap, so moving just the last measure
    // apart clears the pair.
    ChannelRecord nine = b;
    nine.limits[18] = 5000; // L apart: nine measures overlap, the tenth not
    nine.limits[19] = 5100;
    EXPECT_FALSE(ChannelsOverlap(a, nine));

    struct Case {
        const char* name;
        ChannelRecord other;
    };
    // These pairs are never checked: the same coin, a disabled channel (coin bit 0x80), a fake
    // (options bit 0x01), coin 0 and coin 65. The test checks both argument orders.
    ChannelRecord same = b, disabled = b, fake = b, coin0 = b, coin65 = b;
    same.coin = 1;
    disabled.coin |= 0x80;
    fake.options |= 0x01;
    coin0.coin = 0;
    coin65.coin = 65;
    for (const Case& c : {Case{"same coin", same}, Case{"disabled", disabled}, Case{"fake", fake},
                          Case{"coin 0", coin0}, Case{"coin 65", coin65}}) {
        EXPECT_FALSE(PairChecked(a, c.other)) << c.name;
        EXPECT_FALSE(PairChecked(c.other, a)) << c.name;
    }
}

// Channels 3 and 9 (coins 1 and 2) overlap, channel 20 (coin 3) lies apart; a fake of coin 4
// over channel 3 is never reported.
ChannelSet ThreeChannels() {
    // Blank channels are disabled fakes, as RowOf shows below, so the other 60 are never checked.
    ChannelSet set;
    set.fill(BlankChannel());
    set[2] = Channel(1, 1000);
    // Windows 1080..1180 meet channel 3's 1000..1100 on 1080..1100.
    set[8] = Channel(2, 1080);
    set[19] = Channel(3, 3000);
    set[30] = Channel(4, 1000);
    // A fake is skipped even though channel 31 lies exactly over channel 3.
    set[30].options |= 0x01;
    return set;
}

TEST(ChannelOverlap, CheckRunsPassesUntilNoneOverlapOrCancel) {
    // OK with a fix: one dialog, and the fixed records are taken.
    ChannelSet set = ThreeChannels();
    std::vector<std::pair<int, int>> shown;
    // Pairs are reported by 1-based number (3 and 9 for indices 2 and 8), and the callback's edits
    // to a and b reach the set. Returning true runs another pass.
    EXPECT_TRUE(
        CheckOverlaps(set, [&](std::uint8_t i, std::uint8_t j, ChannelRecord& a, ChannelRecord& b) {
            shown.emplace_back(i, j);
            EXPECT_EQ(a, ThreeChannels()[2]);
            EXPECT_EQ(b, ThreeChannels()[8]);
            b.limits[0] = 1101; // A apart
            return true;
        }));
    // Moving measure A apart clears the pair, so the next pass finds nothing and the dialog is
    // shown only once.
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{3, 9}}));
    EXPECT_EQ(set[8].limits[0], 1101);

    // OK without a change: the next pass shows the pair again.
    set = ThreeChannels();
    shown.clear();
    EXPECT_TRUE(
        CheckOverlaps(set, [&](std::uint8_t i, std::uint8_t j, ChannelRecord&, ChannelRecord& b) {
            shown.emplace_back(i, j);
            // The first OK leaves the pair overlapping, so it is shown again. Disabling channel 9
            // on the second showing ends the check.
            if (shown.size() == 2) {
                b.coin |= 0x80; // disabled
            }
            return true;
        }));
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(ChannelEnabled(set[8]));

    // Cancel ends the check at once, the records as they were.
    set = ThreeChannels();
    int calls = 0;
    EXPECT_FALSE(
        CheckOverlaps(set, [&](std::uint8_t, std::uint8_t, ChannelRecord& a, ChannelRecord&) {
            ++calls;
            a.limits[0] = 1;
            return false;
        }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(set, ThreeChannels());

    // Nothing overlapping: no dialog.
    set = ThreeChannels();
    set[8] = Channel(2, 2000);
    // With channel 9 at 2000..2100, no checked pair overlaps, so the check returns true without a
    // callback.
    EXPECT_TRUE(CheckOverlaps(set, [](auto, auto, auto&, auto&) {
        ADD_FAILURE() << "no pair overlaps";
        return false;
    }));
}

TEST(ChannelEditing, ResetCopyAndRowsKeepTheOtherOptionBits) {
    ChannelSet set = ThreeChannels();
    // Channel numbers are 1-based, so channel 3 resets index 2.
    ResetChannel(set, 3);
    EXPECT_EQ(set[2], BlankChannel());
    const ChannelRow blank = RowOf(BlankChannel());
    // A blank channel shows limits of 65535 and coin 127, and is disabled and fake.
    EXPECT_EQ(blank.limits[0], 65535u);
    EXPECT_EQ(blank.coin, 127u);
    EXPECT_FALSE(blank.enabled);
    EXPECT_TRUE(blank.fake);

    set = ThreeChannels();
    // Copying onto channel 62 (index 61) is done.
    CopyChannel(set, 9, 62);
    EXPECT_EQ(set[61], set[8]);
    ResetChannel(set, 63); // the references are never touched
    CopyChannel(set, 9, 63);
    // Index 62 was already blank in ThreeChannels, so staying blank shows that neither the reset
    // nor the copy wrote to channel 63.
    EXPECT_EQ(set[62], BlankChannel());
    // Only indices 0..61 are checked as blanked here.
    ResetAllChannels(set);
    for (std::size_t c = 0; c < 62; ++c) {
        EXPECT_EQ(set[c], BlankChannel()) << c;
    }

    ChannelRow row = RowOf(Channel(5, 100));
    row.enabled = false;
    row.fake = true;
    row.coin = 300;        // held at 127, never cut to its low bits
    row.limits[0] = 70000; // held at 65535
    // RecordOf keeps the option bits it does not edit from the record passed second. Bit 0x40
    // stays, fake adds 0x01 (giving 0x41), and disabled shows as coin 127 | 0x80 = 0xFF.
    const ChannelRecord r = RecordOf(row, Channel(5, 100));
    EXPECT_EQ(r.coin, 0xFF);
    EXPECT_EQ(r.options, 0x41);
    EXPECT_EQ(r.limits[0], 65535);
    row.fake = false;
    row.enabled = true;
    row.coin = 12;
    // Starting from r with both bits set, unsetting fake drops 0x01 and enabling drops 0x80,
    // leaving coin 12.
    EXPECT_EQ(RecordOf(row, r).options, 0x40);
    EXPECT_EQ(RecordOf(row, r).coin, 12);
}

TEST(ChannelTexts, VersionsPrintedWithTheirWidths) {
    // The version is right-aligned in three characters. The extended text gives the number in
    // five, day and month in two, and the year as the base plus the last byte (2000 + 12, 2000 +
    // 255).
    EXPECT_EQ(DatabaseVersionText(7), "  7");
    EXPECT_EQ(DatabaseVersionExtText({3, 5, 11, 12}, 2000), "    3 -  5/11/2012");
    EXPECT_EQ(DatabaseVersionExtText({65535, 31, 12, 255}, 2000), "65535 - 31/12/2255");
    const std::uint8_t reply[] = {0x01, 0x02, 9, 8, 7, 0xAA};
    // The number is the first two bytes, high byte first (0x01, 0x02 gives 0x0102). A sixth byte
    // is ignored, and a four-byte reply is refused.
    EXPECT_EQ(DecodeDatabaseVersionReply(reply, 6), (DatabaseVersionExt{0x0102, 9, 8, 7}));
    EXPECT_FALSE(DecodeDatabaseVersionReply(reply, 4));
}

// Today's date as the system's `date` command gives it.
Date DateCommand() {
    // Reads the date apart from the code under test, so the stamp is compared with the host clock.
    // It gives zeros if the command fails.
    FILE* p = popen("date '+%d %m %Y'", "r");
    unsigned d = 0, m = 0, y = 0;
    if (p != nullptr) {
        if (std::fscanf(p, "%u %u %u", &d, &m, &y) != 3) {
            d = m = y = 0;
        }
        pclose(p);
    }
    return {d, m, y};
}

class ChannelsDevice : public ::testing::Test {
protected:
    // Builds a fresh simulator from a preset and fills the 64 channels big-endian (channel c at c
    // * 300, coin c % 60 + 1). It sets database version 9 and extended version 300 (0x01 0x2C),
    // day 5, month 11, year 12, and then opens the session.
    void Start(const char* preset = "validator", std::uint8_t modelClass = kClassProfessional) {
        sim = std::make_unique<devsim::validator::ValidatorSim>(
            ports, "COM3", *devsim::validator::FindValidatorPreset(preset));
        {
            std::lock_guard lock(sim->Slave().Mutex());
            for (std::uint8_t c = 1; c <= 64; ++c) {
                EncodeChannel(Channel(std::uint8_t(c % 60 + 1), std::uint16_t(c * 300)),
                              ByteOrder::Big, sim->State().channels[c - 1].data());
            }
            sim->Slave().Model().databaseVersion = 9;
        }
        sim->SetField("db-version-ext", {0x01, 0x2C, 5, 11, 12});
        ASSERT_EQ(CCT_StartSession(kCom3, 0, 3, &session, 2), 1);
        context.session = session;
        context.modelClass = modelClass;
    }
    void TearDown() override {
        // Start may fail or never run, which leaves 0xFF and no session to end.
        if (session != 0xFF) {
            CCT_EndSession(session);
        }
    }
    // Decodes the simulator's stored record for the 1-based channel c.
    ChannelRecord DeviceChannel(std::uint8_t c) {
        std::lock_guard lock(sim->Slave().Mutex());
        return DecodeChannel(sim->State().channels[c - 1].data(), ByteOrder::Big);
    }
    // Logged requests with one header, in the order they were sent.
    std::vector<devsim::cctalk::Request> Sent(std::uint8_t header) {
        std::vector<devsim::cctalk::Request> out;
        for (const auto& r : sim->Slave().Requests()) {
            if (r.header == header) {
                out.push_back(r);
            }
        }
        return out;
    }

    devsim::PortsDirectory ports;
    std::unique_ptr<devsim::validator::ValidatorSim> sim;
    std::uint8_t session = 0xFF;
    PageContext context;
    CChannelsModel model;
};

TEST_F(ChannelsDevice, ReadTakesAllChannelsAndBothVersions) {
    Start();
    ASSERT_TRUE(model.ReadFromDevice(context));
    for (std::uint8_t c = 1; c <= 64; ++c) {
        ASSERT_EQ(model.read[c - 1], DeviceChannel(c)) << int(c);
    }
    EXPECT_EQ(model.edited, model.read);
    // Channel 5 was seeded at 5 * 300 = 1500.
    EXPECT_EQ(model.read[4].limits[0], 1500);
    EXPECT_EQ(model.databaseVersion, 9);
    EXPECT_EQ(model.databaseVersionExt, (DatabaseVersionExt{300, 5, 11, 12}));
}

TEST_F(ChannelsDevice, ShortReplyIsSkippedAndAFailedRequestCounts) {
    Start();
    model.read[0] = Channel(50, 7);
    // A 41-byte reply for channel 1 is not taken. Channel 1 keeps its earlier record, and the read
    // still succeeds.
    sim->Slave().Script(22, {devsim::cctalk::Reply::Ack(std::vector<std::uint8_t>(41, 0))});
    EXPECT_TRUE(model.ReadFromDevice(context)) << "another length is no failure";
    EXPECT_EQ(model.read[0], Channel(50, 7));
    EXPECT_EQ(model.read[1], DeviceChannel(2));

    using devsim::cctalk::Reply;
    // Three NAKs fail channel 1 on every attempt. The read then reports failure but still reads
    // the remaining channels.
    sim->Slave().Script(22, {Reply::Nak(), Reply::Nak(), Reply::Nak()});
    EXPECT_FALSE(model.ReadFromDevice(context));
    EXPECT_EQ(model.read[0], Channel(50, 7));
    EXPECT_EQ(model.read[63], DeviceChannel(64)) << "the other channels are still read";
}

TEST_F(ChannelsDevice, WriteSendsOnlyChangedChannelsAndStampsOnce) {
    Start();
    ASSERT_TRUE(model.ReadFromDevice(context));
    sim->Slave().ClearRequests();
    // With edited equal to read, nothing differs and nothing is sent.
    EXPECT_TRUE(model.WriteToDevice(context));
    EXPECT_TRUE(Sent(183).empty());
    EXPECT_TRUE(Sent(70).empty()) << "nothing sent, nothing stamped";

    model.edited[4].limits[3] = 4242;
    EXPECT_TRUE(model.WriteToDevice(context));
    const auto uploads = Sent(183);
    ASSERT_EQ(uploads.size(), 1u);
    // The upload is a zero byte, the 1-based channel number, and then the 42-byte big-endian
    // record.
    std::vector<std::uint8_t> expected{0, 5};
    std::uint8_t record[42];
    EncodeChannel(model.edited[4], ByteOrder::Big, record);
    expected.insert(expected.end(), record, record + 42);
    EXPECT_EQ(uploads[0].data, expected);
    EXPECT_EQ(DeviceChannel(5), model.edited[4]);
    // A successful upload copies the edited record into read, so the next write skips it.
    EXPECT_EQ(model.read[4], model.edited[4]);
    const auto stamps = Sent(70);
    ASSERT_EQ(stamps.size(), 1u);
    const Date today = DateCommand();
    // The stamp is two zero bytes followed by today's day, month and year - 2000.
    EXPECT_EQ(stamps[0].data,
              (std::vector<std::uint8_t>{0, 0, std::uint8_t(today.day), std::uint8_t(today.month),
                                         std::uint8_t(today.year - 2000)}));

    // Sent once: the next write has nothing to send.
    sim->Slave().ClearRequests();
    EXPECT_TRUE(model.WriteToDevice(context));
    EXPECT_TRUE(Sent(183).empty());
}

TEST_F(ChannelsDevice, FailedUploadIsSentAgainAndReported) {
    Start();
    ASSERT_TRUE(model.ReadFromDevice(context));
    model.edited[1].limits[0] = 11;
    model.edited[61].limits[0] = 12;
    using devsim::cctalk::Reply;
    // Channel 2's upload is refused on all three attempts while channel 62's goes through, and the
    // stamp is still sent once.
    sim->Slave().Script(183, {Reply::Nak(), Reply::Nak(), Reply::Nak()});
    sim->Slave().ClearRequests();
    EXPECT_FALSE(model.WriteToDevice(context));
    EXPECT_NE(DeviceChannel(2), model.edited[1]);
    EXPECT_EQ(DeviceChannel(62), model.edited[61]);
    EXPECT_EQ(Sent(70).size(), 1u);

    sim->Slave().ClearRequests();
    EXPECT_TRUE(model.WriteToDevice(context));
    ASSERT_EQ(Sent(183).size(), 1u);
    // read[1] still differs after the failure, so the next write resends only channel 2.
    EXPECT_EQ(Sent(183)[0].data[1], 2);
    EXPECT_EQ(DeviceChannel(2), model.edited[1]);
}

TEST_F(ChannelsDevice, RestrictedValidatorWritesNothing) {
    // The restricted class sends no request at all, even with an edit pending.
    Start("validator-restricted", kClassRestricted);
    ASSERT_TRUE(model.ReadFromDevice(context));
    model.edited[0].limits[0] = 1;
    sim->Slave().ClearRequests();
    EXPECT_TRUE(model.WriteToDevice(context));
    EXPECT_TRUE(sim->Slave().Requests().empty());
}

TEST_F(ChannelsDevice, ChannelsOutsideOneToSixtyTwoAreNeverWritten) {
    Start();
    ASSERT_TRUE(model.ReadFromDevice(context));
    // Indices 62 and 63 are channels 63 and 64, whose edits are never uploaded.
    model.edited[62].limits[0] = 1;
    model.edited[63].limits[0] = 1;
    sim->Slave().ClearRequests();
    EXPECT_TRUE(model.WriteToDevice(context));
    EXPECT_TRUE(Sent(183).empty());
}

TEST_F(ChannelsDevice, ReloadTakesTheDevicesChannelIntoBothRecords) {
    Start();
    ASSERT_TRUE(model.ReadFromDevice(context));
    model.edited[6].limits[0] = 1;
    {
        std::lock_guard lock(sim->Slave().Mutex());
        EncodeChannel(Channel(9, 777), ByteOrder::Big, sim->State().channels[6].data());
    }
    // Reload puts the device record into both read and edited, which drops the pending edit.
    // Channels 0 and 65 are out of range and give nothing.
    EXPECT_EQ(model.ReloadChannel(session, 7), Channel(9, 777));
    EXPECT_EQ(model.read[6], Channel(9, 777));
    EXPECT_EQ(model.edited[6], Channel(9, 777));
    EXPECT_FALSE(model.ReloadChannel(session, 0));
    EXPECT_FALSE(model.ReloadChannel(session, 65));
    // Another length: nothing taken.
    model.edited[7].limits[0] = 1;
    // A 43-byte reply is refused, and the edited record stays as it was.
    sim->Slave().Script(22, {devsim::cctalk::Reply::Ack(std::vector<std::uint8_t>(43, 0))});
    EXPECT_FALSE(model.ReloadChannel(session, 8));
    EXPECT_EQ(model.edited[7].limits[0], 1);
}

} // namespace
} // namespace qv4hd
