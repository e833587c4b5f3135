/*
 * Moves money amounts between a page's controls and its 16- or 32-bit count fields. In the data
 * exchange, loading formats the count at the given decimals and saving parses the text back,
 * failing the exchange with a range message. The RefuseTypedMoney checks run the same parse on
 * text just typed, so an amount that will not fit is refused before any store.
 */
#include "ui/KGMoneyExchange.h"

#include <string>

#include <QLineEdit>

#include "model/Money.h"
#include "uikit/data_exchange.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"

namespace cambiora {
namespace {

// Any width other than 16 is parsed as a 32-bit amount.
bool Fits(const std::string& text, unsigned bits, unsigned decimals) {
    return bits == 16 ? MoneyEntry16(text, decimals).has_value()
                      : MoneyEntry32(text, decimals).has_value();
}

void SayRefused(QWidget* page, const QString& field, unsigned bits, unsigned decimals) {
    uikit::MessageBox(page, MoneyFieldRangeMessage(field, bits, decimals), uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Warning);
}

template <class T, class Parse>
void Exchange(uikit::CDataExchange& dx, QWidget* control, T& count, unsigned decimals,
              unsigned bits, Parse parse) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    // Once the exchange has failed, every later field keeps the image's value. A control that is
    // not a line edit is skipped.
    if (dx.Failed() || edit == nullptr) {
        return;
    }
    // Loading direction: the edit shows the count formatted at `decimals`.
    if (!dx.SaveAndValidate()) {
        edit->setText(QString::fromStdString(FormatMoney(count, decimals)));
        return;
    }
    const std::optional<T> entered = parse(edit->text().toStdString(), decimals);
    // On a refused entry, `count` is left as the image had it, and the exchange carries the range
    // message.
    if (!entered) {
        dx.Fail(control, MoneyRangeMessage(bits, decimals));
        return;
    }
    count = *entered;
}

} // namespace

QString MoneyRangeMessage(unsigned bits, unsigned decimals) {
    // The range runs from zero to the field's largest count, both formatted at `decimals`, so the
    // message matches what the user sees.
    const std::uint32_t max = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    return uikit::FrameworkString(uikit::FrameworkText::EnterNumberBetween)
        .arg(QString::fromStdString(FormatMoney(0, decimals)),
             QString::fromStdString(FormatMoney(max, decimals)));
}

QString MoneyFieldRangeMessage(const QString& field, unsigned bits, unsigned decimals) {
    return QStringLiteral("%1:\n%2").arg(field, MoneyRangeMessage(bits, decimals));
}

bool RefuseTypedMoney(QWidget* page, uikit::CGridCtrl* grid, int row, int col, const QString& field,
                      unsigned bits, unsigned decimals) {
    if (Fits(grid->GetItemText(row, col).toStdString(), bits, decimals)) {
        return false;
    }
    SayRefused(page, field, bits, decimals);
    grid->SetFocusCell(row, col);
    return true;
}

bool RefuseTypedMoney(QWidget* page, QLineEdit* edit, const QString& field, unsigned bits,
                      unsigned decimals) {
    if (!edit->isModified()) {
        return false;
    }
    // The flag is cleared before the check, so text that fits is not parsed again either.
    edit->setModified(false);
    if (Fits(edit->text().toStdString(), bits, decimals)) {
        return false;
    }
    SayRefused(page, field, bits, decimals);
    FocusRefused(edit);
    return true;
}

void FocusRefused(QLineEdit* edit) {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void DDX_Money32(uikit::CDataExchange& dx, QWidget* control, std::uint32_t& count,
                 unsigned decimals) {
    Exchange(dx, control, count, decimals, 32, &MoneyEntry32);
}

void DDX_Money16(uikit::CDataExchange& dx, QWidget* control, std::uint16_t& count,
                 unsigned decimals) {
    Exchange(dx, control, count, decimals, 16, &MoneyEntry16);
}

} // namespace cambiora
