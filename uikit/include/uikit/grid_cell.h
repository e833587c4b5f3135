// Cells of the grid control (grid_ctrl.h). A cell holds its text and look; a cell class decides
// how the user edits it. Derive from CGridCell (or one of the classes below) to make a cell
// class of your own: override AcceptsChar to filter typed characters, ValidateEdit to refuse an
// edited text (the cell then keeps its old text), RefusalMessage to tell the user why and keep
// the edit open, OnEndEdit to react after the user's edit.
#pragma once

#include <cstdint>
#include <optional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

namespace uikit {

class CGridCtrl;

// Callback of the callback cells and of a grid's double click: a plain function with the user
// data it was registered with and the cell's row and column.
using CellCallback = void (*)(void* userData, int row, int col);

class CGridCell {
public:
    CGridCell();
    virtual ~CGridCell();
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;

    // Content and look. Setting them never runs a hook; the grid repaints (unless its redraw
    // is off). An invalid colour, or no font, means the grid's default.
    const QString& GetText() const { return text_; }
    void SetText(const QString& text);
    const QColor& GetBackClr() const { return back_; }
    void SetBackClr(const QColor& colour);
    const QColor& GetTextClr() const { return fore_; }
    void SetTextClr(const QColor& colour);
    const std::optional<QFont>& GetFont() const { return font_; }
    void SetFont(const QFont& font);
    Qt::Alignment GetFormat() const { return format_; } // default: left, vertically centred
    void SetFormat(Qt::Alignment format);
    bool IsReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    std::uintptr_t GetData() const { return data_; } // the owner's value, 0 at first
    void SetData(std::uintptr_t data) { data_ = data; }

    CGridCtrl* GetGrid() const { return grid_; } // nullptr until the cell is in a grid

    // ---- behaviour of the cell class; the grid calls these ----

    // May the user type (or paste) this character into the in-place editor? Default: yes.
    virtual bool AcceptsChar(QChar ch) const;
    // The user ended an edit with `text`, different from the cell's text. False refuses it:
    // the cell keeps its old text. Default: true.
    virtual bool ValidateEdit(const QString& text) const;
    // What the user is told when ValidateEdit refused `text` on Enter, Tab or leaving the
    // editor: a warning box, after which the editor keeps the focus with the text as typed.
    // Empty (the default): the refusal is silent and the edit ends with the old text.
    virtual QString RefusalMessage(const QString& text) const;
    // After every end of the user's in-place edit of this cell (taken, refused or cancelled;
    // changed or not); an accepted text is already in the cell. Default: nothing.
    virtual void OnEndEdit();
    // After the user toggled a check cell's box (never for a program's SetCheck).
    virtual void OnUserToggled();
    // The grid tells the cell where it was created (SetCellType); later moves (sorting) do
    // not call it. Default: nothing.
    virtual void SetCoords(int row, int col);
    // The tooltip of the cell at (row, col); an empty text shows none. Default: the whole text
    // when the grid cuts it (a title tip), else empty.
    virtual QString GetTipText(int row, int col) const;

protected:
    // Asks the grid to repaint (for derived classes that change what they show).
    void Changed() const;

private:
    friend class CGridCtrl;
    void CopyLookFrom(const CGridCell& other);

    CGridCtrl* grid_ = nullptr;
    QString text_;
    QColor back_;
    QColor fore_;
    std::optional<QFont> font_;
    Qt::Alignment format_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool readOnly_ = false;
    std::uintptr_t data_ = 0;
};

// A cell for unsigned numbers: accepts the digits 0 to 9 only.
class CGridCellNumeric : public CGridCell {
public:
    bool AcceptsChar(QChar ch) const override;
};

// A cell with a check box (and its text beside it). The user toggles it by clicking the box or
// pressing Space, unless the cell is read-only or the grid is not editable.
class CGridCellCheck : public CGridCell {
public:
    bool GetCheck() const { return checked_; }
    void SetCheck(bool checked);

private:
    bool checked_ = false;
};

// A cell whose in-place editor is a drop-down list of options; the chosen option becomes the
// text and ends the edit.
class CGridCellCombo : public CGridCell {
public:
    void SetOptions(const QStringList& options) { options_ = options; }
    const QStringList& GetOptions() const { return options_; }

private:
    QStringList options_;
};

// Any cell class with a callback: callback(user data, row, column) after every end of the
// user's edit (OnEndEdit) and after the user toggled the box (OnUserToggled), with the row and
// column last given by SetCoords; never when the program sets a value.
//   using CGridCellDoubleCallback = uikit::CGridCellCallback<CGridCellDouble>;
template <class Base> class CGridCellCallback : public Base {
public:
    void SetCallback(CellCallback callback, void* userData) {
        callback_ = callback;
        userData_ = userData;
    }
    void SetCoords(int row, int col) override {
        Base::SetCoords(row, col);
        row_ = row;
        col_ = col;
    }
    int GetRow() const { return row_; }
    int GetCol() const { return col_; }

    void OnEndEdit() override {
        Base::OnEndEdit();
        Notify();
    }
    void OnUserToggled() override {
        Base::OnUserToggled();
        Notify();
    }

private:
    void Notify() const {
        if (callback_)
            callback_(userData_, row_, col_);
    }

    CellCallback callback_ = nullptr;
    void* userData_ = nullptr;
    int row_ = 0;
    int col_ = 0;
};

using CGridCellCheckCallback = CGridCellCallback<CGridCellCheck>;
using CGridCellComboCallback = CGridCellCallback<CGridCellCombo>;
using CGridCellNumericCallBack = CGridCellCallback<CGridCellNumeric>;

} // namespace uikit
