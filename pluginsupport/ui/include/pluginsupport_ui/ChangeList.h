// The amounts a write would change, as a question before the write names them.
#pragma once

#include <QString>
#include <QStringList>

namespace pluginsupport {

// How many changes a question names one by one; the rest are counted, so that the question
// stays on the screen.
inline constexpr qsizetype kListedChanges = 5;

// `lines` (one change each, "Coin 1: 0.05 becomes 0.00") as a question shows them: the first
// kListedChanges, then "and N more" in the program's language for the others.
QString ListedChanges(const QStringList& lines);

} // namespace pluginsupport
