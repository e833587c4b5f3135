/*
 * Moves the Notes/CashLess page's values between the image and a KGNotes. ReadNotes turns each
 * note's 16-bit count into money text at the image's decimals. StoreNotes parses every note text
 * before it writes anything, so a refused note leaves the whole image untouched.
 */
#include "model/NotesModel.h"

#include "model/Money.h"

namespace cambiora {

using namespace image;

KGNotes ReadNotes(const CKGImage& image) {
    KGNotes v;
    const std::uint8_t type = image.U8(kNoteReaderType);
    // A type byte beyond 2 reads as -1, which StoreNotes then skips, so the device's byte survives
    // a store.
    v.readerType = type <= 2 ? type : -1;
    v.keyNeeded = image.U8(kKeyForNotes) != 0 ? 1 : 0;
    for (std::size_t n = 1; n <= kNoteCount; ++n) {
        v.notes[n - 1].value = FormatMoney(image.U16(NoteValue(n)), image.Decimals());
        v.notes[n - 1].enabled = image.U8(NoteEnable(n)) != 0;
    }
    v.bonusAmount = image.U32(kBonusAmount);
    v.minimumCharge = image.U32(kMinimumCharge);
    return v;
}

std::optional<int> StoreNotes(CKGImage& image, const KGNotes& v) {
    // Every note is parsed into counts first, and the writes below start only once all of them
    // fit: if note 3 is refused, 3 is returned and no byte has changed.
    std::array<std::uint16_t, kNoteCount> counts{};
    for (std::size_t n = 1; n <= kNoteCount; ++n) {
        const std::optional<std::uint16_t> count =
            MoneyEntry16(v.notes[n - 1].value, image.Decimals());
        if (!count) {
            return static_cast<int>(n);
        }
        counts[n - 1] = *count;
    }
    if (v.readerType >= 0) {
        image.SetU8(kNoteReaderType, static_cast<std::uint8_t>(v.readerType));
    }
    image.SetU8(kKeyForNotes, static_cast<std::uint8_t>(v.keyNeeded));
    for (std::size_t n = 1; n <= kNoteCount; ++n) {
        image.SetU16(NoteValue(n), counts[n - 1]);
        image.SetU8(NoteEnable(n), v.notes[n - 1].enabled ? 1 : 0);
    }
    image.SetU32(kBonusAmount, v.bonusAmount);
    image.SetU32(kMinimumCharge, v.minimumCharge);
    return std::nullopt;
}

} // namespace cambiora
