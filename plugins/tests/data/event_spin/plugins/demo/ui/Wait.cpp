// A window that waits the wrong way: the check names this file.
#include <QCoreApplication>

void WaitForIt(const bool& done) {
    while (!done) {
        QCoreApplication::processEvents();
    }
}
