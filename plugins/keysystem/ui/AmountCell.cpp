/*
 * Lets every character be typed and leaves accepting an amount, and the message refusing it, to
 * the page's check; with no check set, every text is taken.
 */
#include "ui/AmountCell.h"

namespace tolvane {

bool CAmountCell::AcceptsChar(QChar) const {
    return true;
}

bool CAmountCell::ValidateEdit(const QString& text) const {
    return !check_ || check_(text).isEmpty();
}

QString CAmountCell::RefusalMessage(const QString& text) const {
    return check_ ? check_(text) : QString();
}

} // namespace tolvane
