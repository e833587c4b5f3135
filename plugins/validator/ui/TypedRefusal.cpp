#include "ui/TypedRefusal.h"

#include <QLineEdit>
#include <QObject>

#include "uikit/message_box.h"

namespace qv4hd {

void RefuseWhereTyped(QWidget* owner, QLineEdit* edit, TypedCheck check) {
    QObject::connect(edit, &QLineEdit::editingFinished, owner, [owner, edit, check] {
        // Cleared first: the message box takes the focus, which ends the edit once more.
        if (!edit->isModified()) {
            return;
        }
        edit->setModified(false);
        const QString refusal = check(edit->text());
        if (refusal.isEmpty()) {
            return;
        }
        uikit::MessageBox(owner, refusal, uikit::MsgButtons::Ok, uikit::MsgIcon::Warning);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}

} // namespace qv4hd
