// The Coins and Tubes pages' rules on an image, without a display: routes against the tube
// table, Enable, the max-level and value rules, and the tubes' level corrections.
#include <gtest/gtest.h>

#include "image_files.h"

#include "model/CoinsModel.h"
#include "model/TubesModel.h"

namespace {

using namespace cambiora;
using namespace cambiora::image;

// Adds the field's offset to what Tube gives for record t, so TubeField(3, kTubeCoin) is the coin
// byte of the third tube record.
std::size_t TubeField(int t, std::size_t field) {
    return Tube(static_cast<std::size_t>(t)) + field;
}

// Coin columns from 4 + 1 upward are tubes: coin 3 (i = 0) is checked in column 7 (4 + 3), coin 6
// (i = 3) in column 6 (4 + 2).
TEST(CoinsModel, ANewImageRoutesCoinsOneAndTwoToTheCashBoxAndThreeToEightToTubes) {
    const CoinRows rows = ReadCoinRows(cgtest::MakeImage(1));
    EXPECT_TRUE(rows[0].Route(kCoinColCashBox));
    EXPECT_FALSE(rows[0].enable);
    EXPECT_TRUE(rows[1].Route(kCoinColCashBox));
    const int tubes[] = {3, 4, 5, 2, 6, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(rows[static_cast<std::size_t>(2 + i)].Route(4 + tubes[i])) << i + 3;
    }
    EXPECT_EQ(rows[0].number, " 1");
    CKGImage image = cgtest::MakeImage(1);
    const CKGImage before = image;
    // Storing the unedited rows must leave the image byte for byte as it was, so any field read
    // one way and written back another shows here.
    ASSERT_TRUE(StoreCoinRows(image, rows));
    EXPECT_EQ(image, before);
}

TEST(CoinsModel, CheckingTubeThreeOfCoinFour) {
    CKGImage image = cgtest::MakeImage(1);
    CoinRows rows = ReadCoinRows(image);
    // The row is checked first; OnRouteClicked then carries the check over to the other rows and
    // into the image.
    rows[3].Route(kCoinColTube1 + 2) = true; // coin 4, "Tube 3"
    const KGChangedFields changed = OnRouteClicked(rows, image, 4, kCoinColTube1 + 2);
    // In a new image column 7 is coin 3's tube 3 (the same column as kCoinColTube1 + 2 here), so
    // after coin 4 takes it no other row may keep it.
    for (int n = 1; n <= 64; ++n) {
        const CoinRow& row = rows[static_cast<std::size_t>(n - 1)];
        if (n != 4) {
            EXPECT_FALSE(row.Route(7)) << n;
        }
    }
    EXPECT_TRUE(rows[2].Route(kCoinColCashBox));  // coin 3 left tube 3 for the cash box
    EXPECT_TRUE(rows[63].Route(kCoinColCashBox)); // an empty row too
    EXPECT_FALSE(rows[3].Route(kCoinColCashBox));
    EXPECT_TRUE(rows[3].enable);
    // The record numbered 3 (the first record in a new image) takes coin 4.
    EXPECT_EQ(image.U8(TubeField(3, kTubeCoin)), 4);
    // The tube record copies the coin's max level and value; the value is a 32-bit coin field
    // compared with a 16-bit tube field.
    EXPECT_EQ(image.U8(TubeField(3, kTubeMaxLevel)), image.U8(Coin(4) + kCoinMaxLevel));
    EXPECT_EQ(image.U16(TubeField(3, kTubeValue)), image.U32(Coin(4) + kCoinValue));
    // Only the record that changed is reported, so the Tubes page refreshes just that one.
    EXPECT_EQ(changed.tubes, std::vector<int>{3});
}

TEST(CoinsModel, RoutesWriteTheRecordNumberedTAndLevelsTheTthRecord) {
    CKGImage image = cgtest::MakeImage(1);
    // Tube records in reverse order: record k holds tube 7 - k.
    for (int k = 1; k <= 6; ++k) {
        // Actual level 9 and min level 5 in every record let the clearing below show which levels
        // are reset and which are kept.
        image.SetU8(TubeField(k, kTubeNumber), static_cast<std::uint8_t>(7 - k));
        image.SetU8(TubeField(k, kTubeActualLevel), 9);
        image.SetU8(TubeField(k, kTubeMinLevel), 5);
    }
    CoinRows rows = ReadCoinRows(image);
    rows[0].Route(kCoinColTube1 + 1) = true; // coin 1 into tube 2
    rows[0].maxLevel = "44";
    OnRouteClicked(rows, image, 1, kCoinColTube1 + 1);
    // A route looks up the record whose number field is 2: with the reversed numbers that is
    // record 5 (7 - 5 = 2).
    EXPECT_EQ(image.U8(TubeField(5, kTubeCoin)), 1); // record 5 is numbered 2
    EXPECT_EQ(image.U8(TubeField(5, kTubeMaxLevel)), 44);

    rows[0].maxLevel = "50";
    OnMaxLevelEdited(rows, image, 1);
    // A max-level edit goes to the record in position 2 instead, not to record 5 that the route
    // filled.
    EXPECT_EQ(image.U8(TubeField(2, kTubeMaxLevel)), 50); // the second record
    rows[0].value = "0.20";
    ASSERT_TRUE(OnValueEdited(rows, image, 1, false));
    // The typed "0.20" is stored in hundredths, as 20.
    EXPECT_EQ(image.U16(TubeField(2, kTubeValue)), 20);

    // Clearing tube 2 clears the second record's five fields and keeps its other levels.
    rows[0].Route(kCoinColTube1 + 1) = false;
    OnRouteClicked(rows, image, 1, kCoinColTube1 + 1);
    // The coin, max, actual and charge level bytes are zeroed and the value word too, while the
    // min level keeps the 5 set above.
    for (std::size_t f : {kTubeCoin, kTubeMaxLevel, kTubeActualLevel, kTubeChargeLevel}) {
        EXPECT_EQ(image.U8(TubeField(2, f)), 0) << f;
    }
    EXPECT_EQ(image.U16(TubeField(2, kTubeValue)), 0);
    EXPECT_EQ(image.U8(TubeField(2, kTubeMinLevel)), 5);
    // Coin 1 started without Enable and stays without it once it leaves its tube.
    EXPECT_FALSE(rows[0].enable);
}

TEST(CoinsModel, CashBoxOfACoinInTwoTubesAndEnableOnTheFirstAndLastRows) {
    CKGImage image = cgtest::MakeImage(1);
    CoinRows rows = ReadCoinRows(image);
    rows[9].Route(kCoinColTube1) = rows[9].Route(kCoinColTube1 + 1) = true; // coin 10
    rows[9].Route(kCoinColCashBox) = true;
    // Checking the cash box of coin 10, set in tubes 1 and 2, removes it from both, sets Enable,
    // and clears the coin and max level of records 1 and 2.
    OnRouteClicked(rows, image, 10, kCoinColCashBox);
    EXPECT_FALSE(rows[9].Route(kCoinColTube1) || rows[9].Route(kCoinColTube1 + 1));
    EXPECT_TRUE(rows[9].enable);
    for (int t : {1, 2}) {
        EXPECT_EQ(image.U8(TubeField(t, kTubeCoin)), 0) << t;
        EXPECT_EQ(image.U8(TubeField(t, kTubeMaxLevel)), 0) << t;
    }

    // Rows 1 and 64 are the first and last of the 64 coins; toggling Enable there sets the cash
    // box to match and must change no other row.
    for (int n : {1, 64}) {
        CoinRows before = rows;
        CoinRow& row = rows[static_cast<std::size_t>(n - 1)];
        row.enable = !row.enable;
        OnEnableClicked(rows, image, n);
        EXPECT_EQ(row.Route(kCoinColCashBox), row.enable) << n;
        for (int other = 1; other <= 64; ++other) {
            if (other != n) {
                EXPECT_EQ(rows[static_cast<std::size_t>(other - 1)],
                          before[static_cast<std::size_t>(other - 1)])
                    << n << " touched " << other;
            }
        }
    }
    // Clearing Enable of a coin still in a tube: the box comes back checked.
    rows[2].enable = false; // coin 3 in tube 3
    // Coin 3 still sits in tube 3 from the new image, so clearing its Enable is undone and its
    // cash box stays clear.
    OnEnableClicked(rows, image, 3);
    EXPECT_TRUE(rows[2].enable);
    EXPECT_FALSE(rows[2].Route(kCoinColCashBox));
}

TEST(CoinsModel, ValueOfATokenCoinGoesToTheTokenOnlyWhenItIsAValueToken) {
    CKGImage image = cgtest::MakeImage(1);
    CoinRows rows = ReadCoinRows(image);
    rows[14].value = "0.75";
    // With the last argument false the value stays with the coin: no token is reported and token 1
    // keeps 0.
    auto changed = OnValueEdited(rows, image, 15, false);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->tokens.empty());
    EXPECT_EQ(image.U16(Token(1) + kTokenValue), 0);
    changed = OnValueEdited(rows, image, 15, true);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->tokens, std::vector<int>{1});
    EXPECT_EQ(image.U16(Token(1) + kTokenValue), 75);
    // This value is refused: nothing is returned and token 1 keeps the 75 stored before.
    rows[14].value = "700";
    EXPECT_FALSE(OnValueEdited(rows, image, 15, true));
    EXPECT_EQ(image.U16(Token(1) + kTokenValue), 75);
}

TEST(TubesModel, LevelCorrections) {
    TubeRow row;
    // Every column starts at "0"; each case sets only the three level columns the checks read.
    row.fill("0");
    struct Case {
        const char *maxLevel, *maxUser, *minLevel;
        LevelShown min, maxUserShown;
    };
    // Each check reads the typed values of the same row on its own, so one case gives both
    // results; a corrected result comes padded to three characters with true, one taken as typed
    // keeps its text with false.
    const Case cases[] = {
        {"72", "68", " 3", {"  3", true}, {"68", false}},
        {"72", "68", "10", {"10", false}, {"68", false}},
        {"72", "68", "80", {" 68", true}, {" 80", true}},
        {"72", "90", "10", {"10", false}, {" 72", true}},
        {"72", "20", "30", {" 20", true}, {" 30", true}},
        // Typed beyond the level's byte: held to the level above it as any level beyond that
        // is, never shown as typed while the byte keeps 255.
        {"72", "300", "10", {"10", false}, {" 72", true}},
        {"255", "300", "10", {"10", false}, {"255", true}},
        {"255", "99999999999", "10", {"10", false}, {"255", true}},
        {"255", "255", "300", {"255", true}, {"255", false}},
    };
    for (const Case& c : cases) {
        row[kTubeColMaxLevel] = c.maxLevel;
        row[kTubeColMaxUserLevel] = c.maxUser;
        row[kTubeColMinLevel] = c.minLevel;
        EXPECT_EQ(CheckMinLevel(row), c.min) << c.maxUser << " " << c.minLevel;
        EXPECT_EQ(CheckMaxUserLevel(row), c.maxUserShown) << c.maxUser << " " << c.minLevel;
    }
}

TEST(CoinsTubesModel, ALevelBeyondItsByteIsRefusedNotCut) {
    // The max level of every coin and the charge level of every tube: 0 and 255 are stored,
    // 256 and a long run of digits are refused with nothing stored.
    const struct {
        const char* typed;
        int stored; // -1: refused
    } cases[] = {{"0", 0}, {"255", 255}, {"256", -1}, {"99999999999", -1}};
    for (const auto& c : cases) {
        for (int n = 1; n <= static_cast<int>(kCoinCount); ++n) {
            // A fresh image for each coin, so one refusal cannot leak into the next coin's check.
            CKGImage image = cgtest::MakeImage(1);
            const CKGImage before = image;
            CoinRows rows = ReadCoinRows(image);
            rows[static_cast<std::size_t>(n - 1)].maxLevel = c.typed;
            int coin = 0;
            // Coin 0 and field Value are set beforehand so the test sees StoreCoinRows report the
            // coin number and MaxLevel on refusal.
            CoinField field = CoinField::Value;
            ASSERT_EQ(StoreCoinRows(image, rows, &coin, &field), c.stored >= 0)
                << "coin " << n << " " << c.typed;
            if (c.stored >= 0) {
                EXPECT_EQ(image.U8(Coin(static_cast<std::size_t>(n)) + kCoinMaxLevel), c.stored);
            } else {
                EXPECT_EQ(coin, n);
                EXPECT_EQ(field, CoinField::MaxLevel);
                // A refused row leaves the whole image untouched, not just the bad field.
                EXPECT_EQ(image, before);
            }
        }
        for (int k = 1; k <= static_cast<int>(kTubeCount); ++k) {
            CKGImage image = cgtest::MakeImage(1);
            const CKGImage before = image;
            std::array<TubeRow, kTubeCount> rows;
            for (int t = 1; t <= static_cast<int>(kTubeCount); ++t) {
                rows[static_cast<std::size_t>(t - 1)] = ReadTubeRow(image, t);
            }
            // The same four entries go through the charge level column of each tube record, which
            // must report its tube and column when refused.
            rows[static_cast<std::size_t>(k - 1)][kTubeColChargeLevel] = c.typed;
            int tube = 0;
            int column = 0;
            ASSERT_EQ(StoreTubeRows(image, rows, &tube, &column), c.stored >= 0)
                << "tube " << k << " " << c.typed;
            if (c.stored >= 0) {
                EXPECT_EQ(image.U8(TubeField(k, kTubeChargeLevel)), c.stored);
            } else {
                EXPECT_EQ(tube, k);
                EXPECT_EQ(column, kTubeColChargeLevel);
                EXPECT_EQ(image, before);
            }
        }
    }
}

TEST(TubesModel, RowsStoredAsBytesAndANewImageIsUnchanged) {
    CKGImage image = cgtest::MakeImage(1);
    std::array<TubeRow, kTubeCount> rows;
    for (int k = 1; k <= 6; ++k) {
        rows[static_cast<std::size_t>(k - 1)] = ReadTubeRow(image, k);
    }
    const CKGImage before = image;
    ASSERT_TRUE(StoreTubeRows(image, rows));
    EXPECT_EQ(image, before);
    rows[5][kTubeColChargeLevel] = "17";
    // The actual level is held at 255 here, while a charge level beyond a byte is refused by the
    // test above.
    rows[5][kTubeColActualLevel] = "999"; // held at the byte's largest value
    ASSERT_TRUE(StoreTubeRows(image, rows));
    EXPECT_EQ(image.U8(TubeField(6, kTubeChargeLevel)), 17);
    EXPECT_EQ(image.U8(TubeField(6, kTubeActualLevel)), 255);
    // The medium level byte keeps its value when other columns of the row are stored.
    EXPECT_EQ(image.U8(TubeField(6, kTubeMediumLevel)), before.U8(TubeField(6, kTubeMediumLevel)));
}

} // namespace
