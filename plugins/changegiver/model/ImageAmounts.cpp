#include "model/ImageAmounts.h"

#include <array>
#include <string>

#include "model/CoinsModel.h"
#include "model/Money.h"
#include "model/NotesModel.h"
#include "model/PricesModel.h"
#include "model/ProtocolsModel.h"
#include "model/TubesModel.h"

namespace cambiora {
namespace {

using namespace image;

void AddPrices(std::vector<KGMoneyField>& fields, PriceLine line) {
    const std::size_t at = PriceLineOffset(line);
    for (std::size_t r = 1; r <= kSelectionCount; ++r) {
        fields.push_back({at + CashPrice(r), 32});
        fields.push_back({at + CashlessPrice(r), 32});
    }
}

// The Tubes page shows each min level corrected against its max user level and stores it so.
void StoreTubesAsShown(CKGImage& image) {
    std::array<TubeRow, kTubeCount> rows;
    for (std::size_t k = 0; k < kTubeCount; ++k) {
        rows[k] = ReadTubeRow(image, static_cast<int>(k + 1));
        rows[k][kTubeColMinLevel] = CheckMinLevel(rows[k]).text;
    }
    StoreTubeRows(image, rows); // at the decimals it read them: every value fits again
}

using DiscountModes = std::array<DiscountMode, 2>;

// The mode each line's discount is shown in, decided as the page decides it when it is filled:
// on the amounts at the decimals they are shown at, before they are carried to others (a
// rounded price would no longer match the discount amount).
DiscountModes ShownDiscountModes(const CKGImage& image) {
    return {DiscountModeOf(image, PriceLine::A), DiscountModeOf(image, PriceLine::B)};
}

// The Prices page shows a line's discount in one mode and stores the other part as 0.
void StoreDiscountsAsShown(CKGImage& image, const DiscountModes& modes) {
    for (PriceLine line : {PriceLine::A, PriceLine::B}) {
        const std::size_t at = PriceLineOffset(line);
        if (modes[line == PriceLine::A ? 0 : 1] == kModePercent) {
            image.SetU32(at + kDiscountAmount, 0);
        } else {
            image.SetU8(at + kDiscountPercent, 0);
        }
    }
}

} // namespace

std::vector<KGMoneyField> MoneyFieldsOf(KGPageSlot slot) {
    std::vector<KGMoneyField> fields;
    switch (slot) {
    case KGPageSlot::Status:
        for (std::size_t t = 1; t <= kTokenCount; ++t) {
            fields.push_back({Token(t) + kTokenValue, 16});
        }
        break;
    case KGPageSlot::Protocols:
        fields.push_back({kMaximumCredit, 32});
        break;
    case KGPageSlot::NotesCashless:
        for (std::size_t n = 1; n <= kNoteCount; ++n) {
            fields.push_back({NoteValue(n), 16});
        }
        fields.push_back({kBonusAmount, 32});
        fields.push_back({kMinimumCharge, 32});
        break;
    case KGPageSlot::Coins:
        for (std::size_t n = 1; n <= kCoinCount; ++n) {
            fields.push_back({Coin(n) + kCoinValue, 32});
            fields.push_back({Coin(n) + kCoinChangeValue, 16});
        }
        break;
    case KGPageSlot::Prices:
        for (PriceLine line : {PriceLine::A, PriceLine::B}) {
            AddPrices(fields, line);
            fields.push_back({PriceLineOffset(line) + kDiscountAmount, 32});
        }
        break;
    case KGPageSlot::Tubes:
        for (std::size_t k = 1; k <= kTubeCount; ++k) {
            fields.push_back({Tube(k) + kTubeValue, 16});
        }
        break;
    }
    return fields;
}

std::vector<KGMoneyField> LineBPriceFields() {
    std::vector<KGMoneyField> fields;
    AddPrices(fields, PriceLine::B);
    return fields;
}

std::optional<std::uint32_t> AmountAtDecimals(std::uint32_t count, unsigned bits, unsigned from,
                                              unsigned to) {
    // Exactly what a page does: the text it shows, entered again.
    const std::string shown = FormatMoney(count, from);
    if (bits == 16) {
        return MoneyEntry16(shown, to);
    }
    return MoneyEntry32(shown, to);
}

bool RescaleAmounts(CKGImage& image, const std::vector<KGMoneyField>& fields, unsigned from,
                    KGMoneyField* refused) {
    const unsigned to = image.Decimals();
    if (from == to) {
        return true;
    }
    CKGImage stored = image;
    for (const KGMoneyField& field : fields) {
        const std::uint32_t count =
            field.bits == 16 ? image.U16(field.offset) : image.U32(field.offset);
        const std::optional<std::uint32_t> carried = AmountAtDecimals(count, field.bits, from, to);
        if (!carried) {
            if (refused != nullptr) {
                *refused = field;
            }
            return false;
        }
        if (field.bits == 16) {
            stored.SetU16(field.offset, static_cast<std::uint16_t>(*carried));
        } else {
            stored.SetU32(field.offset, *carried);
        }
    }
    image = stored;
    return true;
}

bool StoreUnbuiltPage(CKGImage& image, KGPageSlot slot, unsigned from, KGMoneyField* refused) {
    const DiscountModes modes = ShownDiscountModes(image);
    if (!RescaleAmounts(image, MoneyFieldsOf(slot), from, refused)) {
        return false;
    }
    // Each page's values as it would show them at these decimals, stored again: the amounts
    // come back as they are, what the page corrects or normalises where it shows it does not.
    switch (slot) {
    case KGPageSlot::Status:
        break; // the first tab: built whenever the window is shown
    case KGPageSlot::Protocols:
        StoreProtocols(image, ReadProtocols(image));
        break;
    case KGPageSlot::NotesCashless:
        StoreNotes(image, ReadNotes(image));
        break;
    case KGPageSlot::Coins:
        StoreCoinRows(image, ReadCoinRows(image));
        break;
    case KGPageSlot::Prices:
        StoreDiscountsAsShown(image, modes);
        break;
    case KGPageSlot::Tubes:
        StoreTubesAsShown(image);
        break;
    }
    return true;
}

} // namespace cambiora
