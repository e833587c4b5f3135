#include "ui/GridCellNumericRange.h"

#include "uikit/data_exchange.h"

namespace qv4hd {

bool CGridCellNumericRange::AcceptsChar(QChar ch) const {
    return ch.isPrint();
}

bool CGridCellNumericRange::ValidateEdit(const QString& text) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return minimum_ <= 0 && 0 <= maximum_;
    }
    bool ok = false;
    const long long value = trimmed.toLongLong(&ok); // digits too many for any value: refused
    return ok && value >= minimum_ && value <= maximum_;
}

QString CGridCellNumericRange::RefusalText() const {
    return QString::fromLatin1(uikit::ddx_text::kEnterIntegerBetween).arg(minimum_).arg(maximum_);
}

} // namespace qv4hd
