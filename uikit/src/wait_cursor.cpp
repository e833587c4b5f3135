/*
 * Shows the wait cursor while an instance lives; nested instances stack and unwind in reverse
 * order.
 */
#include "uikit/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace uikit {

CWaitCursor::CWaitCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}
CWaitCursor::~CWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

} // namespace uikit
