// The currency list of the mode and key pages: a list too large for its bound says so, with
// the bound, instead of calling it missing; a missing list is called missing; either is said
// once per page.
#include "window_fixture.h"

#include "platform/whole_file.h"
#include "pluginsupport/CurrencyList.h"
#include "testsupport/Files.h"
#include "testsupport/TempDir.h"
#include "ui/CurrencyListLoad.h"
#include "uikit/message_box.h"

namespace window_test {
namespace {

class CurrencyListLoadTest : public WindowTest {
protected:
    CurrencyListLoadTest() {
        previous_ = uikit::SetMessageBoxHook([this](const uikit::MessageBoxRequest& r) {
            said.push_back(r.text);
            return uikit::IDOK;
        });
    }
    ~CurrencyListLoadTest() override { uikit::SetMessageBoxHook(previous_); }

    testsupport::TempDir dir;
    std::vector<QString> said;

private:
    uikit::MessageBoxHook previous_;
};

TEST_F(CurrencyListLoadTest, EachFileSaysWhatIsWrongOnce) {
    const std::string large = dir.File("large.txt");
    testsupport::WriteWholeFile(large, std::string(kMaxCurrencyListBytes + 1, 'E'));
    const std::string good = dir.File("good.txt");
    testsupport::WriteWholeFile(good, "EUR\r\nCHF\r\n");
    const QString bound = QString::fromStdString(platform::SizeBoundText(kMaxCurrencyListBytes));
    struct Case {
        std::string path;
        bool names;
        QString message; // empty: nothing said
    };
    const Case cases[] = {
        {large, false,
         QString("The currency list %1\nis larger than %2, more than any currency list: it is "
                 "not read.")
             .arg(QString::fromStdString(large), bound)},
        {dir.File("missing.txt"), false, "Currency File not found or damaged!"},
        {good, true, {}},
    };
    for (const Case& c : cases) {
        said.clear();
        bool alreadySaid = false;
        const auto names = tolvane::LoadCurrencyList(host.get(), c.path, alreadySaid);
        EXPECT_EQ(names.has_value(), c.names) << c.path;
        const std::vector<QString> expected =
            c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message};
        EXPECT_EQ(said, expected) << c.path;
        EXPECT_EQ(alreadySaid, !c.message.isEmpty()) << c.path;

        // The page's next reading says nothing more.
        said.clear();
        tolvane::LoadCurrencyList(host.get(), c.path, alreadySaid);
        EXPECT_TRUE(said.empty()) << c.path;
    }
}

} // namespace
} // namespace window_test
