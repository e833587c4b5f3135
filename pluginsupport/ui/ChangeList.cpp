#include "pluginsupport_ui/ChangeList.h"

#include "pluginsupport_ui/SupportTexts.h"

namespace pluginsupport {

QString ListedChanges(const QStringList& lines) {
    QStringList listed = lines.mid(0, kListedChanges);
    if (lines.size() > kListedChanges) {
        listed
            << SupportString(SupportText::MoreChangesNotListed).arg(lines.size() - kListedChanges);
    }
    return listed.join(QLatin1Char('\n'));
}

} // namespace pluginsupport
