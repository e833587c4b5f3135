// A Write with nothing typed gives the file the bytes it held, for contents the program did not
// make too (zero bytes, text bytes outside the device's code page, values outside the ranges the
// window offers), whichever pages were opened, but for the corrections the pages make where they
// show a value; what is saved loads back and writes the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/ImageAmounts.h"
#include "model/PricesModel.h"
#include "testsupport/Files.h"
#include "ui/KGTabCtrl.h"
#include "uikit/test/event_wait.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

using uikit::test::WaitFor;
using namespace cambiora::image;

CKGImage Framed(CKGImage image) {
    image.SetU32(kStartWord, kStartWordValue);
    image.SetU32(kEndWord, kEndWordValue);
    image.SetU32(kSerialNumber, 7);
    image.StoreChecksum();
    return image;
}

CKGImage ImageOf(const std::string& bytes) {
    CKGImage image;
    EXPECT_EQ(bytes.size(), kImageSize);
    std::copy_n(bytes.begin(), std::min(bytes.size(), kImageSize), image.Raw().begin());
    return image;
}

// Every byte from a fixed sequence, at `decimals`.
CKGImage RandomImage(std::uint32_t seed, std::uint8_t decimals) {
    CKGImage image;
    std::uint32_t x = seed;
    for (auto& b : image.Raw()) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 23);
    }
    image.SetU8(kDecimals, decimals);
    return Framed(image);
}

// A new image whose location holds codes Windows-1252 leaves unassigned, bytes after its NUL
// and a last byte set; and whose hidden MDB check boxes hold bytes other than 1.
CKGImage TextsImage() {
    CKGImage image = MakeImage(7);
    const char location[] = "A\x81\x8d\x8f\x90\x9d\0xyz\0\0\0\0\0\0\0\0\0\0Q";
    std::copy(location, location + kTextFieldSize, image.Raw().begin() + kLocation);
    image.SetU8(kChangeOptimization, 0x5A);
    image.SetU8(kReportLevel, 0xEE);
    return Framed(image);
}

// The values the opened pages refuse where they show them (their ranges), put inside them.
CKGImage WithinRanges(CKGImage image) {
    image.SetU16(kMultiVendDelay, image.U16(kMultiVendDelay) % 601);
    image.SetU16(kTimeVendLimit, image.U16(kTimeVendLimit) % 1000);
    image.SetU16(kCurrencyCode, image.U16(kCurrencyCode) % 10000);
    for (std::size_t line : {kPriceLineA, kPriceLineB}) {
        image.SetU8(line + kDiscountPercent, image.U8(line + kDiscountPercent) % 101);
    }
    return Framed(image);
}

// The bytes a page rewrites where it shows them, with nothing typed: a check box's byte as 0
// or 1, a coin's route as its tube or the cash box, a tube's min level held between 3 and its
// max user level, a token's line at most 100, a line's discount as an amount or a percentage
// (the other part 0); and the checksum over them. The truth of a flag or route stays.
struct Corrected {
    std::set<std::size_t> flags; // stored as 0 or 1 (a route as its tube or 7), truth kept
    std::set<std::size_t> other;
};

Corrected CorrectedBytes() {
    Corrected c;
    for (std::size_t at : {kDisplayPrice, kEscrow, kKeyForNotes, kDantrixOption}) {
        c.flags.insert(at);
    }
    for (std::size_t n = 1; n <= kNoteCount; ++n) {
        c.flags.insert(NoteEnable(n));
    }
    for (std::size_t n = 1; n <= kCoinCount; ++n) {
        c.flags.insert(Coin(n) + kCoinEnable);
        c.flags.insert(Coin(n) + kCoinRouteToCashBox);
        for (std::size_t t = 1; t <= kTubeCount; ++t) {
            c.flags.insert(Coin(n) + CoinRouteToTube(t));
        }
    }
    for (std::size_t k = 1; k <= kTubeCount; ++k) {
        c.other.insert(Tube(k) + kTubeMinLevel);
    }
    for (std::size_t t = 1; t <= kTokenCount; ++t) {
        c.other.insert(Token(t) + kTokenLine);
    }
    for (std::size_t line : {kPriceLineA, kPriceLineB}) {
        for (std::size_t i = 0; i < 4; ++i) {
            c.other.insert(line + kDiscountAmount + i);
        }
        c.other.insert(line + kDiscountPercent);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        c.other.insert(kChecksum + i);
    }
    return c;
}

// Every byte the write changed that no page corrects, and every flag whose truth changed.
std::vector<std::string> Rewritten(const std::string& before, const std::string& after) {
    static const Corrected corrected = CorrectedBytes();
    std::vector<std::string> wrong;
    if (after.size() != before.size()) {
        return {"size " + std::to_string(after.size())};
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(before[i]);
        const auto a = static_cast<std::uint8_t>(after[i]);
        const bool flag = corrected.flags.count(i) != 0;
        if (a != b && !(flag && (a != 0) == (b != 0)) && corrected.other.count(i) == 0) {
            wrong.push_back("@" + std::to_string(i) + ": " + std::to_string(b) + " -> " +
                            std::to_string(a));
        }
    }
    return wrong;
}

class UntouchedWrite : public WindowFixture {
protected:
    // Reads `image` into the window from its file and writes it with nothing typed: the bytes
    // the file then holds.
    std::string ReadAndWrite(CKGMainDialog* window, const CKGImage& image) {
        testsupport::WriteWholeFile(window->FilePath(), Bytes(image));
        boxes.Clear();
        window->Button(kWindowRead)->click();
        EXPECT_TRUE(boxes.Texts().empty());
        window->Button(kWindowWrite)->click();
        EXPECT_EQ(boxes.Texts().size(), 1u); // "saved", and nothing refused
        EXPECT_FALSE(window->HoldsUnsavedChanges());
        return testsupport::ReadWholeFile(window->FilePath());
    }
};

TEST_F(UntouchedWrite, AWriteWithNothingTypedChangesOnlyWhatThePagesCorrect) {
    const struct {
        const char* what;
        CKGImage image;
    } cases[] = {
        {"zero bytes", Framed(CKGImage{})},
        {"a new image", MakeImage(7)},
        {"texts outside the code page, hidden check boxes", TextsImage()},
        {"any bytes, 0 decimals", RandomImage(1, 0)},
        {"any bytes, 2 decimals", RandomImage(2, 2)},
        {"any bytes, 3 decimals", RandomImage(3, 3)},
        {"any bytes, 7 decimals (beyond the arrows)", RandomImage(4, 7)},
    };
    const std::string first = dir.File("unopened.kg6");
    const std::string second = dir.File("opened.kg6");
    testsupport::WriteWholeFile(first, Bytes(MakeImage(7)));
    testsupport::WriteWholeFile(second, Bytes(MakeImage(7)));
    // One window whose pages other than Status are never opened, one with every page opened.
    CKGMainDialog* unopened = Open(first, false, LandedPages());
    ASSERT_NE(unopened, nullptr);
    CKGMainDialog* opened = Open(second, false, LandedPages(), 2);
    ASSERT_NE(opened, nullptr);
    for (KGPageSlot slot : kKGPageOrder) {
        opened->Tab()->setCurrentIndex(static_cast<int>(slot));
        ASSERT_TRUE(WaitFor([&] { return opened->BuiltPage(slot) != nullptr; }));
    }
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Bytes(c.image);
        // Pages never opened pass every value through, those outside the pages' ranges too.
        const std::string written = ReadAndWrite(unopened, c.image);
        EXPECT_EQ(Rewritten(before, written), std::vector<std::string>{});
        // Written again after a read: nothing more changes.
        EXPECT_TRUE(ReadAndWrite(unopened, ImageOf(written)) == written);

        // The opened pages write what the pages never opened write.
        const CKGImage inRange = WithinRanges(c.image);
        const std::string viaUnopened = ReadAndWrite(unopened, inRange);
        const std::string viaOpened = ReadAndWrite(opened, inRange);
        EXPECT_EQ(Rewritten(Bytes(inRange), viaOpened), std::vector<std::string>{});
        EXPECT_EQ(Rewritten(viaUnopened, viaOpened), std::vector<std::string>{});

        // Saved, loaded and written: the same bytes.
        const std::string copy = dir.File("copy" + std::to_string(++n) + ".kg6");
        files.answers.push_back(QString::fromStdString(copy));
        opened->Button(kWindowSaveAs)->click();
        ASSERT_EQ(opened->FilePath(), copy);
        EXPECT_TRUE(testsupport::ReadWholeFile(copy) == viaOpened);
        files.answers.push_back(QString::fromStdString(copy));
        opened->Button(kWindowLoadFrom)->click();
        boxes.Clear();
        opened->Button(kWindowWrite)->click();
        EXPECT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(Rewritten(viaOpened, testsupport::ReadWholeFile(copy)),
                  std::vector<std::string>{});
        EXPECT_TRUE(testsupport::ReadWholeFile(copy) == viaOpened);
    }
}

} // namespace
