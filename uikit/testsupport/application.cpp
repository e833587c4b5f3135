#include "uikit/test/application.h"

#include <QApplication>

namespace uikit::test {

void EnsureApplication() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "pantegra-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

} // namespace uikit::test
