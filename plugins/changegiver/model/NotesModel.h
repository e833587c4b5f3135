// The Notes/CashLess page's values without a display: the note reader, its 16 notes and the
// two cashless amounts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/ConfigImage.h"

namespace cambiora {

struct KGNote {
    std::string value; // money text
    bool enabled = false;
};

struct KGNotes {
    int readerType = 0; // 0 parallel, 1 MDB, 2 ccTalk; -1 a byte beyond the list (kept)
    int keyNeeded = 0;
    std::array<KGNote, image::kNoteCount> notes;
    std::uint32_t bonusAmount = 0;   // money count
    std::uint32_t minimumCharge = 0; // money count
};

KGNotes ReadNotes(const CKGImage& image);

// Stores everything; the note values are money entries of 16 bits. Nothing is stored and the
// first refused note (1..16) is returned when a value does not fit its field.
std::optional<int> StoreNotes(CKGImage& image, const KGNotes& values);

} // namespace cambiora
