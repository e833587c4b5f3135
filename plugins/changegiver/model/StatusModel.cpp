/*
 * Implements the Status page's rules. It reads the identification and the two token records from
 * the image, stores the location and asset number, and lets a token's type rewrite the coin entry
 * the token occupies (coin 15 or 16). ApplyTokenType works on that coin entry, while StoreToken
 * writes the token record itself. The rewritten coins are reported so that the other pages can
 * show them again.
 */
#include "model/StatusModel.h"

#include <algorithm>

#include "model/CellNumber.h"
#include "model/Money.h"

namespace cambiora {
namespace {

using namespace image;

// The offset of the coin entry a token occupies, found through TokenCoin.
std::size_t CoinAt(int token) {
    return Coin(static_cast<std::size_t>(TokenCoin(token)));
}

} // namespace

std::string ImageText(const CKGImage& image, std::size_t offset) {
    std::string text;
    for (std::size_t i = 0; i < kImageTextLength; ++i) {
        const auto ch = static_cast<char>(image.U8(offset + i));
        if (ch == '\0') {
            break;
        }
        text.push_back(ch);
    }
    // Only a field of exactly 19 blanks counts as empty; shorter runs of blanks are kept.
    if (text == std::string(kImageTextLength, ' ')) {
        text.clear();
    }
    return text;
}

KGIdentification ReadIdentification(const CKGImage& image) {
    KGIdentification id;
    id.serialNumber = image.U32(kSerialNumber);
    id.description = ImageText(image, kDescription);
    id.location = ImageText(image, kLocation);
    id.assetNumber = image.U32(kAssetNumber);
    for (std::size_t i = 0; i < 3; ++i) {
        id.firmware[i] = image.U8(kFirmwareVersion + i);
    }
    id.factoryValidatorSerial = image.U32(kFactoryValidatorSerial);
    id.actualValidatorSerial = image.U32(kActualValidatorSerial);
    return id;
}

void StoreIdentification(CKGImage& image, std::optional<std::string_view> location,
                         std::uint32_t assetNumber) {
    // Without a location the loop never runs. With one, every byte up to kTextFieldSize is
    // written: the first 19 characters of the text and NUL for the rest, so a shorter location
    // clears what the old one left.
    for (std::size_t i = 0; location && i < kTextFieldSize; ++i) {
        const bool inText = i < kImageTextLength && i < location->size();
        image.SetU8(kLocation + i, inText ? static_cast<std::uint8_t>((*location)[i]) : 0);
    }
    image.SetU32(kAssetNumber, assetNumber);
}

KGRgb ActualSerialBackground(const KGIdentification& identification) {
    return identification.actualValidatorSerial == identification.factoryValidatorSerial
               ? KGRgb{0, 255, 0}
               : KGRgb{255, 63, 0};
}

TokenCells EditabilityOf(TokenType type) {
    TokenCells cells;
    cells.type = type;
    cells.lineEditable = type == TokenType::Vend;
    cells.valueEditable = type == TokenType::Value;
    return cells;
}

TokenCells ReadToken(const CKGImage& image, int token) {
    const std::size_t at = Token(static_cast<std::size_t>(token));
    const std::uint8_t typeByte = image.U8(at + kTokenType);
    // Type bytes above 2 show as False, the type the list does not know.
    TokenCells cells =
        EditabilityOf(typeByte <= 2 ? static_cast<TokenType>(typeByte) : TokenType::False);
    cells.line = std::to_string(image.U8(at + kTokenLine));
    cells.value = FormatMoney(image.U16(at + kTokenValue), image.Decimals());
    return cells;
}

TokenEdit ApplyTokenType(CKGImage& image, int token, TokenType type, std::string_view valueText,
                         std::uint8_t priceMode) {
    // Vend needs price holding; otherwise the type falls back to None, which then clears the coin
    // entry.
    if (type == TokenType::Vend && priceMode != kPriceModeHolding) {
        type = TokenType::None;
    }
    TokenEdit edit;
    const TokenCells cells = EditabilityOf(type);
    edit.shown = type;
    edit.lineEditable = cells.lineEditable;
    edit.valueEditable = cells.valueEditable;
    const std::size_t at = CoinAt(token);
    const auto coinNumber = static_cast<std::uint8_t>(TokenCoin(token));
    switch (type) {
    // None clears every field of the coin entry, including its route to each tube.
    case TokenType::None:
        image.SetU8(at + kCoinNumber, 0);
        image.SetU32(at + kCoinValue, 0);
        image.SetU8(at + kCoinMaxLevel, 0);
        image.SetU8(at + kCoinEnable, 0);
        image.SetU16(at + kCoinChangeValue, 0);
        for (std::size_t t = 1; t <= kTubeCount; ++t) {
            image.SetU8(at + CoinRouteToTube(t), 0);
        }
        image.SetU8(at + kCoinRouteToCashBox, 0);
        break;
    // Vend sets the value and change value to 0 and leaves the max level and the tube routes as
    // they were.
    case TokenType::Vend:
        image.SetU8(at + kCoinNumber, coinNumber);
        image.SetU32(at + kCoinValue, 0);
        image.SetU8(at + kCoinEnable, 1);
        image.SetU16(at + kCoinChangeValue, 0);
        image.SetU8(at + kCoinRouteToCashBox, kCashBoxRoute);
        break;
    case TokenType::Value: {
        // The value is parsed before any write, so a refused value leaves the coin entry untouched
        // and reports no changed coin.
        const std::optional<std::uint16_t> value = MoneyEntry16(valueText, image.Decimals());
        if (!value) {
            edit.valueRefused = true;
            return edit;
        }
        image.SetU8(at + kCoinNumber, coinNumber);
        image.SetU32(at + kCoinValue, *value);
        image.SetU16(at + kCoinChangeValue, *value);
        image.SetU8(at + kCoinEnable, 1);
        image.SetU8(at + kCoinRouteToCashBox, kCashBoxRoute);
        break;
    }
    // False returns without reporting a coin, since nothing was written.
    case TokenType::False:
        return edit;
    }
    edit.changed.coins.push_back(TokenCoin(token));
    return edit;
}

bool StoreToken(CKGImage& image, int token, TokenType type, std::string_view lineText,
                std::string_view valueText) {
    // The value is checked first, so a refusal writes none of the record.
    const std::optional<std::uint16_t> value = MoneyEntry16(valueText, image.Decimals());
    if (!value) {
        return false;
    }
    const std::size_t at = Token(static_cast<std::size_t>(token));
    image.SetU8(at + kTokenLine, static_cast<std::uint8_t>(CellNumber(lineText, kTokenLineMax)));
    image.SetU16(at + kTokenValue, *value);
    // False keeps the stored type byte, so a byte the list does not know survives a store.
    if (type != TokenType::False) {
        image.SetU8(at + kTokenType, static_cast<std::uint8_t>(type));
    }
    return true;
}

} // namespace cambiora
