// Every text of the MDB interface window fits the room it is drawn in, in English and in
// Italian, against the interface simulator.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QApplication>

#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/text_fit.h"
#include "window_fixture.h"

namespace mdbtest {
namespace {

class TextsFitTest : public WindowTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            italian_.emplace(tq3mdb::MdbResources(), TQ3MDB_ITA);
            ASSERT_TRUE(italian_->Installed()) << italian_->Error();
        }
    }

    std::optional<uikit::test::ScopedSatellite> italian_;
};

TEST_P(TextsFitTest, TheWindowShowsItsTextsWhole) {
    const std::string language = GetParam() ? "italian" : "english";
    Open();
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    uikit::test::ExpectTextsFit(window, "MDB interface window, " + language);
    uikit::test::SaveScreenshot(window, QString::fromStdString("mdbinterface_fit_" + language));
    Close();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, testing::Bool(), uikit::test::LanguageTestName());

} // namespace
} // namespace mdbtest
