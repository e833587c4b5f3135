#include "ui/KGMoneyExchange.h"

#include <string>

#include <QLineEdit>

#include "model/Money.h"
#include "uikit/data_exchange.h"
#include "uikit/grid_ctrl.h"
#include "uikit/message_box.h"

namespace cambiora {
namespace {

template <class T, class Parse>
void Exchange(uikit::CDataExchange& dx, QWidget* control, T& count, unsigned decimals,
              unsigned bits, Parse parse) {
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (dx.Failed() || edit == nullptr) {
        return;
    }
    if (!dx.SaveAndValidate()) {
        edit->setText(QString::fromStdString(FormatMoney(count, decimals)));
        return;
    }
    const std::optional<T> entered = parse(edit->text().toStdString(), decimals);
    if (!entered) {
        dx.Fail(control, MoneyRangeMessage(bits, decimals));
        return;
    }
    count = *entered;
}

} // namespace

QString MoneyRangeMessage(unsigned bits, unsigned decimals) {
    const std::uint32_t max = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    return QString::fromLatin1(uikit::ddx_text::kEnterNumberBetween)
        .arg(QString::fromStdString(FormatMoney(0, decimals)),
             QString::fromStdString(FormatMoney(max, decimals)));
}

QString MoneyFieldRangeMessage(const QString& field, unsigned bits, unsigned decimals) {
    return QStringLiteral("%1:\n%2").arg(field, MoneyRangeMessage(bits, decimals));
}

bool RefuseTypedMoney(QWidget* page, uikit::CGridCtrl* grid, int row, int col, const QString& field,
                      unsigned bits, unsigned decimals) {
    const std::string text = grid->GetItemText(row, col).toStdString();
    const bool fits = bits == 16 ? MoneyEntry16(text, decimals).has_value()
                                 : MoneyEntry32(text, decimals).has_value();
    if (fits) {
        return false;
    }
    uikit::MessageBox(page, MoneyFieldRangeMessage(field, bits, decimals), uikit::MsgButtons::Ok,
                      uikit::MsgIcon::Warning);
    grid->SetFocusCell(row, col);
    return true;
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
