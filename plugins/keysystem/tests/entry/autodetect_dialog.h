// Answers the next Connect New Device dialog of the running program with a device and a
// connection ("Autodetect" for both unless said otherwise).
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "host/connect_new_device_dlg.h"

namespace entrytest {

inline void ChooseInNextDialog(const QString& device, const QString& connection) {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, device, connection] {
        auto* dialog =
            qobject_cast<pantegra::CConnectNewDeviceDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        dialog->DeviceList()->setCurrentIndex(dialog->DeviceList()->findText(device));
        dialog->ConnectionList()->setCurrentIndex(dialog->ConnectionList()->findText(connection));
        dialog->accept();
    });
    timer->start();
}

inline void AutodetectInNextDialog() {
    ChooseInNextDialog(QStringLiteral("Autodetect"), QStringLiteral("Autodetect"));
}

} // namespace entrytest
