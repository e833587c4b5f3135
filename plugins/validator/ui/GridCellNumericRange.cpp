#include "ui/GridCellNumericRange.h"

#include <algorithm>

#include "uikit/framework_texts.h"

namespace qv4hd {

bool CGridCellNumericRange::AcceptsChar(QChar) const {
    return true;
}

bool CGridCellNumericRange::ValidateEdit(const QString& text) const {
    if (text.isEmpty()) {
        return minimum_ <= 0 && 0 <= maximum_; // a cleared cell reads as 0
    }
    // Only plain digits are kept, so whoever reads the cell reads the number shown; a sign,
    // a space or a letter is refused.
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return false;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10); // fails for too many digits
    return ok && (minimum_ <= 0 || value >= qulonglong(minimum_)) && maximum_ >= 0 &&
           value <= qulonglong(maximum_);
}

QString CGridCellNumericRange::RefusalMessage(const QString&) const {
    return uikit::FrameworkString(uikit::FrameworkText::EnterIntegerBetween)
        .arg(minimum_)
        .arg(maximum_);
}

} // namespace qv4hd
