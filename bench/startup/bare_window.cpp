// The yardstick for the program's start-up: a plain Qt Widgets main window with a menu, a
// toolbar and a status bar, shown maximised, ending once it has painted when
// PANTEGRA_EXIT_WHEN_SHOWN is set (as the program does).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

class ExitAtPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.addToolBar(QStringLiteral("Standard"))->addAction(QStringLiteral("New"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    if (qEnvironmentVariableIsSet("PANTEGRA_EXIT_WHEN_SHOWN")) {
        window.installEventFilter(new ExitAtPaint(&window));
    }
    window.showMaximized();
    return QApplication::exec();
}
