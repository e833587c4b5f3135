// The Status page's rules on an image, without a display: identification texts and colours,
// the location store, and the tokens with the coin entries they rewrite.
#include <gtest/gtest.h>

#include "image_files.h"

#include "model/StatusModel.h"

namespace {

using namespace cambiora;
using namespace cambiora::image;

// Writes text into a field of kTextFieldSize bytes and zero-fills the rest; text as long as the
// field leaves no terminating zero.
void PutText(CKGImage& image, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < kTextFieldSize; ++i) {
        image.SetU8(at + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// Reading stops at 19 characters, and 19 blanks read as empty while 18 are kept as they are.
TEST(StatusModel, TextsAreCutAtNineteenAndNineteenBlanksReadEmpty) {
    CKGImage image = cgtest::MakeImage(1);
    const std::pair<std::string, std::string> cases[] = {
        {std::string(19, ' '), ""},
        {std::string(18, ' '), std::string(18, ' ')},
        {"Bar Centrale", "Bar Centrale"},
        {std::string(20, 'x'), std::string(19, 'x')},
    };
    for (const auto& [stored, shown] : cases) {
        PutText(image, kDescription, stored);
        EXPECT_EQ(ReadIdentification(image).description, shown) << '"' << stored << '"';
    }
}

// The expected image is the original with only the location bytes taken from the result and the
// asset number set, so any other changed byte fails the comparison.
TEST(StatusModel, StoreIdentificationWritesOnlyLocationAndAsset) {
    CKGImage image = cgtest::MakeImage(1);
    image.SetU32(kSerialNumber, 4711);
    image.SetU8(kFirmwareVersion, 150); // the device's, never range-checked or rewritten
    PutText(image, kLocation, std::string(20, 'z'));
    CKGImage expected = image;
    StoreIdentification(image, "Hall 2 next to the door", 99);
    // The 23-character entry keeps only its first 19 characters.
    EXPECT_EQ(ImageText(image, kLocation), "Hall 2 next to the ");
    EXPECT_EQ(image.U8(kLocation + 19), 0); // the field's last byte cleared
    EXPECT_EQ(image.U32(kAssetNumber), 99u);
    for (std::size_t i = 0; i < kTextFieldSize; ++i) {
        expected.SetU8(kLocation + i, image.U8(kLocation + i));
    }
    expected.SetU32(kAssetNumber, 99);
    EXPECT_EQ(image, expected);
    EXPECT_EQ(ReadIdentification(image).firmware[0], 150);
}

// The actual serial's background is {0,255,0} when it equals the factory validator's serial, and
// {255,63,0} otherwise.
TEST(StatusModel, ActualSerialIsGreenWhenItIsTheFactorysValidator) {
    KGIdentification id;
    id.factoryValidatorSerial = id.actualValidatorSerial = 1234;
    EXPECT_EQ(ActualSerialBackground(id), (KGRgb{0, 255, 0}));
    id.actualValidatorSerial = 1235;
    EXPECT_EQ(ActualSerialBackground(id), (KGRgb{255, 63, 0}));
}

// Type bytes 3 and above read as False; only Vend makes the line cell editable and only Value the
// value cell, yet both cells always show the stored numbers, with value 150 shown as "1.50".
TEST(StatusModel, TokenTypeBytesAndTheCellsTheyMakeEditable) {
    CKGImage image = cgtest::MakeImage(1);
    struct Case {
        std::uint8_t byte;
        TokenType type;
        bool line, value;
    };
    const Case cases[] = {{0, TokenType::None, false, false},
                          {1, TokenType::Vend, true, false},
                          {2, TokenType::Value, false, true},
                          {3, TokenType::False, false, false},
                          {255, TokenType::False, false, false}};
    for (const Case& c : cases) {
        image.SetU8(Token(2) + kTokenType, c.byte);
        image.SetU8(Token(2) + kTokenLine, 42);
        image.SetU16(Token(2) + kTokenValue, 150);
        const TokenCells cells = ReadToken(image, 2);
        EXPECT_EQ(cells.type, c.type) << int(c.byte);
        EXPECT_EQ(cells.lineEditable, c.line) << int(c.byte);
        EXPECT_EQ(cells.valueEditable, c.value) << int(c.byte);
        EXPECT_EQ(cells.line, "42");
        EXPECT_EQ(cells.value, "1.50");
    }
}

// The coin entry a token's type leaves, under each price mode.
TEST(StatusModel, TokenTypesRewriteTheirCoinUnderEachPriceMode) {
    struct Case {
        TokenType chosen;
        std::uint8_t priceMode;
        TokenType shown;
        std::uint8_t number, enable, cashBox;
        std::uint32_t value;
    };
    // Token 1 rewrites coin entry 15. Vend under price modes 0 and 2 shows None and clears the
    // coin; under mode 1 it keeps number 15, enables it and sets cash-box byte 7 with no value.
    // Value sets the value and change value to 50 units from "0.50".
    const Case cases[] = {
        {TokenType::Vend, 0, TokenType::None, 0, 0, 0, 0},
        {TokenType::Vend, 2, TokenType::None, 0, 0, 0, 0},
        {TokenType::Vend, 1, TokenType::Vend, 15, 1, 7, 0},
        {TokenType::Value, 0, TokenType::Value, 15, 1, 7, 50},
        {TokenType::None, 1, TokenType::None, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CKGImage image = cgtest::MakeImage(1);
        const std::size_t at = Coin(15);
        // A coin 15 that was in tube 2 with a max level.
        image.SetU8(at + kCoinNumber, 15);
        image.SetU32(at + kCoinValue, 200);
        image.SetU8(at + kCoinMaxLevel, 9);
        image.SetU8(at + CoinRouteToTube(2), 2);
        image.SetU16(at + kCoinChangeValue, 200);
        const TokenEdit edit = ApplyTokenType(image, 1, c.chosen, "0.50", c.priceMode);
        SCOPED_TRACE(::testing::Message() << int(c.chosen) << " mode " << int(c.priceMode));
        EXPECT_EQ(edit.shown, c.shown);
        EXPECT_FALSE(edit.valueRefused);
        // Coin 15 is reported as the only coin entry rewritten.
        EXPECT_EQ(edit.changed.coins, std::vector<int>{15});
        EXPECT_EQ(image.U8(at + kCoinNumber), c.number);
        EXPECT_EQ(image.U8(at + kCoinEnable), c.enable);
        EXPECT_EQ(image.U8(at + kCoinRouteToCashBox), c.cashBox);
        EXPECT_EQ(image.U32(at + kCoinValue), c.value);
        EXPECT_EQ(image.U16(at + kCoinChangeValue), c.value);
        // "None" clears the whole entry; the others keep the max level and tube routes.
        const bool cleared = c.shown == TokenType::None;
        EXPECT_EQ(image.U8(at + kCoinMaxLevel), cleared ? 0 : 9);
        EXPECT_EQ(image.U8(at + CoinRouteToTube(2)), cleared ? 0 : 2);
        EXPECT_EQ(image.U8(Token(1) + kTokenType), 0); // the record waits for the store
    }
}

// 655.36 needs 65536 units, one more than a 16-bit value holds; the refusal keeps the value cell
// editable and leaves the image untouched.
TEST(StatusModel, AValueTooLargeForItsFieldIsRefusedAndChangesNothing) {
    CKGImage image = cgtest::MakeImage(1);
    const CKGImage before = image;
    const TokenEdit edit = ApplyTokenType(image, 2, TokenType::Value, "655.36", 1);
    EXPECT_TRUE(edit.valueRefused);
    EXPECT_TRUE(edit.valueEditable);
    EXPECT_EQ(image, before);
    // "1000" at two decimals is 100000 units, also beyond 16 bits, so StoreToken refuses it.
    EXPECT_FALSE(StoreToken(image, 2, TokenType::Value, "1", "1000"));
    EXPECT_EQ(image, before);
}

// Line texts above 100, even those beyond 32 bits, store as 100, and an empty line stores 0; the
// value "0.25" stores as 25.
TEST(StatusModel, StoreTokenCapsTheLineAndKeepsAnUnknownType) {
    const std::pair<const char*, int> lines[] = {
        {"250", 100}, {"100", 100}, {"99", 99}, {"", 0}, {"99999999999999999999", 100}};
    for (const auto& [text, stored] : lines) {
        CKGImage image = cgtest::MakeImage(1);
        ASSERT_TRUE(StoreToken(image, 1, TokenType::Vend, text, "0.25"));
        EXPECT_EQ(image.U8(Token(1) + kTokenLine), stored) << text;
        EXPECT_EQ(image.U8(Token(1) + kTokenType), 1);
        EXPECT_EQ(image.U16(Token(1) + kTokenValue), 25);
    }
    CKGImage image = cgtest::MakeImage(1);
    image.SetU8(Token(2) + kTokenType, 3);
    // Byte 3 reads as False, and storing False keeps the 3 instead of rewriting it.
    ASSERT_TRUE(StoreToken(image, 2, TokenType::False, "5", "0"));
    EXPECT_EQ(image.U8(Token(2) + kTokenType), 3);
}

} // namespace
