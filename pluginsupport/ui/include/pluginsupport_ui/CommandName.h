// A button's text as the user reads it, to name what it asks for ("Write M / P / V"): the
// mnemonic marks left out, a doubled one read as the ampersand it stands for.
#pragma once

#include <QString>

class QAbstractButton;

namespace pluginsupport {

QString CommandName(const QAbstractButton* button);

} // namespace pluginsupport
