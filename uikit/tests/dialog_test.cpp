// Dialog bases: Enter and Escape, OK with validation, modal results; the MDI child's placement
// by instance number, its close box and its destruction.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "uikit/dialog.h"
#include "uikit/mdi_child.h"
#include "uikit/message_box.h"
#include "uikit/resources.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

namespace uikit {
namespace {

// A dialog with one number edit (0..20) and a button, counting its OK and Cancel runs.
class NumberDialog : public CDialog {
public:
    explicit NumberDialog(DialogKeys keys) : CDialog(nullptr, keys) {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        button = new QPushButton("Cancel", this);
        layout->addWidget(edit);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    void DoDataExchange(CDataExchange& dx) override { DDX_Text(dx, edit, value, 0, 20); }
    void OnOK() override {
        ++oks;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }

    QLineEdit* edit;
    QPushButton* button;
    int value = 1;
    int oks = 0;
    int cancels = 0;
    int clicks = 0;
};

class DialogTest : public ::testing::Test {
protected:
    void Show(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    test::ApplicationScope app;
    test::MessageBoxRecorder boxes;
};

TEST_F(DialogTest, EnterAndEscapeCloseNothingByDefault) {
    NumberDialog dialog(DialogKeys::Swallow);
    Show(dialog);
    dialog.edit->setFocus();
    QTest::keyClick(dialog.edit, Qt::Key_Return);
    QTest::keyClick(dialog.edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(dialog.edit, Qt::Key_Escape);
    dialog.button->setFocus();
    QTest::keyClick(dialog.button, Qt::Key_Return); // not even the focused button
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.oks, 0);
    EXPECT_EQ(dialog.cancels, 0);
    EXPECT_EQ(dialog.clicks, 0);
}

TEST_F(DialogTest, StandardKeysRunOkWithValidationAndCancel) {
    NumberDialog dialog(DialogKeys::Standard);
    Show(dialog);
    dialog.edit->setFocus();
    dialog.edit->setText("25");
    QTest::keyClick(dialog.edit, Qt::Key_Return);
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_TRUE(dialog.isVisible()); // the range check failed: the dialog stays
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{"Enter an integer between 0 and 20."});
    EXPECT_EQ(dialog.value, 1);

    dialog.edit->setText("7");
    QTest::keyClick(dialog.edit, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.value, 7);

    Show(dialog);
    QTest::keyClick(dialog.edit, Qt::Key_Escape);
    EXPECT_EQ(dialog.cancels, 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogTest, PagesLeaveEnterAndEscapeToTheirWindow) {
    NumberDialog window(DialogKeys::Standard);
    auto* page = new NumberDialog(DialogKeys::Standard);
    page->setParent(&window);
    page->SetAsChildPage();
    window.layout()->addWidget(page);
    Show(window);
    page->edit->setFocus();
    QTest::keyClick(page->edit, Qt::Key_Escape);
    EXPECT_EQ(page->cancels, 0);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(window.cancels, 1);
    EXPECT_FALSE(window.isVisible());
}

// A text read from a device or a file that looks like markup shows as it is, in a label of the
// dialog or of a group in it; a label that asked for rich text keeps it.
TEST_F(DialogTest, LabelsShowTextsAsTheyAre) {
    const QString markup = QStringLiteral("<b>x</b>");
    NumberDialog dialog(DialogKeys::Swallow);
    auto* direct = new QLabel(markup, &dialog);
    auto* group = new QGroupBox(QStringLiteral("Group"), &dialog);
    auto* nested = new QLabel(group);
    auto* rich = new QLabel(&dialog);
    rich->setTextFormat(Qt::RichText);
    rich->setText(markup);
    dialog.layout()->addWidget(direct);
    dialog.layout()->addWidget(group);
    dialog.layout()->addWidget(rich);
    Show(dialog);
    nested->setText(markup); // a value shown once the dialog is up
    for (QLabel* label : {direct, nested}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
        // As plain text the tags take their room; read as markup only the "x" would.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(markup));
    }
    EXPECT_EQ(rich->textFormat(), Qt::RichText);
    EXPECT_LT(rich->sizeHint().width(), rich->fontMetrics().horizontalAdvance(markup));
    test::SaveScreenshot(&dialog, "uikit_dialog_plain_labels");
}

TEST_F(DialogTest, DoModalReturnsTheEndCode) {
    NumberDialog dialog(DialogKeys::Swallow);
    QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(IDYES); });
    EXPECT_EQ(dialog.DoModal(), IDYES);
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); }); // as closing the window does
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edit->setText("3");
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.value, 3);
}

// A host frame with its MDI area, as plug-ins receive it.
class MdiTest : public DialogTest {
protected:
    void SetUp() override {
        area = new QMdiArea;
        frame.setCentralWidget(area);
        frame.resize(1024, 768);
        Show(frame);
    }
    // A device window of 300 x 200 whose destroy hook counts into `destroyed`.
    CMdiChild* NewChild(int* destroyed) {
        auto* child = new CMdiChild;
        child->resize(300, 200);
        child->SetDestroyHook([destroyed] { ++*destroyed; });
        return child;
    }
    static void FlushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Declared before the frame so that windows the frame destroys at the end of a test (one
    // that outlives its test's body, or is left behind by a failed assertion) still count into
    // a live variable, never into a local of a body that has returned.
    int destroyedWithFrame = 0;
    int destroyed = 0;
    QMainWindow frame;
    QMdiArea* area = nullptr;
};

TEST_F(MdiTest, WindowsArePlacedByInstanceNumber) {
    EXPECT_EQ(MdiAreaOf(&frame), area);
    EXPECT_EQ(CMdiChild::InstancePosition(1), QPoint(0, 0));
    EXPECT_EQ(CMdiChild::InstancePosition(2), QPoint(30, 50));
    EXPECT_EQ(CMdiChild::InstancePosition(10), QPoint(270, 450));
    EXPECT_EQ(CMdiChild::InstancePosition(11), QPoint(0, 0));
    EXPECT_EQ(CMdiChild::InstancePosition(65535), QPoint(120, 200));
    EXPECT_EQ(CMdiChild::InstancePosition(0), QPoint(150, 250)); // 16-bit: 0 - 1 = 65535

    CMdiChild* first = NewChild(&destroyedWithFrame);
    ASSERT_TRUE(first->ShowInMdiArea(area, 1));
    CMdiChild* second = NewChild(&destroyedWithFrame);
    ASSERT_TRUE(second->ShowInMdiArea(area, 2));
    CMdiChild* eleventh = NewChild(&destroyedWithFrame);
    ASSERT_TRUE(eleventh->ShowInMdiArea(area, 11));
    QCoreApplication::processEvents();

    EXPECT_EQ(first->SubWindow()->pos(), QPoint(0, 0));
    EXPECT_EQ(second->SubWindow()->pos(), QPoint(30, 50));
    EXPECT_EQ(eleventh->SubWindow()->pos(), QPoint(0, 0));
    EXPECT_EQ(first->size(), QSize(300, 200)); // the window keeps its size
    EXPECT_EQ(area->subWindowList().size(), 3);
    EXPECT_EQ(area->activeSubWindow(), eleventh->SubWindow());
    test::SaveScreenshot(&frame, "uikit_mdi_children");
    EXPECT_FALSE(CMdiChild().ShowInMdiArea(nullptr, 1));
}

// Every new window opens whole inside the area: down the cascade while its place fits, back
// to a place nearer the top where it would not; one larger than the area at its corner.
TEST_F(MdiTest, EachNewWindowOpensWholeInsideTheArea) {
    const struct {
        QSize frame;
        QSize window;
    } cases[] = {
        {{1024, 768}, {300, 200}}, // the whole cascade fits
        {{1280, 700}, {760, 420}}, // an 800-pixel screen: a tall window fits only near the top
        {{800, 560}, {500, 300}},  {{1280, 400}, {300, 330}}, // only the first place fits
        {{640, 400}, {700, 500}},                             // larger than the area
    };
    for (const auto& c : cases) {
        frame.resize(c.frame);
        QCoreApplication::processEvents();
        const QRect client = area->viewport()->rect();
        for (unsigned n = 1; n <= 12; ++n) {
            CMdiChild* child = NewChild(&destroyedWithFrame);
            child->resize(c.window);
            ASSERT_TRUE(child->ShowInMdiArea(area, n));
            const QRect placed = child->SubWindow()->geometry();
            const QRect byRule(CMdiChild::InstancePosition(n), placed.size());
            const std::string where = std::to_string(c.frame.height()) + " high, window " +
                                      std::to_string(n) + " at " + std::to_string(placed.y());
            if (placed.width() > client.width() || placed.height() > client.height()) {
                EXPECT_EQ(placed.topLeft(), QPoint(0, 0)) << where;
            } else if (client.contains(byRule)) {
                EXPECT_EQ(placed, byRule) << where;
            } else {
                EXPECT_TRUE(client.contains(placed)) << where;
                EXPECT_LT(placed.y(), byRule.y()) << where;
                bool onTheCascade = false;
                for (unsigned m = 1; m <= 10; ++m) {
                    onTheCascade =
                        onTheCascade || placed.topLeft() == CMdiChild::InstancePosition(m);
                }
                EXPECT_TRUE(onTheCascade) << where;
            }
            EXPECT_EQ(child->size(), c.window) << where; // it keeps its size
        }
        if (c.frame == QSize(1280, 700)) {
            test::SaveScreenshot(&frame, "uikit_mdi_children_cascade_in_a_low_area");
        }
        for (QMdiSubWindow* sub : area->subWindowList()) {
            qobject_cast<CMdiChild*>(sub->widget())->DestroyWindow();
        }
        FlushDeletes();
    }
}

TEST_F(MdiTest, CloseBoxClosesAndDeletesTheWindowOnce) {
    QPointer<CMdiChild> child = NewChild(&destroyed);
    child->ShowInMdiArea(area, 1);
    QPointer<QMdiSubWindow> sub = child->SubWindow();
    EXPECT_TRUE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    sub->close(); // the user's close box
    FlushDeletes();
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MdiTest, WithoutCloseBoxOnlyTheProgramClosesTheWindow) {
    QPointer<CMdiChild> child = NewChild(&destroyed);
    child->SetCloseBox(false);
    child->ShowInMdiArea(area, 3);
    QMdiSubWindow* sub = child->SubWindow();
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(sub->pos(), QPoint(60, 100));
    EXPECT_TRUE(sub->isVisible());

    sub->close();
    area->closeAllSubWindows();
    QTest::keyClick(child, Qt::Key_Escape);
    FlushDeletes();
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(destroyed, 0);

    child->DestroyWindow();
    FlushDeletes();
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(MdiTest, AskedFromOutsideTheWindowClosesAsItsCancelButtonWould) {
    // A window without a close box, with a Cancel button of its own and a page whose hidden,
    // disabled Cancel shares the id.
    QPointer<CMdiChild> child = NewChild(&destroyed);
    child->SetCloseBox(false);
    auto* cancel = new QPushButton("Cancel", child);
    SetControlId(cancel, IDCANCEL);
    auto* page = new QWidget(child);
    auto* pageCancel = new QPushButton("Cancel", page);
    SetControlId(pageCancel, IDCANCEL);
    pageCancel->setEnabled(false);
    child->ShowInMdiArea(area, 1);

    cancel->setEnabled(false); // busy: the request is refused
    EXPECT_FALSE(child->RequestClose());
    FlushDeletes();
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(destroyed, 0);

    cancel->setEnabled(true);
    EXPECT_TRUE(child->RequestClose());
    FlushDeletes();
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(MdiTest, StatusBarLiesFlushWithTheWindowsEdges) {
    CMdiChild* child = NewChild(&destroyed);
    auto* layout = new QVBoxLayout(child);
    layout->setContentsMargins(9, 9, 9, 9);
    auto* content = new QPushButton("content", child);
    layout->addWidget(content);
    auto* bar = new QStatusBar;
    layout->addWidget(bar);
    child->SetStatusBar(bar);
    child->ShowInMdiArea(area, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->parentWidget(), child);
    EXPECT_EQ(bar->geometry(),
              QRect(0, child->height() - bar->height(), child->width(), bar->sizeHint().height()));
    EXPECT_LE(content->geometry().bottom(), bar->y() - 9); // the content keeps its margin
    child->SubWindow()->resize(child->SubWindow()->size() + QSize(40, 30));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->geometry(),
              QRect(0, child->height() - bar->height(), child->width(), bar->sizeHint().height()));
    test::SaveScreenshot(child->SubWindow(), "uikit_mdi_child_status_bar");
}

TEST_F(MdiTest, DestroyingTheAreaDestroysTheWindowsWithTheirHooks) {
    NewChild(&destroyed)->ShowInMdiArea(area, 1);
    NewChild(&destroyed)->ShowInMdiArea(area, 2);
    delete frame.takeCentralWidget();
    EXPECT_EQ(destroyed, 2);
}

} // namespace
} // namespace uikit
