// Answering the Connect New Device dialog as the user does, for the tests that drive the
// program's frame.
#pragma once

#include <functional>
#include <ostream>

#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTimer>

#include "host/connect_new_device_dlg.h"

// Readable failure output for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace hosttest {

// Picks `text` in a list as the user would (firing the selection handler), or types it
// when the list does not hold it.
inline void Pick(QComboBox* list, const QString& text) {
    const int index = list->findText(text, Qt::MatchExactly);
    if (index < 0) {
        list->setEditText(text);
        return;
    }
    list->setCurrentIndex(index);
    emit list->activated(index);
}

inline QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->itemText(i);
    }
    return items;
}

// Answers the next Connect New Device (or Firmware Update) dialog once it runs modally: looks
// at it, picks the device and the connection (an empty text leaves the list as it is), and
// presses OK.
inline void AnswerNextDialog(const QString& device, const QString& connection,
                             std::function<void(pantegra::CConnectNewDeviceDlg&)> inspect = {}) {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog =
            qobject_cast<pantegra::CConnectNewDeviceDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (inspect) {
            inspect(*dialog);
        }
        if (!device.isEmpty()) {
            Pick(dialog->DeviceList(), device);
        }
        if (!connection.isEmpty()) {
            Pick(dialog->ConnectionList(), connection);
        }
        dialog->accept();
    });
    timer->start();
}

} // namespace hosttest
