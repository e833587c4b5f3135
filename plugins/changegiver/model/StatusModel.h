// The Status page's rules without a display: the identification shown, the location and asset
// number stored, and the two tokens, whose type rewrites the coin entries 15 and 16 at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/ConfigImage.h"
#include "model/PageChanges.h"

namespace cambiora {

// The longest location or description the image holds.
inline constexpr std::size_t kImageTextLength = 19;

// A text field of the image: at most 19 characters up to the first NUL; exactly 19 blanks
// stand for "nothing entered" and read as empty.
std::string ImageText(const CKGImage& image, std::size_t offset);

struct KGIdentification {
    std::uint32_t serialNumber = 0;
    std::string description;
    std::string location;
    std::uint32_t assetNumber = 0;
    std::uint8_t firmware[3] = {0, 0, 0};
    std::uint32_t factoryValidatorSerial = 0;
    std::uint32_t actualValidatorSerial = 0;
};

KGIdentification ReadIdentification(const CKGImage& image);

// Stores what the page edits of the identification: the location (its first 19 characters,
// the rest of the field cleared) and the asset number. Without a location the field keeps its
// bytes: a location nobody typed stays as the device holds it, bytes the page cannot show (a
// code outside its code page, what follows the first NUL) included. The device's own fields
// are never written.
void StoreIdentification(CKGImage& image, std::optional<std::string_view> location,
                         std::uint32_t assetNumber);

struct KGRgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const KGRgb&, const KGRgb&) = default;
};

// Green when the validator fitted is the one the change-giver left the factory with, orange-red
// when it was replaced.
KGRgb ActualSerialBackground(const KGIdentification& identification);

// Token types in the order of the type list; kTokenFalse is a type byte the list does not know.
enum class TokenType : int { False = -1, None = 0, Vend = 1, Value = 2 };
inline constexpr std::uint8_t kPriceModeHolding = 1;
inline constexpr std::uint8_t kTokenLineMax = 100;

// The coin entry a token occupies: coin 15 for token 1, coin 16 for token 2.
constexpr int TokenCoin(int token) {
    return 14 + token;
}

// What the token row shows.
struct TokenCells {
    TokenType type = TokenType::None;
    std::string line;
    std::string value;
    bool lineEditable = false;
    bool valueEditable = false;
};

// The cells' editability for a type: the line for a vend token, the value for a value token.
TokenCells EditabilityOf(TokenType type);
TokenCells ReadToken(const CKGImage& image, int token);

// The result of choosing a type or ending an edit of a token's value.
struct TokenEdit {
    TokenType shown = TokenType::None; // "Vend" falls back to "None" without price holding
    bool lineEditable = false;
    bool valueEditable = false;
    bool valueRefused = false; // the value does not fit its field: nothing was changed
    KGChangedFields changed;   // the coin entries rewritten
};

// Rewrites the token's coin entry for the type chosen: "None" clears it, "Vend" (allowed only
// with `priceMode` price holding) routes it to the cash box with value 0, "Value" takes the
// entered value. `type` False (a text the list does not hold) changes nothing.
TokenEdit ApplyTokenType(CKGImage& image, int token, TokenType type, std::string_view valueText,
                         std::uint8_t priceMode);

// Stores the token record: type (False keeps the stored byte), line (capped at 100) and value.
// False when the value does not fit its 16-bit field; the record is then left as it was.
bool StoreToken(CKGImage& image, int token, TokenType type, std::string_view lineText,
                std::string_view valueText);

} // namespace cambiora
