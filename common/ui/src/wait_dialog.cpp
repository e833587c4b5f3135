#include "common/wait_dialog.h"

#include <QCursor>
#include <QLabel>
#include <QVBoxLayout>

#include "uikit/resources.h"
#include "uikit/show_now.h"

namespace pantegra {

CWaitDialog::CWaitDialog(const QString& text, const QString& caption)
    : uikit::CDialog(nullptr), text_(new QLabel(text, this)) {
    // A caption bar without the system menu: the window cannot be closed by the user.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(caption);
    text_->setAlignment(Qt::AlignCenter);
    uikit::SetControlId(text_, kWaitTextControlId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    SetTemplateSize(178, 41);
}

void CWaitDialog::ShowNow() {
    const QPoint mouse = QCursor::pos();
    move(mouse.x() - width() / 2, mouse.y() - height() / 2);
    // Painted before the caller's search starts: the search does not return to the event loop.
    uikit::ShowAndPaintNow(this);
    raise();
    activateWindow();
    KeepPainted();
}

void CWaitDialog::KeepPainted() {
    repaint();
    // Through the program's counted pump: what it runs runs above the caller's code, so a
    // window that closes meanwhile is not freed under the caller.
    uikit::PaintPending();
}

QString CWaitDialog::Text() const {
    return text_->text();
}

} // namespace pantegra
