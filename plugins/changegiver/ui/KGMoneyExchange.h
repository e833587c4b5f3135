// Money in a page's data exchange: a count of the smallest unit shown as an amount with the
// image's decimals, and an entered amount that is negative or too large for its field refused
// with the framework's message ("Enter a number between %1 and %2.").
#pragma once

#include <cstdint>

#include <QString>

class QLineEdit;
class QWidget;

namespace uikit {
class CDataExchange;
class CGridCtrl;
} // namespace uikit

namespace cambiora {

// The refusal text for a field of `bits` (16 or 32) at `decimals`.
QString MoneyRangeMessage(unsigned bits, unsigned decimals);

// The refusal text naming the field: "<field>:" and the range on the next line.
QString MoneyFieldRangeMessage(const QString& field, unsigned bits, unsigned decimals);

// After the user typed an amount into a money cell of `grid`: an amount too large for a field
// of `bits` (16 or 32) is refused at once with the range message naming `field`, and the cell
// keeps the focus so that the user corrects it there. True when the amount was refused.
bool RefuseTypedMoney(QWidget* page, uikit::CGridCtrl* grid, int row, int col, const QString& field,
                      unsigned bits, unsigned decimals);

// The same for an edit, once the user leaves it or presses Enter after changing its text: the
// edit keeps the focus with its text selected. Only what the user typed since the last check is
// looked at, so leaving a refused text unchanged is not refused twice.
bool RefuseTypedMoney(QWidget* page, QLineEdit* edit, const QString& field, unsigned bits,
                      unsigned decimals);

// The focus back on `edit` with its text selected, for the user to correct a refused amount.
void FocusRefused(QLineEdit* edit);

void DDX_Money32(uikit::CDataExchange& dx, QWidget* control, std::uint32_t& count,
                 unsigned decimals);
void DDX_Money16(uikit::CDataExchange& dx, QWidget* control, std::uint16_t& count,
                 unsigned decimals);

} // namespace cambiora
