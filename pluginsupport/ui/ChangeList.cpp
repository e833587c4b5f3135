/*
 * Joins up to kListedChanges lines, taken from the caller's line function, with newlines.
 */
#include "pluginsupport_ui/ChangeList.h"

#include <QStringList>

#include "pluginsupport_ui/SupportTexts.h"

namespace pluginsupport {

QString ListedChanges(qsizetype count, const std::function<QString(qsizetype)>& line) {
    QStringList lines;
    for (qsizetype i = 0; i < count && i < kListedChanges; ++i) {
        lines << line(i);
    }
    // With a count of kListedChanges + 3, kListedChanges lines are listed, then one line saying 3
    // more were left out.
    if (count > kListedChanges) {
        lines << SupportString(SupportText::MoreChangesNotListed).arg(count - kListedChanges);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace pluginsupport
