// The device-window base's flow for a lost device and its return: the pages are greyed and keep
// what they show; a read that would replace unwritten edits is asked about once (Yes shows it,
// No keeps the edits enabled); what is enabled follows whether the device answers, also when it
// goes again while the question is open; a window that goes during the question is not touched.
#include "pluginsupport_ui/DeviceWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include "uikit/message_box.h"
#include "uikit/test/application.h"

namespace {

// A window with one field that Write would send, the device's value shown in it.
class EditWindow : public pluginsupport::CDeviceWindow {
public:
    EditWindow() {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        Show("0.70");
    }
    ~EditWindow() override { EndWorkers(); }

    // A read of the device holding `value`, offered over what the field shows.
    bool Offer(const QString& value) {
        return OfferDeviceRead([this, value] { Show(value); });
    }
    void Show(const QString& value) {
        field->setText(value);
        field->setEnabled(true);
        PagesShowDevice();
    }

    QLineEdit* field = nullptr;
    int kept = 0;

protected:
    void ShowDeviceLost() override { field->setEnabled(false); }
    void KeepEditsAsTyped() override {
        ++kept;
        field->setEnabled(true);
    }
};

// Answers every question with the next of `answers`, first running what the test wants done
// while the question is open.
class Questions {
public:
    Questions() {
        previous_ = uikit::SetMessageBoxHook([this](const uikit::MessageBoxRequest& request) {
            texts.push_back(request.text);
            if (whileOpen) {
                std::exchange(whileOpen, nullptr)();
            }
            const int answer = answers.empty() ? uikit::IDNO : answers.front();
            if (!answers.empty()) {
                answers.erase(answers.begin());
            }
            return answer;
        });
    }
    ~Questions() { uikit::SetMessageBoxHook(previous_); }

    std::vector<int> answers;
    std::function<void()> whileOpen;
    std::vector<QString> texts;

private:
    uikit::MessageBoxHook previous_;
};

const QString kQuestion =
    QStringLiteral("The window holds changes that were not written to the device.\n"
                   "Read the device again now? Yes reads it again: all changes will be lost! "
                   "No keeps them for the next write.");
const QString kAnswersAgain = QStringLiteral("The device answers again.\n\n") + kQuestion;

TEST(DeviceLoss, ALostDeviceGreysThePagesAndWithoutEditsItsReadIsShown) {
    uikit::test::EnsureApplication();
    Questions questions;
    EditWindow window;
    window.DeviceLost();
    EXPECT_TRUE(window.DeviceIsLost());
    EXPECT_FALSE(window.field->isEnabled());
    EXPECT_EQ(window.field->text(), "0.70") << "what the page showed stays";
    EXPECT_TRUE(window.Offer("0.75"));
    EXPECT_TRUE(questions.texts.empty());
    EXPECT_EQ(window.field->text(), "0.75");
    EXPECT_TRUE(window.field->isEnabled());
    EXPECT_FALSE(window.DeviceIsLost());
}

// Each answer, with the device answering or gone again while the question is open: Yes shows the
// latest read, No keeps the edit; the field is enabled only while the device answers; an edit
// kept is asked about again at the next read.
TEST(DeviceLoss, EditsAreAskedAboutOnceAndWhatIsEnabledFollowsTheDevice) {
    uikit::test::EnsureApplication();
    struct Case {
        const char* name;
        int answer;
        bool lostWhileAsked;
        QString shown;
        bool enabled;
    };
    for (const Case& c : {
             Case{"Yes", uikit::IDYES, false, "0.80", true},
             Case{"No", uikit::IDNO, false, "1.95", true},
             Case{"YesLostAgain", uikit::IDYES, true, "0.85", false},
             Case{"NoLostAgain", uikit::IDNO, true, "1.95", false},
         }) {
        SCOPED_TRACE(c.name);
        Questions questions;
        EditWindow window;
        window.field->setText("1.95");
        window.DeviceLost();
        questions.answers = {c.answer};
        if (c.lostWhileAsked) {
            questions.whileOpen = [&] {
                window.Offer("0.85"); // a newer read: the answer is for it
                window.DeviceLost();
            };
        }
        EXPECT_TRUE(window.Offer("0.80"));
        ASSERT_EQ(questions.texts.size(), 1u);
        EXPECT_EQ(questions.texts[0], kAnswersAgain);
        EXPECT_EQ(window.field->text(), c.shown);
        EXPECT_EQ(window.field->isEnabled(), c.enabled);
        EXPECT_EQ(window.DeviceIsLost(), c.lostWhileAsked);
        EXPECT_FALSE(window.AskingOverEdits());

        // The next read of a device that answers: the edit still held is asked about again.
        questions.answers = {uikit::IDNO};
        window.Offer("0.90");
        const bool stillEdited = c.shown == "1.95";
        EXPECT_EQ(questions.texts.size(), stillEdited ? 2u : 1u);
        if (stillEdited) {
            EXPECT_EQ(questions.texts[1], c.lostWhileAsked ? kAnswersAgain : kQuestion);
            EXPECT_TRUE(window.field->isEnabled());
        }
    }
}

// The window goes while its question is open: nothing of it is touched after the answer.
TEST(DeviceLoss, AWindowThatGoesDuringTheQuestionIsNotTouchedAfterIt) {
    uikit::test::EnsureApplication();
    Questions questions;
    auto* window = new EditWindow;
    window->field->setText("1.95");
    window->DeviceLost();
    questions.answers = {uikit::IDYES};
    questions.whileOpen = [&] { delete window; };
    EXPECT_FALSE(window->Offer("0.80"));
}

} // namespace
