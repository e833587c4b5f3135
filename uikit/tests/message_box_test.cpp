// Message boxes: the hook sees every box and answers it; without a hook a real box answers.
#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace uikit {
namespace {

// Table entry mapping string id 61285 to its text, which the resource module serves below.
constexpr StringEntry kStrings[] = {{61285, "Black List is empty!"}};
constexpr ResourceTables kTables = MakeResourceTables(kStrings);

TEST(MessageBox, HookSeesTheBoxAndGivesTheAnswer) {
    test::EnsureApplication();
    // The display name becomes the caption of every box that gives none, as the first request's
    // caption shows.
    QApplication::setApplicationDisplayName("Pantegra");
    QWidget owner;
    const CResourceModule resources(kTables);
    // The default answer is IDOK. The queued IDNO is used first, by the first box only.
    test::MessageBoxRecorder boxes(IDOK);
    boxes.QueueAnswer(IDNO);

    EXPECT_EQ(MessageBox(&owner, "Load channels anyway ?", MsgButtons::YesNo, MsgIcon::Question),
              IDNO);
    EXPECT_EQ(MessageBox(&owner, resources, 61285), IDOK); // queue empty: the default answer
    // With a null owner and an explicit caption, the caption replaces the display name.
    EXPECT_EQ(MessageBox(nullptr, "x", MsgButtons::Ok, MsgIcon::None, "Own caption"), IDOK);

    ASSERT_EQ(boxes.Boxes().size(), 3u);
    const MessageBoxRequest& first = boxes.Boxes()[0];
    EXPECT_EQ(first.owner, &owner);
    EXPECT_EQ(first.text, "Load channels anyway ?");
    EXPECT_EQ(first.caption, "Pantegra");
    EXPECT_EQ(first.buttons, MsgButtons::YesNo);
    EXPECT_EQ(first.icon, MsgIcon::Question);
    // A box given a literal text records string id 0. Only a box built from a resource records its
    // id.
    EXPECT_EQ(first.stringId, 0u);
    EXPECT_EQ(boxes.Boxes()[1].text, "Black List is empty!");
    EXPECT_EQ(boxes.Boxes()[1].stringId, 61285u);
    EXPECT_EQ(boxes.Boxes()[2].caption, "Own caption");
}

TEST(MessageBox, RecordersNestAndPutThePreviousHookBack) {
    test::EnsureApplication();
    test::MessageBoxRecorder outer(IDYES);
    {
        // The inner recorder answers while it lives. When it is destroyed, the outer recorder's
        // hook is back.
        test::MessageBoxRecorder inner(IDCANCEL);
        EXPECT_EQ(MessageBox(nullptr, "inner", MsgButtons::OkCancel), IDCANCEL);
    }
    EXPECT_EQ(MessageBox(nullptr, "outer", MsgButtons::YesNo), IDYES);
    // The outer recorder never saw the inner box.
    EXPECT_EQ(outer.Texts(), std::vector<QString>{"outer"});
}

// Presses a button of the next message box once it is up.
void PressWhenShown(QMessageBox::StandardButton button, QString* seenText) {
    // A zero-delay timer fires inside the message box's modal loop. If the box is not yet active,
    // it schedules itself again.
    QTimer::singleShot(0, [button, seenText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            PressWhenShown(button, seenText);
            return;
        }
        *seenText = box->text();
        box->button(button)->click();
    });
}

TEST(MessageBox, WithoutHookARealBoxReturnsTheButtonPressed) {
    test::EnsureApplication();
    // An empty hook lets a real QMessageBox appear. The earlier hook is restored at the end of the
    // test.
    const MessageBoxHook none = SetMessageBoxHook({});
    QString seen;
    PressWhenShown(QMessageBox::No, &seen);
    // Pressing No on a Yes/No/Cancel box returns IDNO.
    EXPECT_EQ(
        MessageBox(nullptr, "Periods overlapping!", MsgButtons::YesNoCancel, MsgIcon::Warning),
        IDNO);
    EXPECT_EQ(seen, "Periods overlapping!");
    PressWhenShown(QMessageBox::Retry, &seen);
    EXPECT_EQ(MessageBox(nullptr, "again", MsgButtons::RetryCancel), IDRETRY);
    SetMessageBoxHook(none);
}

TEST(MessageBox, AShortTextLeavesRoomForTheWholeCaption) {
    test::EnsureApplication();
    const MessageBoxHook none = SetMessageBoxHook({});
    // The caption is much wider than the one-word text, so the box's width has to come from the
    // caption.
    const QString caption = "Pantegra - a caption far longer than the one word of its text";
    int width = 0;
    int captionWidth = 0;
    std::function<void()> measureWhenShown = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(0, measureWhenShown);
            return;
        }
        width = box->width();
        // The caption is measured with the box's own font, which gives the width the box must
        // leave room for.
        captionWidth = box->fontMetrics().horizontalAdvance(caption);
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, measureWhenShown);
    EXPECT_EQ(MessageBox(nullptr, "Done", MsgButtons::Ok, MsgIcon::None, caption), IDOK);
    // Beside the caption a title bar holds the frame's icon and three buttons, about 100 px.
    EXPECT_GE(width, captionWidth + 100);
    SetMessageBoxHook(none);
}

} // namespace
} // namespace uikit
