// Every text of the validator window and its dialogs fits the room it is drawn in, in English
// and in Italian: each page of the window against the simulator, the parallel key,
// T-parameters, overlapped channels and cloning dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <QApplication>

#include "ui/ParallelKeyDialog.h"
#include "ui/QV7CloneDialog.h"
#include "ui/QV7OverlappedChannelsDialog.h"
#include "ui/TDialog.h"
#include "ui/ValidatorTexts.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/text_fit.h"
#include "validator_window_fixture.h"

namespace qv4hd {
namespace {

// Each test runs twice through the bool parameter: false keeps the English texts, true installs
// the Italian satellite first.
class TextsFitTest : public validator_test::ValidatorSimWindowTest,
                     public testing::WithParamInterface<bool> {
protected:
    // The window is opened at 1600x1000, so every fit check measures the texts against that one
    // size.
    TextsFitTest() : ValidatorSimWindowTest({.size = {1600, 1000}}) {}

    // The satellite is installed before the base SetUp opens anything, so the window and its
    // dialogs load the Italian texts; an install that failed stops the test here with the
    // satellite's error.
    void SetUp() override {
        if (GetParam()) {
            italian_.emplace(ValidatorResources(), VALIDATOR_ITALIAN_SATELLITE);
            ASSERT_TRUE(italian_->Installed()) << italian_->Error();
        }
        ValidatorSimWindowTest::SetUp();
    }
    // The order is the reverse of SetUp: the window is torn down while the satellite is still
    // installed, and only then is the satellite removed.
    void TearDown() override {
        ValidatorSimWindowTest::TearDown();
        italian_.reset();
    }

    // This gives the language part of each failure message and screenshot name, so the two runs of
    // a test never overwrite each other's files.
    std::string Language() const { return GetParam() ? "italian" : "english"; }

    // Looks at `shown` as it stands and saves its screenshot.
    void Check(QWidget* shown, const std::string& what) {
        // Pending events run first, so layout and paint are settled before the texts are measured
        // and the screenshot is taken.
        QApplication::processEvents();
        uikit::test::ExpectTextsFit(shown, "validator " + what + ", " + Language());
        uikit::test::SaveScreenshot(
            shown, QString::fromStdString("validator_fit_" + Language() + "_" + what));
    }

    // This stays empty in the English run.
    std::optional<uikit::test::ScopedSatellite> italian_;
};

TEST_P(TextsFitTest, EveryPageShowsItsTextsWhole) {
    OpenWindow();
    ASSERT_NE(window, nullptr);
    const std::pair<PageSlot, const char*> pages[] = {
        {PageSlot::Status, "status"}, {PageSlot::Test, "test"},
        {PageSlot::Coins, "coins"},   {PageSlot::Sorting, "sorting"},
        {PageSlot::Tuning, "tuning"}, {PageSlot::Channels, "channels"}};
    for (const auto& [slot, name] : pages) {
        // The slot's value is used directly as the tab index; each page is checked after it
        // becomes the current tab.
        window->Tabs()->setCurrentIndex(int(slot));
        Check(window, name);
    }
}

TEST_P(TextsFitTest, EveryDialogShowsItsTextsWhole) {
    OpenWindow();
    ASSERT_NE(window, nullptr);
    // Each dialog is built only when its turn comes, through its factory, so one dialog exists at
    // a time. The first three get the window as their parent; the clone dialog is built from
    // numbers alone.
    const std::pair<const char*, std::function<uikit::CDialog*()>> dialogs[] = {
        {"parallel_key", [&] { return new CQV7_ParallelKeyDialog(window); }},
        {"t_parameters", [&] { return new CQV7_TDialog(window); }},
        {"overlapped_channels", [&] { return new CQV7_OverlappedChannelsDialog(window); }},
        {"clone", [&] { return new CQV7_CloneDialog(0xFF, 1, 2000); }},
    };
    for (const auto& [name, make] : dialogs) {
        // The unique_ptr deletes each dialog at the end of its round, before the next one is made.
        std::unique_ptr<uikit::CDialog> dialog(make());
        dialog->show();
        Check(dialog.get(), name);
    }
}

// testing::Bool() yields false and then true, so each test gets an English and an Italian
// instance, named by LanguageTestName.
INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, testing::Bool(), uikit::test::LanguageTestName());

} // namespace
} // namespace qv4hd
