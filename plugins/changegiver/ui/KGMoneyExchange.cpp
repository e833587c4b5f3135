#include "ui/KGMoneyExchange.h"

#include <string>

#include <QLineEdit>

#include "model/Money.h"
#include "uikit/data_exchange.h"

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

void DDX_Money32(uikit::CDataExchange& dx, QWidget* control, std::uint32_t& count,
                 unsigned decimals) {
    Exchange(dx, control, count, decimals, 32, &MoneyEntry32);
}

void DDX_Money16(uikit::CDataExchange& dx, QWidget* control, std::uint16_t& count,
                 unsigned decimals) {
    Exchange(dx, control, count, decimals, 16, &MoneyEntry16);
}

} // namespace cambiora
