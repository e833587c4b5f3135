// The Notes/CashLess page's values on an image.
#include <gtest/gtest.h>

#include "model/NotesModel.h"

namespace {

using namespace cambiora;
using namespace cambiora::image;

// A default image reads back as the first four notes enabled and the rest at 0.00 and disabled;
// storing those values unchanged returns no refused note and alters no byte.
TEST(NotesModel, ANewImageShowsFourEnabledNotes) {
    CKGImage image;
    image.SetDefaults();
    const KGNotes v = ReadNotes(image);
    const char* values[] = {"0.05", "0.10", "0.20", "0.50"};
    for (std::size_t n = 0; n < kNoteCount; ++n) {
        EXPECT_EQ(v.notes[n].value, n < 4 ? values[n] : "0.00") << n + 1;
        EXPECT_EQ(v.notes[n].enabled, n < 4) << n + 1;
    }
    const CKGImage before = image;
    EXPECT_EQ(StoreNotes(image, v), std::nullopt);
    EXPECT_EQ(image, before);
}

TEST(NotesModel, EnteredNotesAndAReaderTypeBeyondTheList) {
    CKGImage image;
    image.SetDefaults();
    image.SetU8(kNoteReaderType, 7);
    // Reader type byte 7 lies outside the list and reads as -1; storing the -1 leaves the byte at
    // 7.
    KGNotes v = ReadNotes(image);
    EXPECT_EQ(v.readerType, -1);
    // Index 15 is note 16, and 655.35 is the largest value its 16-bit field holds.
    v.notes[15] = {"655.35", true};
    v.bonusAmount = 100;
    EXPECT_EQ(StoreNotes(image, v), std::nullopt);
    EXPECT_EQ(image.U8(kNoteReaderType), 7);
    EXPECT_EQ(image.U16(NoteValue(16)), 65535);
    EXPECT_EQ(image.U8(NoteEnable(16)), 1);
    EXPECT_EQ(image.U8(83), 1); // note 16's flag is the last byte of the table
    EXPECT_EQ(image.U32(kBonusAmount), 100u);

    const CKGImage before = image;
    v.notes[2].value = "655.36";
    v.keyNeeded = 0;
    // Note 3 at 655.36 does not fit 16 bits, so StoreNotes returns its 1-based number and writes
    // nothing, not even the changed keyNeeded.
    EXPECT_EQ(StoreNotes(image, v), 3);
    EXPECT_EQ(image, before);
}

} // namespace
