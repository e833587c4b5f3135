// Every text of the change-giver window fits the room it is drawn in, in English and in
// Italian: each page of a window on a configuration file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QApplication>

#include "ui/KGResources.h"
#include "ui/KGTabCtrl.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/text_fit.h"
#include "window_fixture.h"

using namespace cgtest;

namespace {

// The bool parameter selects the language: true installs the Italian satellite for the test's
// duration. std::optional lets the English run install nothing.
class TextsFitTest : public WindowFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            // ASSERT_TRUE in SetUp stops the test when the satellite fails to install, and reports
            // its error.
            italian_.emplace(KGResources(), CAMBIORA_ITA);
            ASSERT_TRUE(italian_->Installed()) << italian_->Error();
        }
    }
    // The windows are closed in TearDown, which runs before the fixture's members, the satellite
    // among them, are destroyed.
    void TearDown() override { CloseWindows(); }

    std::optional<uikit::test::ScopedSatellite> italian_;
};

TEST_P(TextsFitTest, EveryPageShowsItsTextsWhole) {
    const std::string language = GetParam() ? "italian" : "english";
    const std::string path = dir.File("fit.kg6");
    WriteImage(path, 31);
    CKGMainDialog* window = Open(path, false, LandedPages());
    ASSERT_NE(window, nullptr);
    for (KGPageSlot slot : {KGPageSlot::Status, KGPageSlot::Protocols, KGPageSlot::NotesCashless,
                            KGPageSlot::Coins, KGPageSlot::Prices, KGPageSlot::Tubes}) {
        // Each page is brought to the front and its events processed, so it is laid out before its
        // texts are measured.
        window->Tab()->SelectPage(window->Page(slot));
        QApplication::processEvents();
        const std::string page = SlotName(slot);
        uikit::test::ExpectTextsFit(window, "change-giver " + page + " page, " + language);
        uikit::test::SaveScreenshot(
            window, QString::fromStdString("changegiver_fit_" + language + "_" + page));
    }
}

// testing::Bool runs the suite once with false (English) and once with true (Italian).
INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, testing::Bool(), uikit::test::LanguageTestName());

} // namespace
