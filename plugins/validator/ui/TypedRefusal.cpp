/*
 * Helpers with which pages refuse text the validator cannot hold. RefuseWhereTyped checks an edit
 * when the user leaves it and takes the focus back. TypedCount and CountRangeMessage give such a
 * check for counts. RefusedGridEdit reads a grid's running edit without ending it. GridFieldName
 * and SayRefusedAtWrite build the one message a Write uses to refuse a field.
 */
#include "ui/TypedRefusal.h"

#include <charconv>
#include <string>

#include <QLineEdit>
#include <QObject>

#include "model/PageTextIds.h"
#include "model/ValidatorTextIds.h"
#include "ui/ValidatorTexts.h"
#include "uikit/framework_texts.h"
#include "uikit/grid_cell.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"

namespace qv4hd {

void RefuseWhereTyped(QWidget* owner, QLineEdit* edit, TypedCheck check) {
    QObject::connect(edit, &QLineEdit::editingFinished, owner, [owner, edit, check] {
        // Cleared first: the message box takes the focus, which ends the edit once more.
        if (!edit->isModified()) {
            return;
        }
        edit->setModified(false);
        // An empty string from the check means the text is accepted.
        const QString refusal = check(edit->text());
        if (refusal.isEmpty()) {
            return;
        }
        uikit::MessageBox(owner, refusal, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}

std::optional<std::uint32_t> TypedCount(const QString& text, std::uint32_t max) {
    std::string digits = text.trimmed().toStdString();
    // Only one '+' is removed. "++5", "-5" and a blank fail the first-character test, since
    // from_chars for an unsigned type takes no sign. "1.5" stops early, so ptr differs from end,
    // and digits beyond 64 bits give an out-of-range error.
    if (!digits.empty() && digits.front() == '+') {
        digits.erase(0, 1);
    }
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec != std::errc() || ptr != end || value > max) {
        return std::nullopt;
    }
    return std::uint32_t(value);
}

QString CountRangeMessage(std::uint32_t max) {
    return uikit::FrameworkString(uikit::FrameworkText::EnterIntegerBetween)
        .arg(QStringLiteral("0"), QString::number(max));
}

QString RefusedGridEdit(const uikit::CGridCtrl& grid) {
    if (!grid.IsEditing()) {
        return {};
    }
    const uikit::CCellID cell = grid.GetEditingCell();
    const uikit::CGridCell* edited = grid.GetCell(cell.row, cell.col);
    const QString text = grid.GetEditingText();
    // No refusal when there is no cell, the text is still the cell's own, or the cell validates
    // it.
    if (edited == nullptr || text == edited->GetText() || edited->ValidateEdit(text)) {
        return {};
    }
    return edited->RefusalMessage(text);
}

QString GridFieldName(const uikit::CGridCtrl& grid, int row, int col) {
    // Row 0 and column 0 hold the headings, so the corner cell (0, 0) names the grid's rows.
    return QStringLiteral("%1 %2, %3")
        .arg(grid.GetItemText(0, 0).trimmed(), grid.GetItemText(row, 0).trimmed(),
             grid.GetItemText(0, col).trimmed());
}

void SayRefusedAtWrite(QWidget* page, PageSlot slot, const QString& field, const QString& range) {
    uikit::MessageBox(
        page, Text(kIdsMoneyRefused).arg(Text(kIdsTabFirst + std::uint32_t(slot)), field, range),
        uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
}

} // namespace qv4hd
