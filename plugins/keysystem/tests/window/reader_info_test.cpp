// What the window decides from a reader's identity: the price-line and black-list sizes, the
// status-bar texts of the firmware, the release date and the mode, and the formatting of the
// localisable texts.
#include "recording_manager.h"

#include "ui/KeySystemTexts.h"
#include "model/ReaderInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace tolvane;
using testing::ElementsAre;
using testing::IsEmpty;
using window_test::RecordingManager;

// Each case starts from a fresh RecordingManager, so its call log holds only that case's requests.
// Whether the reader is extended is decided first, from kind, firmware and bugfix. Only an
// extended reader is asked for price 119, and its answer picks the sizes: legacy 2.50 gives {120,
// 5, 100} when price 119 answers and {10, 1, 20} when it stays silent, the same as 2.49, which is
// never asked.
TEST(ReaderInfo, SizesPerReader) {
    struct Case {
        const char* what;
        std::uint8_t kind;
        std::uint16_t firmware;
        std::uint16_t bugfix;
        std::uint16_t mode;
        bool price119;
        ReaderSizes sizes;
    };
    // Kind 7 with mode 5 gets the legacy multi-price sizes {8, 1, 20}, so a kind that is not
    // ModBus falls to the legacy rules.
    const Case cases[] = {
        {"legacy 2.50, price 119 answers", kDeviceLegacy, 2, 50, 0, true, {120, 5, 100}},
        {"legacy 2.50, price 119 silent", kDeviceLegacy, 2, 50, 0, false, {10, 1, 20}},
        {"legacy 2.49 is not extended", kDeviceLegacy, 2, 49, 0, true, {10, 1, 20}},
        {"legacy mono price", kDeviceLegacy, 1, 0, 3, false, {1, 1, 20}},
        {"legacy multi price", kDeviceLegacy, 1, 0, 5, false, {8, 1, 20}},
        {"legacy MDB", kDeviceLegacy, 1, 0, 4, false, {10, 1, 20}},
        {"ModBus Orvanta", kDeviceModBus, 0x0250, 0, 3, true, {10, 5, 100}},
        {"ModBus Executive", kDeviceModBus, 0x0250, 0, 0, true, {50, 5, 100}},
        {"any other kind is legacy", 7, 1, 0, 5, false, {8, 1, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingManager manager;
        manager.reader.price119 = c.price119;
        // The flag is kept in a local because the expected call log below branches on it.
        const bool extended = IsExtendedReader(c.kind, c.firmware, c.bugfix);
        EXPECT_EQ(DecideReaderSizes(c.kind, extended, c.mode, manager), c.sizes);
        if (extended) {
            EXPECT_THAT(manager.Calls(), ElementsAre("ReadExtendedPrice 119"));
        } else {
            EXPECT_THAT(manager.Calls(), IsEmpty()) << "only an extended reader is asked";
        }
    }
}

// A refused Identify ends the read at once, but fields it already filled stay in `identity`:
// firmware is still 0x0207 after the failure.
TEST(ReaderInfo, IdentityStopsAtTheFirstFailedRead) {
    RecordingManager manager;
    manager.reader.identifies = false;
    ReaderIdentity identity;
    EXPECT_FALSE(ReadReaderIdentity(manager, identity));
    EXPECT_THAT(manager.Calls(), ElementsAre("Identify"));
    EXPECT_EQ(identity.firmware, 0x0207) << "what was read is kept";

    // The same manager and identity are reused, and ClearCalls empties the log so only the second,
    // successful read's three requests are counted, in that order.
    manager.reader.identifies = true;
    manager.ClearCalls();
    EXPECT_TRUE(ReadReaderIdentity(manager, identity));
    EXPECT_THAT(manager.Calls(), ElementsAre("Identify", "ReadOperatingMode", "ReadCurrency"));
    EXPECT_EQ(identity.currencyIndex, 5);
    EXPECT_EQ(identity.currencyDecimals, 2);
}

// DottedVersion writes the high byte, a dot, then the low byte, each as two digits: 0x1000 gives
// "10.00".
TEST(ReaderInfo, VersionAndDateTexts) {
    EXPECT_EQ(DottedVersion(0x0207), "02.07");
    EXPECT_EQ(DottedVersion(0x1000), "10.00");
    const ReleaseDate date = UnpackReleaseDate(0x3E6F);
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.year, 2031);
}

// The text depends on more than the mode. A legacy Executive reader names its price count only
// while polling, and a mode without its own text, such as ModBus 4 or legacy 1 and 9, reads
// "Unknown!".
TEST(ReaderInfo, ModeTexts) {
    struct Case {
        std::uint8_t kind;
        std::uint16_t mode;
        bool polling;
        std::uint32_t lines;
        const char* text;
    };
    const Case cases[] = {
        {kDeviceModBus, 0, true, 50, "Executive"},
        {kDeviceModBus, 1, false, 50, "MDB"},
        {kDeviceModBus, 2, false, 50, "Parallel"},
        {kDeviceModBus, 3, false, 10, "Orvanta"},
        {kDeviceModBus, 4, false, 50, "Unknown!"},
        {kDeviceLegacy, 0, false, 10, "Executive"},
        {kDeviceLegacy, 0, true, 10, "Executive - 10 Prices"},
        {kDeviceLegacy, 0, true, 120, "Executive - 120 prices"},
        {kDeviceLegacy, 1, true, 10, "Unknown!"},
        {kDeviceLegacy, 3, true, 1, "Parallel - Mono Price"},
        {kDeviceLegacy, 4, true, 10, "MDB"},
        {kDeviceLegacy, 5, true, 8, "Parallel - MULTI Price"},
        {kDeviceLegacy, 9, true, 10, "Unknown!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(ModeTextId(c.kind, c.mode, c.polling, c.lines)).toStdString(), c.text)
            << int(c.kind) << " mode " << c.mode;
    }
}

// Only %d takes a number, in order. Once the list runs out, the rest stays as typed, and %s, %n or
// a lone % are never treated as formats.
TEST(ReaderInfo, NumbersGoIntoTextsWithoutActingAsAFormat) {
    EXPECT_EQ(FormatNumbers("Date: %d/%d/%d", {15, 3, 2031}), "Date: 15/3/2031");
    EXPECT_EQ(FormatNumbers("COM%d %s %n %d", {4}), "COM4 %s %n %d");
    EXPECT_EQ(FormatNumbers("100%", {1}), "100%");
}

// The window, the pages and the entry share one table: an id given twice would show one of
// the two texts in the other's place.
TEST(KeySystemTexts, EveryStringAndDialogItemHasOneText) {
    // Strings must be unique by id alone, dialog items by the owner and item pair, so two owners
    // may reuse an item number. A false insert result marks the duplicate, and the duplicate is
    // streamed into the failure message.
    const PantegraResourceTables& tables = KeySystemResourceTables();
    std::set<std::uint32_t> strings;
    for (std::uint32_t i = 0; i < tables.stringCount; ++i) {
        EXPECT_TRUE(strings.insert(tables.strings[i].id).second) << tables.strings[i].id;
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> items;
    for (std::uint32_t i = 0; i < tables.dialogItemCount; ++i) {
        const auto& e = tables.dialogItems[i];
        EXPECT_TRUE(items.insert({e.owner, e.item}).second) << e.owner << "/" << e.item;
    }
}

} // namespace
