// The amounts a write would change, as a question before the write names them.
#pragma once

#include <functional>

#include <QString>

namespace pluginsupport {

// How many changes a question names one by one; the rest are counted, so that the question
// stays on the screen.
inline constexpr qsizetype kListedChanges = 5;

// `count` changes as a question shows them, one line each ("Coin 1: 0.05 becomes 0.00"): the
// lines `line` makes for the first kListedChanges (it is asked for no others), then "and N
// more" in the program's language for the rest.
QString ListedChanges(qsizetype count, const std::function<QString(qsizetype)>& line);

} // namespace pluginsupport
