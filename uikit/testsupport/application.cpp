#include "uikit/test/application.h"

#include <QApplication>

namespace uikit::test {

void EnsureApplication() {
    if (QApplication::instance())
        return;
    // Never destroyed: at exit Qt's own globals are already gone, and a QApplication destroyed
    // after them crashes. The pointer keeps it reachable for the leak checker.
    static int argc = 1;
    static char name[] = "pantegra-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

} // namespace uikit::test
