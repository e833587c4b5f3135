// A test may pump the event loop while it waits for what it checks.
#include <QCoreApplication>

void Pump() {
    QCoreApplication::processEvents();
}
