// The one way the system shows a message box, interceptable by tests.
#include "uikit/message_box.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>
#include <QThread>

#include "uikit/modal_runs.h"
#include "uikit/owned_windows.h"
#include "uikit/resources.h"

namespace uikit {

namespace {

// The module's hook; set and used on the user-interface thread only.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

struct ButtonMap {
    QMessageBox::StandardButton button;
    int id;
};

constexpr ButtonMap kButtonIds[] = {
    {QMessageBox::Ok, IDOK},       {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

QMessageBox::StandardButtons ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

int IdOf(int standardButton) {
    for (const ButtonMap& m : kButtonIds)
        if (m.button == standardButton)
            return m.id;
    return 0;
}

// The room a window manager's title bar takes beside the caption: the frame's icon and its
// minimise, maximise and close buttons with their margins.
constexpr int kTitleBarControlsWidth = 120;

// The window manager draws the caption in the frame, beside its icon and buttons, and cuts it
// when the box is narrow ("Pa... a" for "Pantegra" over a one-line text): the box is made at
// least as wide as its caption in a bold title font needs.
void LeaveRoomForTheCaption(QMessageBox& box, const QString& caption) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    QFont title = box.font();
    title.setBold(true);
    const int width = QFontMetrics(title).horizontalAdvance(caption) + kTitleBarControlsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

int ShowRealBox(const MessageBoxRequest& r) {
    const QMessageBox::StandardButtons offered = ButtonsOf(r.buttons);
    QMessageBox box(IconOf(r.icon), r.caption, r.text, offered, r.owner);
    box.setTextFormat(Qt::PlainText);
    LeaveRoomForTheCaption(box, r.caption);
    // Over a page greyed for a lost device, or greyed while it is open, the box can still be
    // answered.
    KeepAnswerable(&box);
    const int id = IdOf(box.exec());
    if (id != 0)
        return id;
    // Closed without a button.
    if (offered.testFlag(QMessageBox::Cancel))
        return IDCANCEL;
    for (const ButtonMap& m : kButtonIds)
        if (offered.testFlag(m.button))
            return m.id;
    return IDCANCEL;
}

int Show(MessageBoxRequest request) {
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "uikit::MessageBox", "message boxes are shown on the user-interface thread only");
    if (request.caption.isEmpty())
        request.caption = QGuiApplication::applicationDisplayName();
    const CModalRun run;
    if (const MessageBoxHook& hook = Hook())
        return hook(request);
    return ShowRealBox(request);
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int MessageBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
               const QString& caption) {
    return Show(MessageBoxRequest{owner, text, caption, buttons, icon, 0});
}

int MessageBox(QWidget* owner, const CResourceModule& resources, std::uint32_t stringId,
               MsgButtons buttons, MsgIcon icon) {
    return Show(MessageBoxRequest{owner, resources.String(stringId), {}, buttons, icon, stringId});
}

} // namespace uikit
