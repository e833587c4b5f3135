// A field that refuses, as the user leaves it, a text the validator cannot hold.
#pragma once

#include <functional>

#include <QString>

class QLineEdit;
class QWidget;

namespace qv4hd {

// The message that refuses `text`; empty when the text is taken.
using TypedCheck = std::function<QString(const QString& text)>;

// Once the user has changed `edit` and leaves it (or presses Enter): a text `check` refuses is
// refused at once with its message, owned by `owner`; the edit keeps what was typed and takes
// the focus back with its text selected, so that the user corrects it there. Leaving it again
// unchanged does not repeat the message (a write names the field instead).
void RefuseWhereTyped(QWidget* owner, QLineEdit* edit, TypedCheck check);

} // namespace qv4hd
