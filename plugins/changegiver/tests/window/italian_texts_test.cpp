// The change-giver window and its audit report under the Italian satellite: the drop-down
// lists, the report's own words and the file-error texts come from the satellite, like the
// rest of the plug-in's texts.
#include <gtest/gtest.h>

#include <filesystem>

#include <QComboBox>
#include <QPointer>
#include <QStringList>

#include "fat_disk.h"
#include "files/AuditReport.h"
#include "files/EvaDtsAuditFile.h"
#include "generated_audit.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "ui/KGResources.h"
#include "ui/KGTabCtrl.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

// One drop-down to check: the page it sits on, the control id that uikit::FindControl looks it up
// by, and the full list of items in their order, since the test compares the whole list and not
// single entries.
struct ListCase {
    KGPageSlot slot;
    int control;
    QStringList italian;
};

const ListCase kLists[] = {
    {KGPageSlot::Protocols, kProtocolsPrice, {"VMC", "Mantenimento prezzi", "Seriale"}},
    {KGPageSlot::Protocols, kProtocolsVend, {"Singola", "Multipla", "Multipla a tempo"}},
    {KGPageSlot::NotesCashless, kNotesType, {"Parallelo", "MDB", "ccTalk"}},
};

// The satellite member is built along with the fixture, before SetUp runs; SetUp's assertion ends
// each test with the satellite's own error when it could not be installed, so no check in the body
// runs under other texts.
class ItalianTextsTest : public WindowFixture {
protected:
    void SetUp() override { ASSERT_TRUE(italian_.Installed()) << italian_.Error(); }

    uikit::test::ScopedSatellite italian_{KGResources(), CAMBIORA_ITA};
};

TEST_F(ItalianTextsTest, DropDownListsAreTranslated) {
    const std::string path = dir.File("italian.kg6");
    cambiora::CKGImage image = MakeImage(5);
    image.StoreChecksum();
    testsupport::WriteWholeFile(path, Bytes(image));
    // Only the Protocols and NotesCashless pages are copied from LandedPages into the set, which
    // are the two pages that kLists names.
    CKGPageSet set;
    for (KGPageSlot slot : {KGPageSlot::Protocols, KGPageSlot::NotesCashless}) {
        set.pages[slot] = LandedPages().pages.at(slot);
    }
    CKGMainDialog* window = Open(path, false, set);
    ASSERT_NE(window, nullptr);
    // Items are read back one by one into a QStringList, so an extra, missing or reordered entry
    // fails just as a wrong word does.
    for (const ListCase& c : kLists) {
        auto* list = qobject_cast<QComboBox*>(uikit::FindControl(window->Page(c.slot), c.control));
        ASSERT_NE(list, nullptr) << c.control;
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->itemText(i);
        }
        EXPECT_EQ(items, c.italian) << c.control;
    }
    // The Protocols page is selected first, so the saved screenshot shows its translated lists.
    window->Tab()->SelectPage(window->Page(KGPageSlot::Protocols));
    uikit::test::SaveScreenshot(&frame, "changegiver_italian_protocols_page");
}

// A write that a full disk refused says so in Italian.
TEST_F(ItalianTextsTest, AFullDiskIsSaidInItalian) {
    testsupport::TempDir work;
    CFatDisk disk(work.Path());
    std::string bytes = Bytes(MakeImage(1));
    bytes.resize(6000, 'x'); // longer than the image: it cannot take it in place
    // A non-empty reason means the nearly full disk could not be prepared here; the test is then
    // skipped, not failed.
    const std::string why = disk.MakeNearlyFull({{"Config.KG6", bytes}}, 4096);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    CKGMainDialog* window =
        Open(disk.MountPoint() + "/Config.KG6", false, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_NE(window, nullptr);
    boxes.Clear();
    window->Button(kWindowWrite)->click();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The whole text is compared, so every word of the message must come from the satellite.
    EXPECT_EQ(boxes.Texts()[0].toStdString(),
              "Il disco \u00e8 pieno: la configurazione non \u00e8 stata scritta e il file "
              "\u00e8 rimasto com'era. Liberare spazio sul disco, poi scrivere di nuovo.");
    CloseWindows();
}

// This fixture derives from DeviceMessages, not WindowFixture, yet it installs the satellite with
// the same SetUp check.
class ItalianDiskReturn : public DeviceMessages {
protected:
    void SetUp() override { ASSERT_TRUE(italian_.Installed()) << italian_.Error(); }

    uikit::test::ScopedSatellite italian_{KGResources(), CAMBIORA_ITA};
};

// The device's disk back under a window with unsaved edits: one box, in Italian, says that the
// device is back and that Yes reads it again, losing the edits.
TEST_F(ItalianDiskReturn, OneBoxSaysTheDeviceIsBackAndAsks) {
    QPointer<CKGMainDialog> window =
        Open(disk + "/Config.KG6", true, RecordingPages(log, {KGPageSlot::Status}));
    ASSERT_FALSE(window.isNull());
    // Typing into the Status page's edit gives the window an unsaved change, which the box after
    // the disk's return asks about.
    static_cast<RecordingPage*>(window->Page(KGPageSlot::Status))->edit->setText("99");
    Unplug();
    // The box raised by Unplug is awaited and then cleared, so the count after Plug covers only
    // the return's box.
    ASSERT_TRUE(WaitForBoxes(1));
    boxes.Clear();
    Plug();
    // No is queued before the call, so the single box is answered No and RereadAfterArrival
    // reports that the edits were kept.
    boxes.QueueAnswer(uikit::IDNO);
    window->SetMissing(false);
    EXPECT_EQ(window->RereadAfterArrival(), CKGMainDialog::Reread::Kept);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QString::fromUtf8("Il dispositivo \u00e8 stato ricollegato!!!\n\nRileggere ora il "
                                "suo file? S\u00ec lo rilegge: tutte le modifiche andranno "
                                "perse!"));
    uikit::test::SaveScreenshot(&frame, "changegiver_italian_disk_back");
}

TEST_F(ItalianTextsTest, TheReportAndItsFileErrorsSpeakItalian) {
    const std::string plugin = dir.File("plugin");
    std::filesystem::create_directories(plugin + "/Audit");
    // The audit template comes from the build's Audit folder named by PANTEGRA_BIN_DIR and is
    // copied into this test's own plugin folder.
    const char* bin = std::getenv("PANTEGRA_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    testsupport::WriteWholeFile(
        plugin + "/Audit/" + kAuditTemplateName,
        testsupport::ReadWholeFile(std::string(bin) + "/Audit/" + kAuditTemplateName));
    // XDG_DATA_HOME points into the test directory only while data lives.
    testsupport::ScopedEnv data("XDG_DATA_HOME", dir.File("data"));
    testsupport::WriteWholeFile(dir.File("Audit0200.txt"), GeneratedAudit(200));

    AuditReportOptions options;
    options.pluginFolder = plugin;
    options.decimalSeparator = ",";
    options.texts = ResourceLookup();
    const AuditReportOutcome r = BuildAuditReport(dir.File("Audit0200.txt"), options);
    // A set message means the report was not built, and it is printed on failure.
    ASSERT_FALSE(r.message) << *r.message;
    const std::string report = testsupport::ReadWholeFile(r.reportPath);
    for (const char* italian : {"<html lang=\"it\">", "<title>Report di audit</title>",
                                "<td>ND</td>", ">Sconosciuto!<"}) {
        EXPECT_NE(report.find(italian), std::string::npos) << italian;
    }
    // The English words are checked absent as well, so a report mixing both languages still fails.
    for (const char* english : {"lang=\"en\"", "Audit report", "<td>NA</td>", "Unknown!"}) {
        EXPECT_EQ(report.find(english), std::string::npos) << english;
    }

    // An unknown code such as 99 must still give a translated fallback text.
    EXPECT_EQ(FileErrorCauseText(2, ResourceLookup()), "Impossibile trovare il file.");
    EXPECT_EQ(FileErrorCauseText(99, ResourceLookup()), "Codice di errore non specificato");
}

} // namespace
