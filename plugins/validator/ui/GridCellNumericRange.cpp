#include "ui/GridCellNumericRange.h"

#include <algorithm>

namespace qv4hd {

bool CGridCellNumericRange::ValidateEdit(const QString& text) const {
    const QString trimmed = text.trimmed();
    bool ok = false;
    long long value = trimmed.toLongLong(&ok);
    if (!ok) {
        // Digits only, yet no number: too many of them for any range.
        const bool digits = !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(),
                                                              [](QChar c) { return c.isDigit(); });
        if (digits) {
            return false;
        }
        value = 0;
    }
    return value >= minimum_ && value <= maximum_;
}

} // namespace qv4hd
