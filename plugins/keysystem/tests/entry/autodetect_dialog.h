// Answers the next Connect New Device dialog of the running program with "Autodetect" for the
// device and the connection.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "host/connect_new_device_dlg.h"

namespace entrytest {

inline void AutodetectInNextDialog() {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dialog =
            qobject_cast<pantegra::CConnectNewDeviceDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        const QString autodetect = QStringLiteral("Autodetect");
        dialog->DeviceList()->setCurrentIndex(dialog->DeviceList()->findText(autodetect));
        dialog->ConnectionList()->setCurrentIndex(dialog->ConnectionList()->findText(autodetect));
        dialog->accept();
    });
    timer->start();
}

} // namespace entrytest
