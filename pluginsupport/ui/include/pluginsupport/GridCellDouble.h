// A grid cell for decimal numbers typed in place: an edited text is taken only when every
// character is one of the cell's accepted characters (by default the digits and the point),
// otherwise the cell keeps its previous text. The grid creates it like any cell class:
//   grid.SetCellType<CGridCellDouble>(row, col);
#pragma once

#include <QString>

#include "uikit/grid_cell.h"

class CGridCellDouble : public uikit::CGridCell {
public:
    // Digits and the decimal point.
    static constexpr const char kDecimalCharacters[] = "0123456789.";
    // Digits, the point and the token marker "T" / "t" of value cells that may hold a token.
    static constexpr const char kTokenCharacters[] = "0123456789.Tt";

    CGridCellDouble() = default;

    // The characters an edited text may consist of.
    void SetAcceptedCharacters(const QString& characters) { accepted_ = characters; }
    const QString& AcceptedCharacters() const { return accepted_; }

    // True when every character of `text` is accepted; the empty text and texts with several
    // points are accepted too (the page converting the value judges those).
    bool ValidateEdit(const QString& text) const override;

private:
    QString accepted_ = QString::fromLatin1(kDecimalCharacters);
};
