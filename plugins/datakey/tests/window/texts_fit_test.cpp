// Every text of the data-key window and its dialogs fits the room it is drawn in, in English
// and in Italian: the window against the key simulator, the settings and the folder chooser.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QApplication>

#include "dk_window_fixture.h"
#include "ui/CfgDialog.h"
#include "ui/PathDialog.h"
#include "ui/TallivonTexts.h"
#include "uikit/test/satellite.h"
#include "uikit/test/screenshot.h"
#include "uikit/test/text_fit.h"

namespace dktest {
namespace {

class TextsFitTest : public WindowTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            italian_.emplace(tallivon::TallivonResources(), TALLIVON_ITA);
            ASSERT_TRUE(italian_->Installed()) << italian_->Error();
        }
    }

    void Check(QWidget* shown, const std::string& what) {
        const std::string language = GetParam() ? "italian" : "english";
        QApplication::processEvents();
        uikit::test::ExpectTextsFit(shown, "data key " + what + ", " + language);
        uikit::test::SaveScreenshot(shown,
                                    QString::fromStdString("datakey_fit_" + language + "_" + what));
    }

    std::optional<uikit::test::ScopedSatellite> italian_;
};

TEST_P(TextsFitTest, WindowAndDialogsShowTheirTextsWhole) {
    Open();
    ASSERT_NE(window, nullptr);
    Check(window, "window");
    {
        tallivon::CCfgDialog settings;
        settings.show();
        Check(&settings, "settings");
    }
    tallivon::CPathDialog chooser(nullptr, tallivon::Text(tallivon::kIdsSelectDirectory),
                                  tallivon::Text(tallivon::kIdsSelectDirectoryText),
                                  QString::fromStdString(home.Path()));
    chooser.show();
    Check(&chooser, "folder_chooser");
    chooser.close();
    Close();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest, testing::Bool(), uikit::test::LanguageTestName());

} // namespace
} // namespace dktest
