// A shared helper that spins: the check names this file too.
#pragma once

#include <QCoreApplication>

inline void Spin() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
