// The currency-code edit: one unsigned number in hexadecimal ("0x...") or decimal, coloured by
// its form, letting through only characters that fit it, guarding the "0x" prefix, checking
// pasted text, and offering a context menu whose "Con&vert" rewrites the number in the other
// form. The rules themselves are Qt-free (model/HexText.h); this widget applies them.
#pragma once

#include <cstdint>
#include <memory>

#include <QLineEdit>

class QMenu;

namespace tq3mdb {

class CHexEdit : public QLineEdit {
    Q_OBJECT
public:
    static inline const QColor kHexText{74, 115, 132};
    static inline const QColor kHexBack{219, 247, 220};
    static inline const QColor kDecimalText{192, 97, 10};
    static inline const QColor kDecimalBack{251, 244, 170};

    explicit CHexEdit(QWidget* parent = nullptr);

    // "0x" and the number in lower-case hexadecimal digits.
    void SetValue(std::uint32_t value);
    // The number the text holds (0 when it holds no digits); above 0xFFFFFFFF reads as
    // 0x100000000, so a caller's range check refuses it.
    std::uint64_t GetValue() const;
    bool IsHexMode() const { return hexMode_; }

    // May `text` be pasted over the current selection?
    bool IsPasteAcceptable(const QString& text) const;

    // The context menu as it would be shown now (entries greyed as they apply); its actions
    // carry their command ids as data. Triggering one runs the command.
    std::unique_ptr<QMenu> BuildContextMenu();
    // Runs a menu command (Undo, Cut, Copy, Paste, Delete, Select All, Convert).
    void RunCommand(int command);
    // Rewrites the number in the other form. A number above 0xFFFFFFFF is left as typed, with
    // the message Write gives for it.
    void OnConvert();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The middle button's paste of the X11 selection would pass by the paste check.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnUpdate();
    void PasteChecked();

    bool hexMode_ = false;
};

} // namespace tq3mdb
