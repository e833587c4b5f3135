// The currency-code edit with real key events: colours by form, key filtering, the prefix
// guard, pasting, the context menu's greying and Convert.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "ui/HexEdit.h"
#include "ui/MdbTexts.h"
#include "uikit/test/application.h"
#include "uikit/test/message_box_recorder.h"
#include "uikit/test/screenshot.h"

using tq3mdb::CHexEdit;

namespace {

// Each test gets a fresh application scope and a fresh CHexEdit, so no text, selection or mode
// carries over from an earlier test.
class HexEditTest : public ::testing::Test {
protected:
    // Text, then the selection from `start` to `end` (the caret at `end`).
    void Set(const QString& text, int start, int end) {
        edit.setText(text);
        // QLineEdit::setSelection takes a start and a length, so a caret-only case such as (2, 2)
        // selects nothing.
        edit.setSelection(start, end - start);
        // A zero-length selection is not relied on to place the caret, so the caret is placed
        // explicitly at `end`.
        if (start == end) {
            edit.setCursorPosition(end);
        }
    }
    QColor Back() const { return edit.palette().color(QPalette::Base); }
    // Maps each action's command id, read from its data, to whether the action is enabled. Any id
    // missing from the menu reads as false through std::map::operator[], the same as a greyed
    // action.
    std::map<int, bool> MenuState() {
        std::map<int, bool> state;
        // The menu is built anew on each call, so its greying follows the current text, selection
        // and clipboard.
        const auto menu = edit.BuildContextMenu();
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) {
                state[a->data().toInt()] = a->isEnabled();
            }
        }
        return state;
    }

    // Members are constructed in declaration order and destroyed in reverse, so the application
    // scope exists before the edit is made and outlives it.
    uikit::test::ApplicationScope app;
    CHexEdit edit;
};

} // namespace

TEST_F(HexEditTest, ValueColoursAndConvert) {
    // 6520 = 0x1978 (4096 + 9·256 + 7·16 + 8), and a value that is set is shown in hex.
    edit.SetValue(6520);
    EXPECT_EQ(edit.text(), "0x1978");
    EXPECT_TRUE(edit.IsHexMode());
    EXPECT_EQ(Back(), CHexEdit::kHexBack);
    edit.OnConvert();
    EXPECT_EQ(edit.text(), "6520");
    EXPECT_FALSE(edit.IsHexMode());
    EXPECT_EQ(Back(), CHexEdit::kDecimalBack);
    EXPECT_EQ(edit.palette().color(QPalette::Text), CHexEdit::kDecimalText);
    EXPECT_EQ(edit.GetValue(), 6520u);
    uikit::test::SaveScreenshot(&edit, "mdbinterface_hex_edit_decimal");
    edit.OnConvert();
    EXPECT_EQ(edit.text(), "0x1978");
    // Without the prefix, "1A" still counts as hex because of its letter: 1·16 + 10 = 26.
    edit.setText("1A");
    EXPECT_TRUE(edit.IsHexMode());
    EXPECT_EQ(edit.GetValue(), 26u);
    // Nine F digits exceed 32 bits, so GetValue must return more than 0xFFFFFFFF rather than
    // wrapping round.
    edit.setText("0xFFFFFFFFF");
    EXPECT_GT(edit.GetValue(), 0xFFFFFFFFu);
}

// A number too large for any currency code is left as typed by Convert, which says why; the
// write would refuse it as typed, so it must not become a number the write takes.
TEST_F(HexEditTest, ConvertRefusesANumberItCannotHold) {
    for (const QString& typed : {QStringLiteral("99999999999"), QStringLiteral("0x1FFFFFFFF")}) {
        // The recorder is made inside the loop, so each typed value must give exactly one message
        // of its own.
        uikit::test::MessageBoxRecorder boxes;
        edit.setText(typed);
        edit.RunCommand(tq3mdb::kCmdConvert);
        EXPECT_EQ(edit.text().toStdString(), typed.toStdString());
        EXPECT_GT(edit.GetValue(), 0xFFFFu);
        ASSERT_EQ(boxes.Texts().size(), 1u) << typed.toStdString();
        EXPECT_EQ(boxes.Texts()[0], tq3mdb::Text(tq3mdb::kIdsCurrencyIncorrect));
    }
    uikit::test::SaveScreenshot(&edit, "mdbinterface_hex_edit_convert_refused");
}

TEST_F(HexEditTest, Keys) {
    struct Case {
        const char* text;
        int start;
        int end;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* typed;
        const char* after;
    };
    // The cases check four rules. Hex letters are upper-cased, and other keys are dropped. An x is
    // taken only right after a leading 0. No key may break or split the "0x" prefix. Digits after
    // the prefix can still be deleted.
    const Case cases[] = {
        {"12", 2, 2, Qt::Key_A, Qt::NoModifier, "a", "12A"},
        {"12", 2, 2, Qt::Key_G, Qt::NoModifier, "g", "12"},
        {"12", 2, 2, Qt::Key_Minus, Qt::NoModifier, "-", "12"},
        {"0", 1, 1, Qt::Key_X, Qt::ShiftModifier, "X", "0x"},
        {"0x19", 1, 1, Qt::Key_Backspace, Qt::NoModifier, "", "0x19"},
        {"0x19", 0, 0, Qt::Key_Delete, Qt::NoModifier, "", "0x19"},
        {"0x19", 1, 1, Qt::Key_5, Qt::NoModifier, "5", "0x19"},
        {"0x19", 0, 0, Qt::Key_5, Qt::NoModifier, "5", "0x19"},
        {"0x19", 4, 4, Qt::Key_Backspace, Qt::NoModifier, "", "0x1"},
        {"0x19", 3, 3, Qt::Key_Delete, Qt::NoModifier, "", "0x1"},
        {"0x19", 0, 1, Qt::Key_X, Qt::ControlModifier, "", "0x19"}, // Cut of the "0" alone
    };
    for (const Case& c : cases) {
        // Text and caret are reset before every key, so each case starts from its own state.
        Set(c.text, c.start, c.end);
        QTest::keyClick(&edit, c.key, c.mods);
        EXPECT_EQ(edit.text(), c.after) << c.text << " key " << c.key;
    }
}

TEST_F(HexEditTest, PasteIsCheckedAndNormalisedWithoutTouchingTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case {
        const char* text;
        int start;
        int end;
        const char* pasted;
        const char* after;
    };
    // The cases check four rules. A whole replacement from position 0 may bring its own prefix. A
    // prefix pasted mid-text is refused. A paste with any non-hex character is refused whole. A
    // lower-case "x" or upper-case "X" after a 0 becomes "0x".
    const Case cases[] = {
        {"0x12", 0, 4, "0x1f", "0x1F"}, // over the prefix from 0: taken, upper-cased
        {"0x12", 4, 4, "0x1F", "0x12"}, // at the end: refused
        {"0x12", 4, 4, "ab", "0x12AB"}, {"0x12", 4, 4, "1g", "0x12"},
        {"0x12", 1, 1, "3", "0x12"}, // inside the prefix
        {"0", 1, 1, "X5", "0x5"},       {"", 0, 0, "0X7", "0x7"},
    };
    for (const Case& c : cases) {
        clipboard->setText(c.pasted);
        Set(c.text, c.start, c.end);
        // The check predicts the paste: it must be acceptable exactly when the case's text
        // changes.
        EXPECT_EQ(edit.IsPasteAcceptable(c.pasted), QString(c.after) != c.text) << c.pasted;
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), c.after) << c.text << " + " << c.pasted;
        // The edit normalises only its own text. The clipboard keeps what was put there.
        EXPECT_EQ(clipboard->text(), c.pasted);
    }
}

TEST_F(HexEditTest, MiddleClickPastesNothing) {
    // A selection clipboard exists only on some platforms. Where it does, "zz" is put in it so a
    // middle-click paste would show.
    if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection()) {
        clipboard->setText("zz", QClipboard::Selection);
    }
    edit.setText("0x12");
    QTest::mouseClick(&edit, Qt::MiddleButton);
    EXPECT_EQ(edit.text(), "0x12");
}

TEST_F(HexEditTest, ContextMenuGreying) {
    using namespace tq3mdb;
    QGuiApplication::clipboard()->setText("zz");
    // Only the "0" of the prefix is selected. Cutting or deleting it would break the prefix, and
    // "zz" is not hex, so paste is greyed.
    Set("0x19", 0, 1);
    auto state = MenuState();
    EXPECT_FALSE(state[kCmdCut]);
    EXPECT_FALSE(state[kCmdDelete]);
    EXPECT_TRUE(state[kCmdCopy]);
    EXPECT_FALSE(state[kCmdPaste]);
    EXPECT_TRUE(state[kCmdSelectAll]);
    EXPECT_TRUE(state[kCmdConvert]);

    QGuiApplication::clipboard()->setText("7");
    Set("0x19", 0, 4);
    state = MenuState();
    EXPECT_TRUE(state[kCmdCut]);
    EXPECT_TRUE(state[kCmdPaste]);
    EXPECT_FALSE(state[kCmdSelectAll]);

    // With the caret alone after "0x", nothing is selected to copy or cut, and there are no digits
    // to convert.
    Set("0x", 2, 2);
    state = MenuState();
    EXPECT_FALSE(state[kCmdCopy]);
    EXPECT_FALSE(state[kCmdCut]);
    EXPECT_FALSE(state[kCmdConvert]);

    Set("", 0, 0);
    state = MenuState();
    EXPECT_FALSE(state[kCmdSelectAll]);
    EXPECT_FALSE(state[kCmdConvert]);
    EXPECT_FALSE(state[kCmdUndo]);

    // Convert from the menu.
    Set("255", 0, 0);
    edit.RunCommand(kCmdConvert);
    EXPECT_EQ(edit.text(), "0xFF");
    const auto menu = edit.BuildContextMenu();
    EXPECT_EQ(menu->actions().back()->text(), "Con&vert");
}
