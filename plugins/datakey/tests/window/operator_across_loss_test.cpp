// The operator code typed in the data-key window across a key that goes and comes back, against
// the key simulator: the field is greyed and keeps what was typed; on the key's return the
// window asks once whether to read the key again (Yes shows the key's code masked, No keeps the
// typed code for Write Settings); without a typed code nothing is asked.
#include "window/dk_window_fixture.h"

#include <QLineEdit>
#include <QTest>

#include "uikit/test/screenshot.h"

using namespace tallivon;
using dktest::kOperator;
using dktest::WaitFor;

namespace {

const QString kAnswersAgainQuestion =
    QStringLiteral("The device answers again.\n\n"
                   "The window holds changes that were not written to the device.\n"
                   "Read the device again now? Yes reads it again: all changes will be lost! "
                   "No keeps them for the next write.");

class OperatorAcrossLoss : public dktest::WindowTest {
protected:
    // The key pulled out and put back: waits until the window shows it again.
    void PullOutAndPutBack() {
        key.SetPresent(false);
        ASSERT_TRUE(WaitFor([&] { return !window->OperatorEdit()->isEnabled(); }));
        EXPECT_FALSE(window->Button(kIdWriteSettings)->isEnabled());
        key.SetPresent(true);
        ASSERT_TRUE(WaitFor([&] { return window->Button(kIdWriteSettings)->isEnabled(); }));
    }
    std::vector<QString> Questions() const {
        std::vector<QString> out;
        for (const auto& box : boxes.Boxes()) {
            if (box.buttons == uikit::MsgButtons::YesNo) {
                out.push_back(box.text);
            }
        }
        return out;
    }
    std::uint16_t OperatorOnKey() const {
        const std::vector<std::uint8_t> info = key.KeyInfoBytes();
        return static_cast<std::uint16_t>(info.at(4) << 8 | info.at(5));
    }
};

TEST_F(OperatorAcrossLoss, ATypedCodeIsAskedAboutWhenTheKeyAnswersAgain) {
    for (const int answer : {uikit::IDYES, uikit::IDNO}) {
        SCOPED_TRACE(answer == uikit::IDYES ? "Yes" : "No");
        Open();
        TypeOperator("77");
        boxes.Clear();
        boxes.QueueAnswer(answer);
        PullOutAndPutBack();
        ASSERT_EQ(Questions(), std::vector<QString>{kAnswersAgainQuestion});
        if (answer == uikit::IDYES) {
            EXPECT_EQ(window->OperatorEdit()->text(), "0") << "the key's code, masked";
            EXPECT_EQ(window->OperatorEdit()->echoMode(), QLineEdit::Password);
        } else {
            EXPECT_EQ(window->OperatorEdit()->text(), "77") << "kept for Write Settings";
            uikit::test::SaveScreenshot(window, "datakey_operator_kept");
            boxes.Clear();
            Command(kIdWriteSettings);
            EXPECT_EQ(boxes.Texts(), (std::vector<QString>{"Tallivon settings changed"}));
            EXPECT_EQ(OperatorOnKey(), 77);
        }
        Close();
        key.SetKeyInfo(dktest::kKeySerial, kOperator, PackKeyDate(14, 3, 2012), 7);
    }
}

TEST_F(OperatorAcrossLoss, WithoutATypedCodeTheKeyIsShownWithoutAQuestion) {
    Open();
    PullOutAndPutBack();
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(window->OperatorEdit()->text(), "0");
    Close();
}

} // namespace
