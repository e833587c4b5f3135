// What a device window knows of its unwritten edits and the question it asks before a read
// replaces them: edits are what the controls show beyond what they last showed of the device,
// and the question stands on the top-level window, never on a control a lost device greyed.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "pluginsupport_ui/UnwrittenEdits.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"

namespace {

TEST(UnwrittenEdits, EditsAreWhatDiffersFromTheDevicesValuesShownLast) {
    uikit::test::EnsureApplication();
    QWidget page;
    auto* edit = new QLineEdit(QStringLiteral("1.20"), &page);
    auto* check = new QCheckBox(&page);
    pluginsupport::CShownValues shown;
    EXPECT_FALSE(shown.Differ(&page)) << "nothing shown of the device yet";
    shown.Remember(&page);
    EXPECT_FALSE(shown.Differ(&page));
    edit->setText(QStringLiteral("3.40"));
    EXPECT_TRUE(shown.Differ(&page));
    edit->setText(QStringLiteral("1.20"));
    EXPECT_FALSE(shown.Differ(&page)) << "typed back to the device's value";
    check->setChecked(true);
    EXPECT_TRUE(shown.Differ(&page));
    shown.Remember(&page);
    EXPECT_FALSE(shown.Differ(&page)) << "written";
    edit->setText(QStringLiteral("9"));
    shown.Forget();
    EXPECT_FALSE(shown.Differ(&page));
}

// What a dialog of the window's own edits in its model, beyond the controls, counts as well.
TEST(UnwrittenEdits, ValuesNoControlShowsCountBesideTheControls) {
    uikit::test::EnsureApplication();
    QWidget page;
    new QLineEdit(QStringLiteral("1.20"), &page);
    pluginsupport::CShownValues shown;
    shown.Remember(&page, QStringLiteral("timer 200"));
    EXPECT_FALSE(shown.Differ(&page, QStringLiteral("timer 200")));
    EXPECT_TRUE(shown.Differ(&page, QStringLiteral("timer 300")));
    shown.Remember(&page, QStringLiteral("timer 300"));
    EXPECT_FALSE(shown.Differ(&page, QStringLiteral("timer 300"))) << "written";
}

// A grid cell's in-place editor: what the user types into it is an edit, what it took is in
// the cell; once closed it lingers until the event loop frees it, which changes nothing.
TEST(UnwrittenEdits, AGridCellsEditorCountsOnlyWithTextOtherThanItsCell) {
    uikit::test::EnsureApplication();
    QWidget page;
    auto* table = new QTableWidget(2, 2, &page);
    table->setItem(1, 1, new QTableWidgetItem(QStringLiteral("1.00")));
    page.show();
    pluginsupport::CShownValues shown;
    shown.Remember(&page);

    table->edit(table->model()->index(1, 1));
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(shown.Differ(&page)) << "opened, nothing typed";
    editor->setText(QStringLiteral("4.50"));
    EXPECT_TRUE(shown.Differ(&page)) << "typed, not taken yet";
    QPointer<QLineEdit> lingering = editor;
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the view closes the editor after the key
    ASSERT_FALSE(lingering.isNull());
    ASSERT_TRUE(editor->isHidden()) << "closed; freed later";
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("4.50"));
    EXPECT_TRUE(shown.Differ(&page)) << "taken by the cell";

    shown.Remember(&page); // written
    EXPECT_FALSE(shown.Differ(&page));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(lingering.isNull());
    EXPECT_FALSE(shown.Differ(&page)) << "the closed editor freed";
}

TEST(UnwrittenEdits, TheQuestionStandsOnTheTopLevelWindowAndYesReadsAgain) {
    uikit::test::EnsureApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new QWidget;
    layout->addWidget(pages);
    pages->setEnabled(false); // greyed by the lost device
    struct Case {
        pluginsupport::ReadOverEdits why;
        int answer;
        bool reread;
        QString text;
    };
    const QString question =
        QStringLiteral("The window holds changes that were not written to the device.\n"
                       "Read the device again now? Yes reads it again: all changes will be lost! "
                       "No keeps them for the next write.");
    for (const Case& c : {
             Case{pluginsupport::ReadOverEdits::DeviceBack, uikit::IDYES, true,
                  QStringLiteral("The device answers again.\n\n") + question},
             Case{pluginsupport::ReadOverEdits::DeviceBack, uikit::IDNO, false,
                  QStringLiteral("The device answers again.\n\n") + question},
             Case{pluginsupport::ReadOverEdits::ReadBack, uikit::IDYES, true, question},
         }) {
        uikit::test::MessageBoxRecorder boxes;
        boxes.QueueAnswer(c.answer);
        EXPECT_EQ(pluginsupport::AskReadOverEdits(pages, c.why), c.reread);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].owner, &window);
        EXPECT_EQ(boxes.Boxes()[0].buttons, uikit::MsgButtons::YesNo);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    }
}

} // namespace
