/*
 * Applies the hex_text rules to a QLineEdit: editing keys, pastes and menu commands are checked
 * against the current text and selection, and only allowed edits reach QLineEdit. Every text
 * change runs OnUpdate, which records whether the text is in hex form and recolours the field to
 * match. Pastes go through PasteChecked, and drops and middle-button pastes are refused so nothing
 * gets in around that check. The context menu is rebuilt each time it opens, with entries enabled
 * by the same rules, and each action calls RunCommand.
 */
#include "ui/HexEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "model/HexText.h"
#include "ui/MdbTexts.h"
#include "uikit/message_box.h"
#include "uikit/modal_runs.h"
#include "uikit/resources.h"

namespace tq3mdb {
namespace {

// With no selection the caret becomes an empty range, so the rules see an insertion point: a caret
// at 3 gives {3, 3}.
hex_text::Selection SelectionOf(const QLineEdit& edit) {
    if (!edit.hasSelectedText()) {
        const auto caret = static_cast<std::size_t>(edit.cursorPosition());
        return {caret, caret};
    }
    return {static_cast<std::size_t>(edit.selectionStart()),
            static_cast<std::size_t>(edit.selectionEnd())};
}

// One byte per character, so the cursor and selection positions from QLineEdit index the same
// characters in this string.
std::string Ascii(const QString& text) {
    return text.toLatin1().toStdString();
}

QString ClipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // With no clipboard the text is empty, which callers treat as nothing to paste.
    return clipboard != nullptr ? clipboard->text() : QString();
}

} // namespace

CHexEdit::CHexEdit(QWidget* parent) : QLineEdit(parent) {
    setAutoFillBackground(true);
    // Dropped text would pass by the key and paste checks.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] { OnUpdate(); });
    // Runs once by hand so the initial empty text gets its colours before any textChanged signal.
    OnUpdate();
}

void CHexEdit::SetValue(std::uint32_t value) {
    setText(QString::fromStdString(hex_text::HexText(value)));
}

std::uint64_t CHexEdit::GetValue() const {
    return hex_text::ValueOf(Ascii(text()));
}

bool CHexEdit::IsPasteAcceptable(const QString& pasted) const {
    return hex_text::PasteAcceptable(Ascii(pasted), Ascii(text()), SelectionOf(*this));
}

void CHexEdit::OnUpdate() {
    // Recomputed on every text change, so IsHexMode always matches the text as it now stands.
    hexMode_ = hex_text::IsHexForm(Ascii(text()));
    QPalette p = palette();
    p.setColor(QPalette::Text, hexMode_ ? kHexText : kDecimalText);
    p.setColor(QPalette::Base, hexMode_ ? kHexBack : kDecimalBack);
    setPalette(p);
    update();
}

void CHexEdit::PasteChecked() {
    const QString pasted = ClipboardText();
    if (pasted.isEmpty() || !IsPasteAcceptable(pasted)) {
        return;
    }
    // Only what is pasted is normalised; the user's clipboard stays as it is.
    insert(QString::fromStdString(hex_text::NormalisedPaste(Ascii(pasted))));
}

void CHexEdit::keyPressEvent(QKeyEvent* event) {
    const std::string s = Ascii(text());
    const hex_text::Selection sel = SelectionOf(*this);
    // A refused cut is swallowed, leaving both the text and the clipboard unchanged.
    if (event == QKeySequence::Cut) {
        if (hex_text::CutAllowed(s, sel)) {
            QLineEdit::keyPressEvent(event);
        }
        return;
    }
    if (event == QKeySequence::Paste) {
        PasteChecked();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (hex_text::DeleteAllowed(s, sel)) {
            QLineEdit::keyPressEvent(event);
        }
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        if (hex_text::BackspaceAllowed(s, sel)) {
            QLineEdit::keyPressEvent(event);
        }
        return;
    }
    const QString typed = event->text();
    // Only a single character code of 32 or more, not DEL, typed without Ctrl or Alt, counts as
    // typed input.
    const bool printable = typed.size() == 1 && typed[0].unicode() >= 32 &&
                           typed[0].unicode() != 127 &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!printable) {
        QLineEdit::keyPressEvent(event); // movement, selection, Enter, shortcuts
        return;
    }
    // Non-ASCII characters become '\0' for TypedCharacter to judge. The character it returns is
    // inserted, which may differ from the key's; no value drops the key.
    const char ch = typed[0].unicode() < 128 ? static_cast<char>(typed[0].unicode()) : '\0';
    if (const std::optional<char> taken = hex_text::TypedCharacter(ch, s, sel)) {
        insert(QString(QChar(*taken)));
    }
}

// The text, selection and clipboard are read once here, so the enabled states reflect the moment
// the menu opens.
std::unique_ptr<QMenu> CHexEdit::BuildContextMenu() {
    const uikit::CResourceModule& texts = MdbResources();
    const std::string s = Ascii(text());
    const hex_text::Selection sel = SelectionOf(*this);
    const QString clip = ClipboardText();
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&](int command, bool enabled) {
        QAction* action = menu->addAction(texts.DialogText(kHexMenu, command));
        action->setData(command);
        action->setEnabled(enabled);
        // Menu Cut and Delete call QLineEdit directly; they are reachable only when
        // CutOrDeletePossible enabled them at build time.
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    };
    add(kCmdUndo, isUndoAvailable() && !isReadOnly());
    menu->addSeparator();
    const bool cutOrDelete = hex_text::CutOrDeletePossible(s, sel) && !isReadOnly();
    add(kCmdCut, cutOrDelete);
    add(kCmdCopy, !sel.Empty());
    add(kCmdPaste, !clip.isEmpty() && !isReadOnly() && IsPasteAcceptable(clip));
    add(kCmdDelete, cutOrDelete);
    menu->addSeparator();
    // Greyed when there is no text or everything is already selected, e.g. "0x1F" with the
    // selection {0, 4}.
    add(kCmdSelectAll, !s.empty() && !(sel.start == 0 && sel.end == s.size()));
    menu->addSeparator();
    add(kCmdConvert, hex_text::ConvertPossible(s));
    return menu;
}

void CHexEdit::RunCommand(int command) {
    switch (command) {
    case kCmdUndo:
        undo();
        break;
    case kCmdCut:
        cut();
        break;
    case kCmdCopy:
        copy();
        break;
    case kCmdPaste:
        PasteChecked();
        break;
    case kCmdDelete:
        del();
        break;
    case kCmdSelectAll:
        selectAll();
        break;
    case kCmdConvert:
        OnConvert();
        break;
    default:
        break;
    }
}

void CHexEdit::OnConvert() {
    // Converting "0x1F" gives its decimal form; setText then fires textChanged, so OnUpdate
    // recolours the field for the new form.
    const std::optional<std::string> converted = hex_text::Converted(Ascii(text()));
    if (!converted) {
        // Left as typed, as Write refuses it, and said with Write's words.
        uikit::MessageBox(this, MdbResources(), kIdsCurrencyIncorrect);
        return;
    }
    setText(QString::fromStdString(*converted));
}

void CHexEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CHexEdit::contextMenuEvent(QContextMenuEvent* event) {
    // Focus is taken first so the menu's commands act on an edit that has focus.
    setFocus(Qt::MouseFocusReason);
    const std::unique_ptr<QMenu> menu = BuildContextMenu();
    // The menu's loop runs above this handler like a dialog's: the window is not freed in it.
    const uikit::CModalRun run;
    menu->exec(event->globalPos());
}

} // namespace tq3mdb
