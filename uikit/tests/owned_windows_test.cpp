// A page greyed for a lost device greys its own controls only: a message box or modal dialog
// opened over it, before or while the page greys, can still be answered with Return.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "uikit/dialog.h"
#include "uikit/message_box.h"
#include "uikit/owned_windows.h"
#include "uikit/test/application.h"

namespace uikit {
namespace {

// How the page is greyed: before the window over it opens, or while it is open; by its own
// loop over its controls, or as a whole.
struct Greying {
    const char* name;
    bool beforeOpening;
    bool wholePage;
};

constexpr Greying kGreyings[] = {
    {"controls before", true, false},
    {"controls while open", false, false},
    {"page before", true, true},
    {"page while open", false, true},
};

void Grey(QWidget& page, const Greying& g) {
    if (g.wholePage) {
        page.setEnabled(false);
    } else {
        EnableControlsIn(&page, false);
    }
}

// Once the modal window shows: greys the page if asked, notes whether the window and its
// focused button are enabled, and presses Return on it.
void AnswerWithReturn(QWidget& page, const Greying& g, bool& enabled, bool& pressed) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (!g.beforeOpening) {
            Grey(page, g);
        }
        enabled = modal->isEnabled();
        QTest::keyClick(modal, Qt::Key_Return);
        pressed = !modal->isVisible();
        if (!pressed) {
            modal->close(); // let the test go on
        }
    });
    timer->start();
}

TEST(OwnedWindows, ABoxOverAGreyedPageIsAnswered) {
    test::EnsureApplication();
    const MessageBoxHook none = SetMessageBoxHook({});
    for (const Greying& g : kGreyings) {
        SCOPED_TRACE(g.name);
        QWidget page;
        auto* button = new QPushButton("Details", &page);
        page.show();
        if (g.beforeOpening) {
            Grey(page, g);
        }
        bool enabled = false;
        bool pressed = false;
        AnswerWithReturn(page, g, enabled, pressed);
        EXPECT_EQ(MessageBox(&page, "Warning: data may be corrupted!"), IDOK);
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(button->isEnabled()); // the page's own control is greyed
    }
    SetMessageBoxHook(none);
}

TEST(OwnedWindows, AModalDialogOverAGreyedPageIsAnsweredAndKeepsItsControls) {
    test::EnsureApplication();
    for (const Greying& g : kGreyings) {
        SCOPED_TRACE(g.name);
        QWidget page;
        page.show();
        CDialog dialog(&page, DialogKeys::Standard);
        auto* back = new QPushButton("Back", &dialog);
        if (g.beforeOpening) {
            Grey(page, g);
        }
        bool enabled = false;
        bool pressed = false;
        AnswerWithReturn(page, g, enabled, pressed);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(enabled);
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(back->isEnabled());
    }
}

} // namespace
} // namespace uikit
