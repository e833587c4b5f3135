#include "uikit/report_open.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <thread>

#include "platform/shell_open.h"
#include "uikit/framework_texts.h"
#include "uikit/message_box.h"

namespace uikit {
namespace {

constexpr std::chrono::milliseconds kWatchOpenerUntilItEnds = std::chrono::hours(24 * 365);

} // namespace

void OpenWrittenReport(QWidget* owner, const QString& path, QString failureText,
                       const std::string& opener) {
    if (failureText.isEmpty()) {
        failureText = FrameworkString(FrameworkText::ReportNotOpened);
    }
    QObject* app = QCoreApplication::instance();
    std::thread([app, owner = QPointer<QWidget>(owner), path, failureText, opener] {
        std::string error;
        // Watched until it ends: xdg-open tries every browser it knows before it gives up, which
        // takes many seconds on a busy machine; a browser it starts in the foreground keeps
        // this thread waiting, which costs nothing.
        if (platform::ShellOpen(path.toStdString(), &error, opener, kWatchOpenerUntilItEnds)) {
            return;
        }
        const QString text =
            failureText.arg(QDir::toNativeSeparators(path), QString::fromStdString(error));
        QMetaObject::invokeMethod(
            app,
            [owner, text] { MessageBox(owner.data(), text, MsgButtons::Ok, MsgIcon::Warning); },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace uikit
