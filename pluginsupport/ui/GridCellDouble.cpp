/*
 * Accepts an edit only when each of its characters is accepted.
 */
#include "pluginsupport/GridCellDouble.h"

bool CGridCellDouble::ValidateEdit(const QString& text) const {
    for (const QChar ch : text) {
        if (!accepted_.contains(ch)) {
            return false;
        }
    }
    return true;
}
