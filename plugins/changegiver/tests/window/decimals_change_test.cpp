// A change of Decimals keeps the value of every amount of the image, whichever pages were
// opened before the write: a page shows an amount at the decimals it was filled with and
// stores it at the new ones, and an amount no page shows (a page never opened, line B's prices
// while the line is off) is carried over as that page would have stored it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

#include "files/ExclusiveFile.h"
#include "model/ImageAmounts.h"
#include "model/KGTexts.h"
#include "testsupport/Files.h"
#include "ui/KGTabCtrl.h"
#include "ui/KGTextIds.h"
#include "ui/NotesCashlessPage.h"
#include "ui/PricesPage.h"
#include "uikit/resources.h"
#include "uikit/test/grid_input.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

using uikit::test::TypeInCell;
using uikit::test::WaitFor;

enum class Store { Write, SaveAs };

std::vector<KGMoneyField> AllAmounts() {
    std::vector<KGMoneyField> all;
    for (KGPageSlot slot : kKGPageOrder) {
        const std::vector<KGMoneyField> page = MoneyFieldsOf(slot);
        all.insert(all.end(), page.begin(), page.end());
    }
    return all;
}

std::uint32_t Count(const CKGImage& image, const KGMoneyField& f) {
    return f.bits == 16 ? image.U16(f.offset) : image.U32(f.offset);
}

// The count of an amount at other decimals, rounded half away from zero.
std::uint32_t AtDecimals(std::uint32_t count, unsigned from, unsigned to) {
    std::uint64_t scale = 1;
    for (unsigned i = 0; i < (from > to ? from - to : to - from); ++i) {
        scale *= 10;
    }
    return static_cast<std::uint32_t>(to >= from ? count * scale : (count + scale / 2) / scale);
}

CKGImage ReadImage(const std::string& path) {
    const std::string bytes = testsupport::ReadWholeFile(path);
    CKGImage image;
    EXPECT_EQ(bytes.size(), kImageSize);
    std::copy_n(bytes.begin(), std::min(bytes.size(), kImageSize), image.Raw().begin());
    return image;
}

class DecimalsChange : public WindowFixture {
protected:
    // A device's image at `decimals` whose every amount is a small count of its own (1 to 59,
    // so that a count three decimals up still fits 16 bits and one down is rounded).
    static CKGImage AmountsImage(unsigned decimals, bool lineBOn) {
        CKGImage image = MakeImage(7);
        image.SetU8(image::kDecimals, static_cast<std::uint8_t>(decimals));
        std::uint32_t n = 0;
        for (const KGMoneyField& f : AllAmounts()) {
            const std::uint32_t count = n++ % 59 + 1;
            f.bits == 16 ? image.SetU16(f.offset, static_cast<std::uint16_t>(count))
                         : image.SetU32(f.offset, count);
        }
        if (!lineBOn) {
            StorePeriod(image, KGPeriod{1, 1, 31, 12});
        }
        image.StoreChecksum();
        return image;
    }

    CKGMainDialog* OpenOn(const std::string& path, const CKGImage& image) {
        testsupport::WriteWholeFile(path, Bytes(image));
        return Open(path, false, LandedPages());
    }

    static void OpenTab(CKGMainDialog* window, KGPageSlot slot) {
        window->Tab()->setCurrentIndex(static_cast<int>(slot));
        ASSERT_TRUE(WaitFor([&] { return window->BuiltPage(slot) != nullptr; }));
    }

    static void SetDecimals(CKGMainDialog* window, int decimals) {
        auto* spin = qobject_cast<QSpinBox*>(
            uikit::FindControl(window->BuiltPage(KGPageSlot::Status), kStatusDecimals));
        ASSERT_NE(spin, nullptr);
        spin->setValue(decimals);
    }

    // Write refused with one box naming the field and its range; the file left as it was.
    void ExpectWriteRefused(CKGMainDialog* window, const std::string& onDisk, const char* field,
                            const char* range) {
        boxes.Clear();
        window->Button(kWindowWrite)->click();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        const QString text = boxes.Texts().front();
        EXPECT_TRUE(text.contains(field) && text.contains(range)) << text.toStdString();
        EXPECT_TRUE(testsupport::ReadWholeFile(window->FilePath()) == onDisk)
            << "the file was written";
    }

    // Write, or Save as onto a new file; the path written.
    std::string StoreAs(CKGMainDialog* window, Store how, const std::string& name) {
        if (how == Store::Write) {
            window->Button(kWindowWrite)->click();
            return window->FilePath();
        }
        const std::string copy = dir.File(name + "-copy.kg6");
        files.answers.push_back(QString::fromStdString(copy));
        window->Button(kWindowSaveAs)->click();
        return copy;
    }
};

TEST_F(DecimalsChange, EveryAmountKeepsItsValueWhicheverPagesWereOpened) {
    using S = KGPageSlot;
    struct Case {
        std::set<KGPageSlot> opened; // the Status page is always open
        unsigned from, to;
        Store how;
        bool lineBOn;
    };
    const std::set<KGPageSlot> all = {S::Protocols, S::NotesCashless, S::Coins, S::Prices,
                                      S::Tubes};
    const Case cases[] = {
        {{}, 2, 1, Store::Write, true},
        {{}, 0, 2, Store::SaveAs, false},
        {{S::Protocols}, 2, 1, Store::SaveAs, true},
        {{S::Protocols}, 1, 2, Store::Write, true},
        {{S::NotesCashless}, 2, 0, Store::Write, true},
        {{S::NotesCashless}, 1, 3, Store::SaveAs, true},
        {{S::Coins}, 2, 1, Store::Write, true},
        {{S::Coins}, 0, 2, Store::SaveAs, true},
        {{S::Prices}, 2, 1, Store::Write, false},
        {{S::Prices}, 1, 2, Store::SaveAs, false},
        {{S::Prices}, 3, 1, Store::Write, true},
        {{S::Tubes}, 2, 1, Store::SaveAs, true},
        {{S::Tubes}, 0, 3, Store::Write, true},
        {all, 2, 1, Store::Write, false},
        {all, 1, 2, Store::SaveAs, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "case" + std::to_string(++n);
        SCOPED_TRACE(name + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to) +
                     (c.how == Store::Write ? ", Write" : ", Save as") +
                     (c.lineBOn ? "" : ", line B off") + ", opened:" + [&] {
                         std::string s;
                         for (KGPageSlot slot : c.opened) {
                             s += std::string(" ") + SlotName(slot);
                         }
                         return s;
                     }());
        const CKGImage before = AmountsImage(c.from, c.lineBOn);
        CKGMainDialog* window = OpenOn(dir.File(name + ".kg6"), before);
        ASSERT_NE(window, nullptr);
        for (KGPageSlot slot : c.opened) {
            OpenTab(window, slot);
        }
        window->Tab()->setCurrentIndex(0);
        SetDecimals(window, static_cast<int>(c.to));
        boxes.Clear();
        const std::string written = StoreAs(window, c.how, name);
        EXPECT_EQ(boxes.Texts().size(), 1u); // the write's own report, and nothing refused

        const CKGImage after = ReadImage(written);
        EXPECT_EQ(after.Decimals(), c.to);
        CKGImage expected = before;
        expected.SetU8(image::kDecimals, static_cast<std::uint8_t>(c.to));
        int wrong = 0;
        for (const KGMoneyField& f : AllAmounts()) {
            const std::uint32_t want = AtDecimals(Count(before, f), c.from, c.to);
            if (Count(after, f) != want && ++wrong <= 5) {
                ADD_FAILURE() << "offset " << f.offset << ": " << Count(after, f) << ", not "
                              << want << " (was " << Count(before, f) << ")";
            }
            f.bits == 16 ? expected.SetU16(f.offset, static_cast<std::uint16_t>(want))
                         : expected.SetU32(f.offset, want);
        }
        EXPECT_EQ(wrong, 0) << "amounts off";
        // Nothing else changed.
        expected.StoreChecksum();
        EXPECT_TRUE(after == expected);
        EXPECT_FALSE(window->HoldsUnsavedChanges());
        CloseWindows();
    }
}

TEST_F(DecimalsChange, APageOpenedAfterTheWriteShowsTheAmountsAtTheNewDecimals) {
    CKGImage image = MakeImage(7);
    image.SetU32(image::kPriceLineA + image::CashPrice(1), 150); // 1.50
    image.SetU32(image::kPriceLineB + image::CashPrice(1), 155); // 1.55
    image.SetU32(image::kBonusAmount, 200);                      // 2.00
    image.SetU16(image::Tube(1) + image::kTubeValue, 205);       // 2.05
    image.StoreChecksum();
    CKGMainDialog* window = OpenOn(dir.File("shown.kg6"), image);
    ASSERT_NE(window, nullptr);
    SetDecimals(window, 1);
    // "Save as..." cancelled at its file choice stores the pages into the image all the same:
    // the Write after it carries no amount a second time.
    window->Button(kWindowSaveAs)->click();
    ASSERT_EQ(files.asked.size(), 1u);
    window->Button(kWindowWrite)->click();
    const CKGImage after = ReadImage(window->FilePath());
    EXPECT_EQ(after.U32(image::kPriceLineA + image::CashPrice(1)), 15u);
    EXPECT_EQ(after.U32(image::kPriceLineB + image::CashPrice(1)), 16u);
    EXPECT_EQ(after.U32(image::kBonusAmount), 20u);
    EXPECT_EQ(after.U16(image::Tube(1) + image::kTubeValue), 21u);

    OpenTab(window, KGPageSlot::Prices);
    auto* prices = static_cast<CKG_PricesDialog*>(window->BuiltPage(KGPageSlot::Prices));
    EXPECT_EQ(prices->Line(PriceLine::A).grid->GetItemText(1, 1), "1.5");
    EXPECT_EQ(prices->Line(PriceLine::B).grid->GetItemText(1, 1), "1.6");
    EXPECT_EQ(prices->Line(PriceLine::A).grid->GetItemText(1, 2), "2.0");
    uikit::test::SaveScreenshot(&frame, "changegiver_decimals_change_prices_opened_late");
    EXPECT_FALSE(window->HoldsUnsavedChanges());
}

TEST_F(DecimalsChange, AnAmountTheNewDecimalsCannotHoldIsRefusedWhereItIsShown) {
    // A note of 100.00 does not fit its 16 bits at three decimals: the Notes/CashLess page,
    // never opened, is shown with it, the write is refused, and refused again until it is
    // corrected.
    CKGImage image = MakeImage(7);
    image.SetU16(image::NoteValue(7), 10000);
    image.StoreChecksum();
    const std::string path = dir.File("notes.kg6");
    CKGMainDialog* window = OpenOn(path, image);
    ASSERT_NE(window, nullptr);
    const std::string onDisk = testsupport::ReadWholeFile(path);
    SetDecimals(window, 3);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ExpectWriteRefused(window, onDisk, "Note 7, Value:", "65.535");
        auto* notes =
            static_cast<CKG_NotesCashlessDialog*>(window->BuiltPage(KGPageSlot::NotesCashless));
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(window->Tab()->CurrentPage(), notes);
        EXPECT_EQ(notes->NotesGrid()->GetItemText(7, 1), "100.00");
        EXPECT_EQ(notes->NotesGrid()->GetItemText(1, 1), "0.05");
    }
    uikit::test::SaveScreenshot(&frame, "changegiver_decimals_change_note_refused");
    auto* notes =
        static_cast<CKG_NotesCashlessDialog*>(window->BuiltPage(KGPageSlot::NotesCashless));
    TypeInCell(notes->NotesGrid(), 7, 1, "60");
    boxes.Clear();
    window->Button(kWindowWrite)->click();
    const CKGImage after = ReadImage(path);
    EXPECT_EQ(after.Decimals(), 3);
    EXPECT_EQ(after.U16(image::NoteValue(7)), 60000u);
    EXPECT_EQ(after.U16(image::NoteValue(1)), 50u); // 0.05
    EXPECT_EQ(after.U32(image::kBonusAmount), 1000u);
    EXPECT_EQ(after.U32(image::kPriceLineA + image::CashPrice(1)), 1000u);
}

TEST_F(DecimalsChange, LineBsKeptPricesTheNewDecimalsCannotHoldAreRefused) {
    CKGImage image = MakeImage(7);
    image.SetU8(image::kDecimals, 0);
    StorePeriod(image, KGPeriod{1, 1, 31, 12}); // line B off
    image.SetU32(image::kPriceLineB + image::CashlessPrice(3), 50000000);
    image.StoreChecksum();
    const std::string path = dir.File("lineb.kg6");
    CKGMainDialog* window = OpenOn(path, image);
    ASSERT_NE(window, nullptr);
    const std::string onDisk = testsupport::ReadWholeFile(path);
    OpenTab(window, KGPageSlot::Prices);
    SetDecimals(window, 2);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ExpectWriteRefused(window, onDisk, "3, Cashless:", "42949672.95");
    }
    // Switched on again, the line shows its prices as they were.
    auto* prices = static_cast<CKG_PricesDialog*>(window->BuiltPage(KGPageSlot::Prices));
    prices->EnableLineBBox()->click();
    EXPECT_EQ(prices->Line(PriceLine::B).grid->GetItemText(3, 2), "50000000");
    EXPECT_EQ(prices->Line(PriceLine::B).grid->GetItemText(1, 1), "100");
}

// A decimals byte beyond the arrows' range is shown as their end and kept while nobody turns
// them; decimals chosen with the arrows are written whichever they are, their end too (chosen
// by going down and back up), every amount carried to them; and what the page then shows is
// what the file holds.
TEST_F(DecimalsChange, DecimalsChosenOverAByteBeyondTheArrowsAreWritten) {
    const struct {
        std::uint8_t byte;       // in the file
        std::vector<int> turned; // the arrows' values, one after the other
        std::uint8_t written;
        std::uint32_t price; // 1550000 at the byte's decimals, carried to those written
    } cases[] = {
        {7, {}, 7, 1550000},       {7, {2}, 2, 16},     {7, {2, 3}, 3, 155},
        {7, {0, 3}, 3, 155},       {200, {2, 3}, 3, 0}, {3, {2, 3}, 3, 1550000},
        {1, {2, 3}, 3, 155000000},
    };
    const KGMoneyField price = {image::kPriceLineA + image::CashPrice(1), 32};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.byte) + " turned " + std::to_string(c.turned.size()));
        CKGImage image = MakeImage(7);
        image.SetU8(image::kDecimals, c.byte);
        image.SetU32(price.offset, 1550000);
        image.StoreChecksum();
        CKGMainDialog* window = OpenOn(dir.File("beyond" + std::to_string(++n) + ".kg6"), image);
        ASSERT_NE(window, nullptr);
        for (int d : c.turned) {
            SetDecimals(window, d);
        }
        boxes.Clear();
        window->Button(kWindowWrite)->click();
        EXPECT_EQ(boxes.Texts().size(), 1u); // "saved"
        const CKGImage after = ReadImage(window->FilePath());
        EXPECT_EQ(int(after.Decimals()), int(c.written));
        EXPECT_EQ(Count(after, price), c.price);
        auto* spin = qobject_cast<QSpinBox*>(
            uikit::FindControl(window->BuiltPage(KGPageSlot::Status), kStatusDecimals));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->value(), std::min<int>(c.written, spin->maximum()));
        CloseWindows();
    }
}

// A store for a write that did not happen leaves the image as it was, whichever way it ended:
// Decimals changed back before the Write, every amount is written as it was, 1.55 included,
// whether its page (or line B, off) was shown or not; and the window still holds unsaved
// changes meanwhile.
TEST_F(DecimalsChange, AStoreThatWroteNothingRoundsNoAmountWhenDecimalsGoBack) {
    enum class Path {
        SaveAsCancelled,     // at the file choice
        SaveAsOtherDeviceNo, // onto another device's file, answered No
        ValueRefused,        // a typed value out of its range
        WriteCancelled,      // the question before writing the device's file
        WriteFailed,         // the file held by another program
        SaveAsOwnFileFailed, // onto the window's own file, held by another program
    };
    const struct {
        const char* what;
        Path path;
        bool onDevice;
        bool pricesOpened;
    } cases[] = {
        {"Save as cancelled, nothing opened", Path::SaveAsCancelled, false, false},
        {"Save as, No, prices opened", Path::SaveAsOtherDeviceNo, false, true},
        {"value refused, nothing else opened", Path::ValueRefused, false, false},
        {"Write cancelled on the device", Path::WriteCancelled, true, false},
        {"Write failed, nothing opened", Path::WriteFailed, false, false},
        {"Write failed on the device, prices opened", Path::WriteFailed, true, true},
        {"Save as onto its own file failed", Path::SaveAsOwnFileFailed, false, false},
    };
    const std::vector<KGMoneyField> amounts = AllAmounts();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CKGImage image = MakeImage(7);
        StorePeriod(image, KGPeriod{1, 1, 31, 12}); // line B off
        for (const KGMoneyField& f : amounts) {
            f.bits == 16 ? image.SetU16(f.offset, 155) : image.SetU32(f.offset, 155); // 1.55
        }
        image.StoreChecksum();
        const std::string path = dir.File("nothing" + std::to_string(++n) + ".kg6");
        testsupport::WriteWholeFile(path, Bytes(image));
        CKGMainDialog* window = Open(path, c.onDevice, LandedPages());
        ASSERT_NE(window, nullptr);
        if (c.pricesOpened) {
            OpenTab(window, KGPageSlot::Prices);
            window->Tab()->setCurrentIndex(0);
        }
        SetDecimals(window, 1);
        boxes.Clear();
        CExclusiveFile holder;
        QLineEdit* multiDelay = nullptr;
        switch (c.path) {
        case Path::SaveAsCancelled: {
            const std::size_t asked = files.asked.size();
            window->Button(kWindowSaveAs)->click();
            ASSERT_EQ(files.asked.size(), asked + 1);
            break;
        }
        case Path::SaveAsOtherDeviceNo: {
            const std::string other = dir.File("other.kg6");
            WriteImage(other, 8);
            files.answers.push_back(QString::fromStdString(other));
            boxes.QueueAnswer(uikit::IDNO);
            window->Button(kWindowSaveAs)->click();
            EXPECT_EQ(testsupport::ReadWholeFile(other), Bytes(MakeImage(8)));
            break;
        }
        case Path::ValueRefused:
            OpenTab(window, KGPageSlot::Protocols);
            multiDelay = qobject_cast<QLineEdit*>(
                uikit::FindControl(window->BuiltPage(KGPageSlot::Protocols), kProtocolsMultiDelay));
            ASSERT_NE(multiDelay, nullptr);
            multiDelay->setText(QStringLiteral("601"));
            window->Button(kWindowWrite)->click();
            EXPECT_EQ(boxes.Texts().size(), 1u); // the range message
            break;
        case Path::WriteCancelled:
            boxes.QueueAnswer(uikit::IDCANCEL);
            window->Button(kWindowWrite)->click();
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes().front().stringId, kIdsAskModifyConnectedDevice);
            break;
        case Path::WriteFailed:
        case Path::SaveAsOwnFileFailed:
            ASSERT_TRUE(holder.Open(path, O_RDWR));
            if (c.path == Path::WriteFailed) {
                window->Button(kWindowWrite)->click();
            } else {
                files.answers.push_back(QString::fromStdString(path));
                window->Button(kWindowSaveAs)->click();
            }
            ASSERT_FALSE(boxes.Boxes().empty());
            EXPECT_EQ(boxes.Boxes().back().stringId, kIdsCannotAccessFile);
            holder.Close();
            break;
        }
        EXPECT_TRUE(testsupport::ReadWholeFile(path) == Bytes(image)) << "the file was written";
        EXPECT_TRUE(window->HoldsUnsavedChanges());
        if (multiDelay != nullptr) {
            multiDelay->setText(QStringLiteral("0"));
        }
        window->Tab()->setCurrentIndex(0);
        SetDecimals(window, 2);
        boxes.Clear();
        window->Button(kWindowWrite)->click();
        const CKGImage after = ReadImage(path);
        EXPECT_EQ(after.Decimals(), 2);
        int wrong = 0;
        for (const KGMoneyField& f : amounts) {
            if (Count(after, f) != 155u && ++wrong <= 3) {
                ADD_FAILURE() << "offset " << f.offset << ": " << Count(after, f);
            }
        }
        EXPECT_EQ(wrong, 0) << "amounts rounded";
        EXPECT_FALSE(window->HoldsUnsavedChanges());
        CloseWindows();
    }
}

// The file read again while a refusal of the store is up (its return answered Yes): the pages
// stored after the box do not carry the amounts just read from the old decimals to the new
// ones; the next Write writes what was read.
TEST_F(DecimalsChange, AReadDuringARefusalOfTheStoreIsNotCarriedOverAgain) {
    CKGImage image = MakeImage(7);
    image.SetU8(image::kDecimals, 1);
    image.StoreChecksum();
    const std::string path = dir.File("reread.kg6");
    testsupport::WriteWholeFile(path, Bytes(image));
    CKGMainDialog* window = Open(path, false, LandedPages());
    ASSERT_NE(window, nullptr);
    OpenTab(window, KGPageSlot::Protocols);
    auto* multiDelay = qobject_cast<QLineEdit*>(
        uikit::FindControl(window->BuiltPage(KGPageSlot::Protocols), kProtocolsMultiDelay));
    ASSERT_NE(multiDelay, nullptr);
    multiDelay->setText(QStringLiteral("601"));
    window->Tab()->setCurrentIndex(0);
    SetDecimals(window, 2);

    // Meanwhile the file got another configuration of the same device, at two decimals.
    CKGImage other = MakeImage(7);
    other.SetU8(image::kDecimals, 2);
    other.SetU16(image::NoteValue(1), 7);
    other.SetU32(image::kPriceLineA + image::CashPrice(1), 1234);
    other.SetU16(image::Tube(1) + image::kTubeValue, 25);
    other.StoreChecksum();
    bool reread = false;
    const uikit::MessageBoxHook recorder =
        uikit::SetMessageBoxHook([&](const uikit::MessageBoxRequest& box) {
            const int answer = recorder(box);
            if (!reread && box.text.contains(QStringLiteral("600"))) {
                reread = true;
                testsupport::WriteWholeFile(path, Bytes(other));
                window->OnFileBack(); // answered OK: read it again
            }
            return answer;
        });
    window->Button(kWindowWrite)->click();
    uikit::SetMessageBoxHook(recorder);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(testsupport::ReadWholeFile(path) == Bytes(other)) << "the file was written";
    EXPECT_NE(multiDelay->text(), QStringLiteral("601")) << "the page shows what was read";

    boxes.Clear();
    window->Button(kWindowWrite)->click();
    const CKGImage after = ReadImage(path);
    EXPECT_EQ(after.Decimals(), 2);
    EXPECT_EQ(after.U16(image::NoteValue(1)), 7u);
    EXPECT_EQ(after.U32(image::kPriceLineA + image::CashPrice(1)), 1234u);
    EXPECT_EQ(after.U16(image::Tube(1) + image::kTubeValue), 25u);
    EXPECT_EQ(after.U16(image::NoteValue(2)), other.U16(image::NoteValue(2)));
}

} // namespace
